/*
 * Shows one of several reports at a time: a grid of selectable cards, per-report summary tiles,
 * and a table and empty-state card for each report kind. One ReportController holds the current
 * kind and its rows and sums. Each kind has its own ReportTableModel, which reports rows only
 * while the controller is on that kind. Clicking a card runs selectReport, which marks the card,
 * swaps the tiles and stacked pages and switches the controller's kind. The controller's changed
 * signal runs redraw, which fills the tiles from the sums and reloads the current model; the first
 * show loads, and resizes re-lay the cards.
 */
#include "views/reports/report_screen.h"

#include "components/app_theme.h"
#include "components/data_table_wrapper.h"
#include "components/empty_state_card.h"
#include "components/material_icon.h"
#include "components/page_header.h"
#include "components/search_field.h"
#include "components/stat_card.h"
#include "components/toast.h"
#include "controllers/stock_controller.h"
#include "format/date_text.h"
#include "format/money.h"
#include "format/number_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Kind = ReportController::Kind;

// Every per-kind array is indexed by slot(), the enum's numeric value, and both stacks gain pages
// in this order, so this order must follow the enum values for page index and slot to agree.
constexpr std::array<Kind, ReportController::kKinds> kAllKinds = {Kind::Sales, Kind::Purchase, Kind::Stock,
                                                                  Kind::Profit, Kind::EditLog};

std::size_t slot(Kind kind)
{
    return static_cast<std::size_t>(kind);
}

QString rupees(double value)
{
    return QStringLiteral("\u20B9") + formatFixed(value, 2);
}

QString groupedRupees(double value)
{
    return QStringLiteral("\u20B9") + formatIndianGrouped(value, 2);
}

QString dayText(const QString &stored)
{
    // Readable dates are shown as day, month and year; anything else keeps only the text before
    // its first T, so a timestamp loses its time part and a string without T stays whole.
    if (const auto day = date_text::dayOf(stored))
        return date_text::dayMonthYear(*day);
    return stored.section(QLatin1Char('T'), 0, 0);
}

std::vector<TableColumn> columnsOf(Kind kind)
{
    // Money columns share one 120-pixel, right-aligned layout; only the style varies.
    const auto money = [](const QString &heading, CellStyle style = CellStyle::Plain) {
        return TableColumn{heading, style, 120, false, Qt::AlignRight};
    };
    switch (kind) {
    case Kind::Sales:
        // The column order here is the index that billCell, stockCell, lineCell and editCell
        // switch on, so each list and its cell function must change together.
        return {{QStringLiteral("Invoice #"), CellStyle::Strong, 180},
                {QStringLiteral("Date"), CellStyle::Plain, 110},
                {QStringLiteral("Customer / Party"), CellStyle::Plain, 150, true},
                money(QStringLiteral("Total Invoiced")),
                money(QStringLiteral("Received")),
                money(QStringLiteral("Pending Due"), CellStyle::Strong),
                {QStringLiteral("Status"), CellStyle::Pill, 100}};
    case Kind::Purchase:
        return {{QStringLiteral("Invoice / Bill #"), CellStyle::Strong, 180},
                {QStringLiteral("Date"), CellStyle::Plain, 110},
                {QStringLiteral("Supplier / Vendor"), CellStyle::Plain, 150, true},
                money(QStringLiteral("Bill Amount")),
                money(QStringLiteral("Paid")),
                money(QStringLiteral("Pending"), CellStyle::Strong),
                {QStringLiteral("Status"), CellStyle::Pill, 100}};
    case Kind::Stock:
        return {{QStringLiteral("Product Item"), CellStyle::Strong, 230, true},
                {QStringLiteral("Unit"), CellStyle::Muted, 80},
                {QStringLiteral("Available Quantity"), CellStyle::Plain, 160, false, Qt::AlignRight},
                money(QStringLiteral("Selling Rate")),
                money(QStringLiteral("Stock Valuation"), CellStyle::Strong)};
    case Kind::Profit:
        return {{QStringLiteral("Date"), CellStyle::Plain, 112},
                {QStringLiteral("Invoice #"), CellStyle::Strong, 160},
                {QStringLiteral("Customer / Party"), CellStyle::Plain, 120, true},
                {QStringLiteral("Product Item"), CellStyle::Plain, 120, true},
                {QStringLiteral("Sold Qty"), CellStyle::Plain, 90, false, Qt::AlignRight},
                {QStringLiteral("Sales Value"), CellStyle::Plain, 105, false, Qt::AlignRight},
                {QStringLiteral("FIFO Cost"), CellStyle::Plain, 100, false, Qt::AlignRight},
                {QStringLiteral("Gross Profit"), CellStyle::Strong, 110, false, Qt::AlignRight}};
    case Kind::EditLog:
        // EditLog breaks out to the shared return below, which any other value also reaches;
        // cardOf and emptyOf follow the same pattern.
        break;
    }
    // The change is often longer than the row: its tooltip holds all of it.
    return {{QStringLiteral("When"), CellStyle::Plain, 140},
            {QStringLiteral("User"), CellStyle::Plain, 120},
            {QStringLiteral("Action"), CellStyle::Strong, 160},
            {QStringLiteral("Record"), CellStyle::Tag, 135},
            {QStringLiteral("Change"), CellStyle::Plain, 300, true}};
}

