/*
 * Shows per-product stock forecasts from InventoryIntelligenceService in a table over a column
 * model, with four summary tiles, four filter chips and a fixed-width details panel for one
 * selected item. The constructor builds all widgets and shows the panel's empty prompt; load
 * fetches the items once, fills the tiles and the model and selects the first row. Selection
 * reaches selectRow both from a row's action button and from the table's current-row changes, and
 * selectRow stores the item in m_selected and rebuilds the panel. setFilter only swaps the model's
 * row predicate and re-checks the chips.
 */
#include "views/ai/inventory_intelligence_screen.h"

#include "components/app_theme.h"
#include "components/data_table_wrapper.h"
#include "components/page_header.h"
#include "components/stat_card.h"
#include "core/routes.h"
#include "format/money.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

using namespace ai_parts;

namespace {

using Item = InventoryIntelligenceItem;

// A cell with text and an optional colour; the other two TableCell fields are left empty, and the
// colour is invalid when none is given.
TableCell text(QString t, QColor c = {})
{
    return TableCell{std::move(t), std::move(c), {}, {}};
}

// Quantity with one decimal from formatFixed, then a space and the unit; the table and the details
// panel both use it.
QString qty(double value, const QString &unit)
{
    return formatFixed(value, 1) + QLatin1Char(' ') + unit;
}

// Turns the service's status string into a badge caption and colour; any status not listed shows
// as Healthy in green. Out of Stock and Low Stock switch to capitals, and the filter chips reuse
// those captions.
std::pair<QString, QColor> badge(const QString &status)
{
    if (status == QLatin1String("Out of Stock"))
        return {QStringLiteral("OUT OF STOCK"), AppTheme::errorStrong()};
    if (status == QLatin1String("Critical Low"))
        return {QStringLiteral("Critical Low"), AppTheme::errorStrong()};
    if (status == QLatin1String("Low Stock"))
        return {QStringLiteral("LOW STOCK"), AppTheme::warningText()};
    if (status == QLatin1String("Slow Moving"))
        return {QStringLiteral("Slow Moving"), AppTheme::info()};
    return {QStringLiteral("Healthy"), AppTheme::success()};
}

QString daysLeft(double days)
{
    return days >= 900 ? QStringLiteral("90+ days") : formatFixed(days, 0) + QStringLiteral(" days");
}

// Column order here is the table's column order; each entry pairs a header spec with a function
// turning one item into that column's cell.
std::vector<InventoryIntelligenceScreen::Model::Column> columns()
{
    return {
        {{QStringLiteral("Product"), CellStyle::Strong, 110, true},
         [](const Item &i) { return text(i.productName + QStringLiteral("  \u00B7  ") + i.code); }},
        {{QStringLiteral("Available Qty"), CellStyle::Plain, 96, false, Qt::AlignRight},
         [](const Item &i) { return text(qty(i.currentStock, i.unit)); }},
        {{QStringLiteral("Reorder Level"), CellStyle::Plain, 96, false, Qt::AlignRight},
         [](const Item &i) { return text(qty(i.minimumLevel, i.unit)); }},
        {{QStringLiteral("Daily Demand"), CellStyle::Plain, 88, false, Qt::AlignRight},
         [](const Item &i) { return text(formatFixed(i.dailyVelocity, 2) + QStringLiteral(" /day")); }},
        {{QStringLiteral("Est. Days Left"), CellStyle::Plain, 92, false, Qt::AlignRight},
         [](const Item &i) {
             // Three days or fewer left shows in the strong error colour; otherwise the colour
             // stays invalid.
             return text(daysLeft(i.daysRemaining),
                         i.daysRemaining <= 3 ? AppTheme::errorStrong() : QColor());
         }},
        {{QStringLiteral("Suggested Reorder"), CellStyle::Pill, 104},
         [](const Item &i) {
             // A suggestion of zero or less shows a muted dash instead of a quantity.
             if (i.suggestedReorder > 0)
                 return text(qty(i.suggestedReorder, i.unit), AppTheme::primary());
             return text(QStringLiteral("\u2014"), AppTheme::mutedText());
         }},
        {{QStringLiteral("Risk Status"), CellStyle::Pill, 100},
         [](const Item &i) {
             const auto [label, color] = badge(i.status);
             return text(label, color);
         }},
        {{QStringLiteral("Action"), CellStyle::Actions, 40},
         [](const Item &) {
             // The constructor connects ListTable::actionTriggered to selectRow, so this row
             // action opens the row's details.
             TableCell c;
             c.actions = {QStringLiteral("View Risk Explanation|info")};
             return c;
         }},
    };
}

} // namespace