TableCell billCell(const BillListRow &r, int column, const QString &standardParty)
{
    TableCell c;
    switch (column) {
    case 0:
        c.text = r.invoiceNumber;
        break;
    case 1:
        c.text = dayText(r.date);
        break;
    case 2:
        // A bill without a party name shows the fallback party the caller passes: customer for
        // sales, supplier for purchases.
        c.text = r.partyName.value_or(standardParty);
        break;
    case 3:
        c.text = rupees(r.totalAmount);
        break;
    case 4:
        c.text = rupees(r.paidAmount);
        break;
    case 5:
        c.text = rupees(r.balanceAmount);
        // Pending is warning-coloured only when positive; a zero or negative balance is
        // success-coloured.
        c.color = r.balanceAmount > 0 ? AppTheme::warningText() : AppTheme::success();
        break;
    case 6:
        // An empty status shows as PENDING. The colour is success only for paid in any case, so
        // PENDING, PARTIAL and empty all get the warning colour.
        c.text = r.paymentStatus.isEmpty() ? QStringLiteral("PENDING") : r.paymentStatus.toUpper();
        c.color = r.paymentStatus.compare(QLatin1String("paid"), Qt::CaseInsensitive) == 0
                      ? AppTheme::success()
                      : AppTheme::warningText();
        break;
    default:
        break;
    }
    return c;
}

TableCell stockCell(const StockRow &r, int column)
{
    switch (column) {
    case 0:
        return {r.productName, {}, {}, {}};
    case 1:
        return {r.unit.toUpper(), {}, {}, {}};
    case 2:
        // The quantity passes through StockController::shownQuantity before formatting, and the
        // unit is upper-cased here as in the Unit column.
        return {plainNumberText(StockController::shownQuantity(r.currentQuantity)) + QLatin1Char(' ') +
                    r.unit.toUpper(),
                {},
                {},
                {}};
    case 3:
        return {rupees(r.sellingRate), {}, {}, {}};
    case 4:
        return {rupees(r.stockValue), {}, {}, {}};
    default:
        return {};
    }
}

TableCell lineCell(const SoldLineRow &r, int column)
{
    TableCell c;
    switch (column) {
    case 0:
        c.text = dayText(r.saleDate);
        break;
    case 1:
        c.text = r.invoiceNumber;
        break;
    case 2:
        c.text = r.customerName.value_or(QStringLiteral("Standard Customer"));
        break;
    case 3:
        c.text = r.productName.value_or(QStringLiteral("Catalog Item"));
        break;
    case 4:
        c.text = plainNumberText(r.quantity) + QLatin1Char(' ') + r.unit;
        break;
    case 5:
        c.text = rupees(r.totalAmount);
        break;
    case 6:
        c.text = rupees(r.totalCost);
        break;
    case 7:
        c.text = rupees(r.profit);
        // A profit of exactly zero counts as success; only a loss is error-coloured.
        c.color = r.profit >= 0 ? AppTheme::success() : AppTheme::errorStrong();
        break;
    default:
        break;
    }
    return c;
}

QString whenText(const QString &stored)
{
    // Characters 11 to 15 are read as hours and minutes, which fits a ten-character date, a T,
    // then the time. For a value shorter than 16 characters the piece is shorter than five, and no
    // time is appended.
    const QString time = stored.mid(11, 5);
    return dayText(stored) + (time.size() == 5 ? QStringLiteral(", ") + time : QString());
}