// m_details is created parentless and gets the content widget as parent once laid out;
// m_detailsColumn stays null until the panel's layout exists, which must happen before the closing
// showDetails call, since showDetails clears that layout.
InventoryIntelligenceScreen::InventoryIntelligenceScreen(Navigate onNavigate, QWidget *parent)
    : AnalysisFrame(QStringLiteral("Inventory Intelligence"), std::move(onNavigate), parent)
    , m_model(new Model(columns()))
    , m_table(new DataTableWrapper(m_model))
    , m_chips(new QButtonGroup(this))
    , m_details(new QFrame())
    , m_detailsColumn(nullptr)
{
    setObjectName(QStringLiteral("InventoryIntelligenceScreen"));
    // Room for the table and the details panel side by side in the smallest window.
    column()->setContentsMargins(20, 20, 20, 20);
    QWidget *host = content();
    PageHeader::Options header;
    header.actionLabel = QStringLiteral("Create Purchase Order");
    header.actionIcon = QStringLiteral("add_shopping_cart");
    // The header action opens the new purchase route with no product attached.
    header.onAction = [this] { navigate(routes::newPurchase); };
    column()->addWidget(
        new PageHeader(QStringLiteral("Smart Inventory Intelligence"),
                       QStringLiteral("Demand velocity, stockout forecasting & automated reorder "
                                      "suggestions"),
                       header, host));
    auto *tiles = new QHBoxLayout();
    tiles->setSpacing(14);
    // The call order fixes m_tiles: 0 total items, 1 low stock, 2 out of stock, 3 stock value, the
    // indices load fills.
    const auto tile = [&](const QString &title, const QString &icon, QColor color, QColor tint) {
        StatCard::Options o;
        o.icon = icon;
        o.iconColor = color;
        o.iconBackground = tint;
        auto *card = new StatCard(title, QStringLiteral("0"), o, host);
        m_tiles << card;
        tiles->addWidget(card, 1);
    };
    tile(QStringLiteral("Total Stock Items"), QStringLiteral("inventory_2"), AppTheme::primary(),
         AppTheme::primarySoft());
    tile(QStringLiteral("Low Stock Risk"), QStringLiteral("warning_amber"), AppTheme::warningText(),
         AppTheme::warningSoft());
    tile(QStringLiteral("OUT OF STOCK"), QStringLiteral("remove_shopping_cart"), AppTheme::errorStrong(),
         AppTheme::errorSoft());
    tile(QStringLiteral("Estimated Stock Value"), QStringLiteral("account_balance_wallet"),
         AppTheme::success(), AppTheme::successSoft());
    column()->addLayout(tiles);

    auto *chips = new QHBoxLayout();
    chips->setSpacing(8);
    // Each pair is the key setFilter matches on and the caption shown; Low Stock and Out of Stock
    // show their badge captions while keeping the mixed-case key.
    const std::pair<const char *, const char *> filters[] = {{"All Products", "All Products"},
                                                             {"Low Stock", "LOW STOCK"},
                                                             {"Out of Stock", "OUT OF STOCK"},
                                                             {"Slow Moving", "Slow Moving"}};
    for (const auto &[filter, caption] : filters) {
        QPushButton *b = pillButton(QLatin1String(caption), host);
        b->setCheckable(true);
        // The key goes into a property, not the caption, because setFilter re-checks chips by that
        // property and the two differ.
        b->setProperty("filter", QLatin1String(filter));
        b->setChecked(QLatin1String(filter) == QLatin1String("All Products"));
        m_chips->addButton(b);
        const QString f = QLatin1String(filter);
        connect(b, &QPushButton::clicked, this, [this, f] { setFilter(f); });
        chips->addWidget(b);
    }
    chips->addStretch(1);
    column()->addLayout(chips);

    auto *body = new QHBoxLayout();
    body->setSpacing(16);
    m_table->setParent(host);
    m_table->setMinimumHeight(520);
    body->addWidget(m_table, 3);
    m_details->setParent(host);
    m_details->setObjectName(QStringLiteral("detailsPanel"));
    m_details->setStyleSheet(QStringLiteral("QFrame#detailsPanel { background: %1; border: 1px solid %2; "
                                            "border-radius: 12px; }")
                                 .arg(AppTheme::surface().name(), AppTheme::border().name()));
    m_details->setFixedWidth(240);
    m_detailsColumn = new QVBoxLayout(m_details);
    m_detailsColumn->setContentsMargins(18, 16, 18, 16);
    m_detailsColumn->setSpacing(8);
    body->addWidget(m_details, 1, Qt::AlignTop);
    column()->addLayout(body, 1);

    // Both routes land in selectRow: the row action button, and any change of the current row by
    // click or keyboard.
    connect(m_table->table(), &ListTable::actionTriggered, this,
            [this](int row, const QString &) { selectRow(row); });
    connect(m_table->table()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    selectRow(current.row());
            });
    // m_selected is empty here, so this shows the select-an-item prompt.
    showDetails();
}