TableCell editCell(const EditLogRow &r, int column)
{
    switch (column) {
    case 0:
        return {whenText(r.createdAt), {}, {}, {}};
    case 1:
        return {r.userName, {}, {}, {}};
    case 2:
        return {r.action, {}, {}, {}};
    case 3:
        // With no reference type the record shows the module; otherwise it shows the type followed
        // by the numeric reference id.
        return {r.referenceType.isEmpty()
                    ? r.module
                    : r.referenceType + QLatin1Char(' ') + QString::number(r.referenceId),
                {},
                {},
                {}};
    case 4:
        return {r.description, {}, {}, {}};
    default:
        return {};
    }
}

// Plain C string literals that the constructor turns into QStrings through QLatin1String, so they
// must stay Latin-1.
struct CardText
{
    const char *icon;
    const char *title;
    const char *description;
};

CardText cardOf(Kind kind)
{
    switch (kind) {
    case Kind::Sales:
        return {"trending_up", "Sales Report", "Revenue & receivables ledger"};
    case Kind::Purchase:
        return {"shopping_cart", "Purchase Report", "Procurement & vendor costs"};
    case Kind::Stock:
        return {"inventory_2", "Stock Report", "Available inventory & value"};
    case Kind::Profit:
        return {"insights", "Profit Report", "FIFO gross margins & gains"};
    case Kind::EditLog:
        break;
    }
    return {"history", "Edit Log", "Who changed what, and when"};
}

QString emptyOf(Kind kind)
{
    switch (kind) {
    case Kind::Sales:
        return QStringLiteral("No sales records match criteria");
    case Kind::Purchase:
        return QStringLiteral("No purchase records found");
    case Kind::Stock:
        return QStringLiteral("No stock items match search");
    case Kind::Profit:
        return QStringLiteral("No profit records available");
    case Kind::EditLog:
        break;
    }
    return QStringLiteral("No edits recorded");
}

} // namespace

ReportTableModel::ReportTableModel(ReportController &controller, ReportController::Kind kind, QObject *parent)
    : ListTableModel(columnsOf(kind), parent)
    , m_controller(controller)
    , m_kind(kind)
{}

int ReportTableModel::sourceCount() const
{
    // Each kind has its own model, but the controller holds one kind's rows at a time, so a model
    // whose kind is not current reports no rows and empty cells.
    return m_controller.kind() == m_kind ? m_controller.rowCount() : 0;
}

TableCell ReportTableModel::cell(int sourceRow, int column) const
{
    if (m_controller.kind() != m_kind)
        return {};
    switch (m_kind) {
    case Kind::Sales:
        // Sales and purchases share billCell and its columns; only the fallback party name
        // differs.
        return billCell(m_controller.billRow(sourceRow), column, QStringLiteral("Standard Customer"));
    case Kind::Purchase:
        return billCell(m_controller.billRow(sourceRow), column, QStringLiteral("Standard Supplier"));
    case Kind::Stock:
        return stockCell(m_controller.stockRow(sourceRow), column);
    case Kind::Profit:
        return lineCell(m_controller.lineRow(sourceRow), column);
    case Kind::EditLog:
        break;
    }
    return editCell(m_controller.editRow(sourceRow), column);
}