void InventoryIntelligenceScreen::load()
{
    std::vector<InventoryIntelligenceItem> items;
    try {
        items = InventoryIntelligenceService::instance().getInventoryIntelligence();
    } catch (const std::exception &e) {
        showFailure(QStringLiteral("Failed to load inventory intelligence: "), QString::fromUtf8(e.what()));
        return;
    }
    // Counts run over every fetched item before any filter applies: Low Stock and Critical Low
    // both add to low (each true comparison adds 1), and stockValue is summed for the value tile.
    int low = 0;
    int out = 0;
    double value = 0;
    for (const Item &i : items) {
        low += i.status == QLatin1String("Low Stock") || i.status == QLatin1String("Critical Low");
        out += i.status == QLatin1String("Out of Stock");
        value += i.stockValue;
    }
    m_tiles[0]->setValue(QString::number(items.size()));
    m_tiles[1]->setValue(QString::number(low));
    m_tiles[2]->setValue(QString::number(out));
    m_tiles[3]->setValue(rupees(value));
    // The model takes the items; the first row is then selected so the panel is filled without a
    // click.
    m_model->setRows(std::move(items));
    if (m_model->rowCount() > 0)
        selectRow(0);
    showContent();
}

void InventoryIntelligenceScreen::setFilter(const QString &filter)
{
    for (QAbstractButton *b : m_chips->buttons())
        b->setChecked(b->property("filter").toString() == filter);
    // Low Stock also keeps Critical Low rows, matching the low tile's count; any other key, All
    // Products included, clears the predicate. m_selected is not touched, so the panel keeps its
    // item even if the new filter hides its row.
    if (filter == QLatin1String("Low Stock"))
        m_model->setFilter([](const Item &i) {
            return i.status == QLatin1String("Low Stock") || i.status == QLatin1String("Critical Low");
        });
    else if (filter == QLatin1String("Out of Stock"))
        m_model->setFilter([](const Item &i) { return i.status == QLatin1String("Out of Stock"); });
    else if (filter == QLatin1String("Slow Moving"))
        m_model->setFilter([](const Item &i) { return i.status == QLatin1String("Slow Moving"); });
    else
        m_model->setFilter({});
}

void InventoryIntelligenceScreen::selectRow(int row)
{
    // Rows outside the model are ignored, which also covers an empty model.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const Item &item = m_model->rowAt(row);
    // Selecting the product already shown does nothing; this also ends the second call that
    // setCurrentIndex below sets off through currentRowChanged, since m_selected is already
    // updated by then.
    if (m_selected && m_selected->productId == item.productId)
        return;
    m_selected = item;
    QItemSelectionModel *selection = m_table->table()->selectionModel();
    const QModelIndex index = m_model->index(row, 0);
    // The current index is moved only when it is elsewhere, so a click that already made this row
    // current does not set it again.
    if (selection->currentIndex().row() != row)
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    showDetails();
}

void InventoryIntelligenceScreen::showDetails()
{
    // clearLayout detaches the old panel widgets at once and deletes them later, so the panel can
    // be rebuilt while a table event is still being handled.
    clearLayout(m_detailsColumn);
    if (!m_selected) {
        m_detailsColumn->addWidget(label(QStringLiteral("Select an item to view AI stock diagnostics"), 13,
                                         400, AppTheme::mutedText(), m_details, true));
        return;
    }
    const Item &i = *m_selected;
    QLabel *name = label(i.productName, 17, 700, AppTheme::text(), m_details, true);
    name->setObjectName(QStringLiteral("detailsName"));
    m_detailsColumn->addWidget(name);
    m_detailsColumn->addWidget(
        label(QStringLiteral("SKU: ") + i.code, 12, 400, AppTheme::mutedText(), m_details));
    m_detailsColumn->addSpacing(6);
    m_detailsColumn->addWidget(
        label(QStringLiteral("AI Risk Diagnostic"), 13, 700, AppTheme::text(), m_details));
    QFrame *insight = sentenceBox(i.insight, AppTheme::primarySoft(), AppTheme::primary(), m_details);
    m_detailsColumn->addWidget(insight);
    m_detailsColumn->addSpacing(6);
    m_detailsColumn->addWidget(
        label(QStringLiteral("Reorder Formula Breakdown"), 13, 700, AppTheme::text(), m_details));
    const auto row = [&](const QString &name, const QString &value, bool strong = false) {
        auto *r = new QHBoxLayout();
        const QColor color = strong ? AppTheme::primary() : AppTheme::text();
        r->addWidget(label(name, 13, strong ? 700 : 400, color, m_details));
        r->addStretch(1);
        r->addWidget(label(value, 13, strong ? 700 : 600, color, m_details));
        m_detailsColumn->addLayout(r);
    };
    row(QStringLiteral("Available Stock"), qty(i.currentStock, i.unit));
    row(QStringLiteral("Safety Threshold"), qty(i.minimumLevel, i.unit));
    row(QStringLiteral("30-Day Avg Demand"), formatFixed(i.dailyVelocity, 2) + QStringLiteral(" /day"));
    // The buffer is seven days of demand: 2.5 a day gives 17.5 of the unit. The suggested reorder
    // on the next row is the service's figure, not computed from these rows.
    row(QStringLiteral("Lead Time Buffer (7d)"), qty(7 * i.dailyVelocity, i.unit));
    row(QStringLiteral("Suggested Reorder"), qty(i.suggestedReorder, i.unit), true);
    m_detailsColumn->addWidget(
        label(QStringLiteral("Estimates are advisory. Purchase orders are never created "
                             "automatically."),
              11, 400, AppTheme::mutedText(), m_details, true));
    // Like the header action, this only opens the new purchase route and passes neither the
    // product nor the quantity.
    auto *order = new QPushButton(QStringLiteral("Order Recommended Stock"), m_details);
    order->setObjectName(QStringLiteral("orderRecommended"));
    order->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; "
                                        "padding: 8px 14px; font-weight: 600; }")
                             .arg(AppTheme::primary().name()));
    connect(order, &QPushButton::clicked, this, [this] { navigate(routes::newPurchase); });
    m_detailsColumn->addWidget(order);
}