ReportCard::ReportCard(const QString &icon, const QString &title, const QString &description,
                       std::function<void()> onClick, QWidget *parent)
    : QFrame(parent)
    , m_onClick(std::move(onClick))
    , m_check(new QLabel(this))
{
    setObjectName(QStringLiteral("reportCard"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto *badge = new QLabel(this);
    badge->setFixedSize(38, 38);
    badge->setAlignment(Qt::AlignCenter);
    // The badge is a fixed 38-pixel square holding a 20-pixel primary icon on the soft primary
    // colour.
    badge->setPixmap(material_icon::icon(icon, AppTheme::primary(), 20).pixmap(20, 20));
    badge->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 10px;").arg(AppTheme::primarySoft().name()));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *name = new QLabel(title, this);
    name->setWordWrap(true); // a narrow card wraps its name rather than widening the page
    name->setStyleSheet(
        QStringLiteral("font-size: 14px; font-weight: 600; color: %1; background: transparent;")
            .arg(AppTheme::text().name()));
    auto *about = new QLabel(description, this);
    about->setWordWrap(true);
    about->setStyleSheet(QStringLiteral("font-size: 12px; color: %1; background: transparent;")
                             .arg(AppTheme::mutedText().name()));
    texts->addWidget(name);
    texts->addWidget(about);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    m_check->setFixedSize(20, 20); // keeps its room when empty, so selecting a card moves no text
    row->addWidget(m_check, 0, Qt::AlignTop);
    // Starting unselected sets the initial style sheet and leaves the check empty.
    setSelected(false);
}

void ReportCard::setSelected(bool selected)
{
    m_selected = selected;
    // Selection shows three ways: a check icon, the soft primary background, and a 2-pixel primary
    // border in place of a 1-pixel plain one.
    m_check->setPixmap(
        selected ? material_icon::icon(QStringLiteral("check_circle"), AppTheme::primary(), 20).pixmap(20, 20)
                 : QPixmap());
    // The selector names this object, so the frame style does not spread to the labels inside the
    // card.
    setStyleSheet(
        QStringLiteral("QFrame#reportCard { background: %1; border: %2px solid %3; border-radius: 12px; }")
            .arg(selected ? AppTheme::primarySoft().name() : AppTheme::surface().name())
            .arg(selected ? 2 : 1)
            .arg(selected ? AppTheme::primary().name() : AppTheme::border().name()));
}

void ReportCard::mousePressEvent(QMouseEvent *event)
{
    // Only a left click on a card with a callback is consumed; other buttons, or a card without a
    // callback, go on to QFrame.
    if (event->button() == Qt::LeftButton && m_onClick) {
        m_onClick();
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

ReportScreen::ReportScreen(Navigate onNavigate, QWidget *parent)
    : ListPage(QStringLiteral("Financial & Business Reports"), std::move(onNavigate), parent)
    , m_controller(new ReportController(this))
    , m_search(nullptr)
    , m_cardsHolder(new QWidget(this))
    , m_cards(new QGridLayout(m_cardsHolder))
    , m_tableStack(new QStackedWidget(this))
    , m_emptyStack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("ReportScreen"));
    setPageHeader(
        new PageHeader(QStringLiteral("Financial & Performance Intelligence"),
                       QStringLiteral("Audit revenue turnover, supplier payables, FIFO margins, and "
                                      "stock valuations"),
                       {}, this));
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(12);
    addAboveTiles(m_cardsHolder);
    putToolbarFirst();

    // Tiles go into their kind's list in call order, and redraw's indexes depend on that order:
    // four tiles for sales, purchase and profit, three for stock, two for the edit log.
    const auto tile = [this](Kind kind, const QString &title, const QString &icon, const QColor &colour,
                             const QColor &tint) {
        m_tiles[slot(kind)].push_back(makeTile(title, QString(), icon, colour, tint));
    };
    const QColor primary = AppTheme::primary(), soft = AppTheme::primarySoft();
    const QColor good = AppTheme::success(), goodSoft = AppTheme::successSoft();
    const QColor warn = AppTheme::warningText(), warnSoft = AppTheme::warningSoft();
    tile(Kind::Sales, QStringLiteral("Sales Count"), QStringLiteral("receipt_long"), primary, soft);
    tile(Kind::Sales, QStringLiteral("Total Invoiced"), QStringLiteral("request_quote"), AppTheme::info(),
         soft);
    tile(Kind::Sales, QStringLiteral("Total Collected"), QStringLiteral("savings"), good, goodSoft);
    tile(Kind::Sales, QStringLiteral("Outstanding Due"), QStringLiteral("pending_actions"), warn, warnSoft);
    tile(Kind::Purchase, QStringLiteral("Purchases Count"), QStringLiteral("shopping_bag"), primary, soft);
    tile(Kind::Purchase, QStringLiteral("Total Billed"), QStringLiteral("request_quote"), AppTheme::info(),
         soft);
    tile(Kind::Purchase, QStringLiteral("Total Disbursed"), QStringLiteral("payments"), good, goodSoft);
    tile(Kind::Purchase, QStringLiteral("Payables Due"), QStringLiteral("pending_actions"), warn, warnSoft);
    tile(Kind::Stock, QStringLiteral("Active Products"), QStringLiteral("inventory_2"), primary, soft);
    tile(Kind::Stock, QStringLiteral("Total Stock Units"), QStringLiteral("stacked_bar_chart"), good,
         goodSoft);
    tile(Kind::Stock, QStringLiteral("Warehouse Value"), QStringLiteral("account_balance_wallet"),
         AppTheme::info(), soft);
    tile(Kind::Profit, QStringLiteral("Gross Revenue"), QStringLiteral("trending_up"), primary, soft);
    tile(Kind::Profit, QStringLiteral("FIFO Inward Cost"), QStringLiteral("local_shipping"), warn, warnSoft);
    tile(Kind::Profit, QStringLiteral("Realized Gross Profit"), QStringLiteral("savings"), good, goodSoft);
    tile(Kind::Profit, QStringLiteral("Net Margin"), QStringLiteral("percent"), AppTheme::info(), soft);
    tile(Kind::EditLog, QStringLiteral("Log Entries"), QStringLiteral("history"), primary, soft);
    tile(Kind::EditLog, QStringLiteral("Latest Change"), QStringLiteral("update"), AppTheme::info(), soft);

    for (const auto &kindTiles : m_tiles) {
        for (StatCard *t : kindTiles)
            t->hide(); // shown when their report is
    }
    // For each kind, in kAllKinds order, this makes a card, a model, a table and an empty-state
    // card; pages are added in the same order, so their stack indexes equal slot(kind).
    for (Kind kind : kAllKinds) {
        const CardText t = cardOf(kind);
        auto *card = new ReportCard(
            QLatin1String(t.icon), QLatin1String(t.title), QLatin1String(t.description),
            [this, kind] { selectReport(kind); }, m_cardsHolder);
        m_cardWidgets[slot(kind)] = card;
        m_models[slot(kind)] = new ReportTableModel(*m_controller, kind, this);
        m_tables[slot(kind)] = new DataTableWrapper(m_models[slot(kind)]);
        m_tableStack->addWidget(m_tables[slot(kind)]);
        // The empty text is kept for emptyText; the same text also titles that kind's empty-state
        // card.
        m_emptyTexts[slot(kind)] = emptyOf(kind);
        m_emptyStack->addWidget(
            new EmptyStateCard(QStringLiteral("search_off"), emptyOf(kind),
                               QStringLiteral("Try another search, or refresh to read the "
                                              "latest records."),
                               this));
    }
    layOutCards();

    m_search = new SearchField(
        QString(), [this](const QString &text) { m_controller->setSearch(text); }, this, 200);
    toolbar()->addWidget(m_search, 1);
    // The maximum width is lifted so the field, with its stretch of 1, can take the toolbar's free
    // width.
    m_search->setMaximumWidth(QWIDGETSIZE_MAX);
    auto *reload = addRefreshButton(QStringLiteral("Refresh Reports"));
    connect(reload, &QToolButton::clicked, m_controller, &ReportController::load);

    setTable(m_tableStack);
    setEmptyState(m_emptyStack);
    connect(m_controller, &ChangeNotifier::changed, this, &ReportScreen::redraw);
    connect(m_controller, &ReportController::failed, this,
            [this](const QString &message) { Toast::show(this, message, Toast::Kind::Error); });
    // Sales is selected first. Loading is set afterwards, so the spinner stays up even if
    // selectReport has just redrawn, until the first load makes the controller signal a change.
    selectReport(Kind::Sales);
    showBody(Body::Loading);
}

ReportScreen::~ReportScreen() = default;

ReportTableModel &ReportScreen::model(ReportController::Kind kind) const
{
    return *m_models[slot(kind)];
}

ReportCard *ReportScreen::card(ReportController::Kind kind) const
{
    return m_cardWidgets[slot(kind)];
}

QString ReportScreen::emptyText() const
{
    // The text follows the controller's current kind.
    return m_emptyTexts[slot(m_controller->kind())];
}

void ReportScreen::selectReport(ReportController::Kind kind)
{
    for (Kind k : kAllKinds)
        m_cardWidgets[slot(k)]->setSelected(k == kind);
    m_search->setPlaceholderText(QStringLiteral("Search within ") + ReportController::kindName(kind) +
                                 QStringLiteral(" report..."));
    // A copy of the kind's tile list; redraw writes through it by index.
    m_shownTiles = m_tiles[slot(kind)];
    setTiles(m_shownTiles);
    m_tableStack->setCurrentIndex(static_cast<int>(slot(kind)));
    m_emptyStack->setCurrentIndex(static_cast<int>(slot(kind)));
    // When the kind is already current, no change signal would follow, so redraw is called
    // directly.
    if (m_controller->kind() == kind)
        redraw();
    else
        m_controller->setKind(kind); // redraws
}

void ReportScreen::showEvent(QShowEvent *event)
{
    ListPage::showEvent(event);
    // Reports load once, on the first show; later data comes from Refresh.
    if (m_loaded)
        return;
    m_loaded = true;
    m_controller->load();
}

void ReportScreen::resizeEvent(QResizeEvent *event)
{
    ListPage::resizeEvent(event);
    // Card columns are recomputed on every resize; layOutCards returns early when the count is
    // unchanged.
    layOutCards();
}

void ReportScreen::layOutCards()
{
    // One row when there is room for every card, else rows of two.
    const int area = width() - 56;
    // The needed width is the gaps plus each card's minimum width. Say four gaps of 12 and cards
    // needing 900 in all, so 948: a 1100 px screen (area 1044) fits one row, while a 900 px screen
    // (area 844) gets two columns.
    int row = m_cards->horizontalSpacing() * (ReportController::kKinds - 1);
    for (const ReportCard *card : m_cardWidgets)
        row += card->minimumSizeHint().width();
    // One row also needs the area to exceed 960 pixels, whatever the cards need.
    const int columns = area > 960 && area >= row ? ReportController::kKinds : 2;
    if (columns == m_cardColumns)
        return;
    m_cardColumns = columns;
    // Every card is removed and re-added so its grid cell matches the new column count; columns
    // past that count lose their stretch.
    for (ReportCard *card : m_cardWidgets)
        m_cards->removeWidget(card);
    for (int c = 0; c < ReportController::kKinds; ++c)
        m_cards->setColumnStretch(c, c < columns ? 1 : 0);
    for (int i = 0; i < ReportController::kKinds; ++i)
        m_cards->addWidget(m_cardWidgets[static_cast<std::size_t>(i)], i / columns, i % columns);
}

void ReportScreen::redraw()
{
    const ReportController &c = *m_controller;
    // The spinner shows only before the first load; during a later reload the current tiles and
    // table stay up.
    if (c.isLoading() && !c.hasLoaded()) {
        showBody(Body::Loading);
        return;
    }
    // The sums fields mean different things for each kind, as the switch below reads them.
    const ReportSums s = c.sums();
    const auto set = [this](int index, const QString &value) {
        m_shownTiles[static_cast<std::size_t>(index)]->setValue(value);
    };
    switch (c.kind()) {
    case Kind::Sales:
    case Kind::Purchase:
        set(0, formatIndianGrouped(static_cast<double>(s.count), 0));
        set(1, groupedRupees(s.total));
        set(2, groupedRupees(s.paid));
        set(3, groupedRupees(s.balance));
        break;
    // For stock, total is the unit count shown with one decimal and paid is the stock value.
    case Kind::Stock:
        set(0, formatIndianGrouped(static_cast<double>(s.count), 0));
        set(1, formatIndianGrouped(s.total, 1));
        set(2, groupedRupees(s.paid));
        break;
    // For profit, total is revenue, paid the FIFO cost and balance the profit. The margin is
    // profit over revenue, so 300 of 2000 gives 15.0%; when revenue is zero or less it shows 0.0%.
    case Kind::Profit:
        set(0, groupedRupees(s.total));
        set(1, groupedRupees(s.paid));
        set(2, groupedRupees(s.balance));
        set(3, formatFixed(s.total > 0 ? s.balance / s.total * 100.0 : 0.0, 1) + QLatin1Char('%'));
        break;
    case Kind::EditLog: {
        set(0, formatIndianGrouped(static_cast<double>(s.count), 0));
        // The latest change is read from the first edit row, so it depends on the controller's row
        // order; with no entries the tile shows a dash.
        const QString latest = s.count > 0 ? whenText(m_controller->editRow(0).createdAt) : QString();
        set(1, latest.isEmpty() ? QStringLiteral("\u2014") : latest);
        break;
    }
    }
    // Only the current kind's model is reloaded, since the others report no rows.
    m_models[slot(c.kind())]->reload();
    // The body follows the controller's row count for the current kind.
    showBody(c.rowCount() > 0 ? Body::Table : Body::Empty);
}
