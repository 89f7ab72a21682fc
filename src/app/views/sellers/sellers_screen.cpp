/*
 * Builds the supplier directory page: four summary tiles, a search box and a status combo that
 * feed a SellerController, a table of sellers with their purchase summaries, and an empty-state
 * card with its own Add button. The controller's changed signal drives redraw(), which refreshes
 * the tiles and then picks the loading, error, table or empty body; each table row pairs a
 * filtered PartyRow with the summary looked up by its id. Loading starts on the first show, not in
 * the constructor. The View action navigates to the seller's details route, and Edit opens the
 * seller form dialog with the record the controller finds.
 */
#include "views/sellers/sellers_screen.h"

#include "components/app_theme.h"
#include "components/data_table_wrapper.h"
#include "components/empty_state_card.h"
#include "components/material_icon.h"
#include "components/page_header.h"
#include "components/search_field.h"
#include "components/stat_card.h"
#include "controllers/seller_controller.h"
#include "core/routes.h"
#include "format/money.h"
#include "views/sellers/seller_form_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Model = VectorTableModel<SellerListRow>;

// Formats an amount to two decimals behind a currency prefix; when no colour is given, an empty
// QColor is passed into the cell.
TableCell money(double value, QColor color = {})
{
    return TableCell{QStringLiteral("\u20B9") + formatFixed(value, 2), std::move(color), {}, {}};
}

// Each column pairs a header spec (title, cell style, width, and for some a flag and an alignment)
// with a cell builder and, for some, a comparator; Phone, Status and Actions get no comparator.
std::vector<Model::Column> columns()
{
    return {
        {{QStringLiteral("Supplier / Vendor"), CellStyle::Avatar, 220, true},
         [](const SellerListRow &r) {
             return TableCell{r.seller.name, {}, {}, {}};
         },
         [](const SellerListRow &a, const SellerListRow &b) {
             // Both names are lowercased first, so "acme" and "Acme" compare as equal and case
             // does not affect ordering.
             return a.seller.name.toLower() < b.seller.name.toLower();
         }},
        {{QStringLiteral("Phone"), CellStyle::Plain, 120},
         [](const SellerListRow &r) {
             // A missing phone and an empty phone both end up as "N/A".
             const QString phone = r.seller.phone.value_or(QString());
             return TableCell{phone.isEmpty() ? QStringLiteral("N/A") : phone, {}, {}, {}};
         }},
        {{QStringLiteral("Total Purchases"), CellStyle::Plain, 130, false, Qt::AlignRight},
         [](const SellerListRow &r) { return money(r.summary.total); },
         [](const SellerListRow &a, const SellerListRow &b) { return a.summary.total < b.summary.total; }},
        {{QStringLiteral("Paid"), CellStyle::Plain, 120, false, Qt::AlignRight},
         [](const SellerListRow &r) { return money(r.summary.paid); },
         [](const SellerListRow &a, const SellerListRow &b) { return a.summary.paid < b.summary.paid; }},
        {{QStringLiteral("Pending Payables"), CellStyle::Strong, 145, false, Qt::AlignRight},
         [](const SellerListRow &r) {
             // Any positive pending amount uses the warning colour; zero, or a negative balance,
             // uses the success colour.
             return money(r.summary.pending,
                          r.summary.pending > 0 ? AppTheme::warningText() : AppTheme::success());
         },
         [](const SellerListRow &a, const SellerListRow &b) {
             return a.summary.pending < b.summary.pending;
         }},
        {{QStringLiteral("Status"), CellStyle::Pill, 100},
         [](const SellerListRow &r) {
             return r.seller.isActive
                        ? TableCell{QStringLiteral("ACTIVE"), AppTheme::success(), {}, {}}
                        : TableCell{QStringLiteral("INACTIVE"), AppTheme::errorStrong(), {}, {}};
         }},
        {{QStringLiteral("Actions"), CellStyle::Actions, 125},
         [](const SellerListRow &) {
             // The cell has no text, only the two action labels; the actionTriggered handler
             // compares against the same "View" string.
             return TableCell{{}, {}, {QStringLiteral("View"), QStringLiteral("Edit")}, {}};
         }},
    };
}

} // namespace

// ListPage receives onNavigate before it is moved into m_onNavigate: base classes are initialised
// before members, so the move cannot empty the copy handed to the base.
SellersScreen::SellersScreen(Navigate onNavigate, QWidget *parent)
    : ListPage(QStringLiteral("Supplier Management"), onNavigate, parent)
    , m_onNavigate(std::move(onNavigate))
    , m_controller(new SellerController(this))
    , m_model(new Model(columns()))
    , m_table(new DataTableWrapper(m_model))
    , m_search(nullptr)
    , m_filter(new QComboBox(this))
{
    setObjectName(QStringLiteral("SellersScreen"));
    PageHeader::Options header;
    header.actionLabel = QStringLiteral("Add Supplier");
    header.actionIcon = QStringLiteral("add_business");
    header.onAction = [this] { openForm(); };
    setPageHeader(new PageHeader(
        QStringLiteral("Suppliers Directory"),
        QStringLiteral("Vendor profiles, supply agreements, and payment disbursement accounts"), header,
        this));
    // Each call appends a tile that starts at "0"; the call order fixes the indexes redraw()
    // writes to: 0 total, 1 active, 2 procurement, 3 pending.
    const auto tile = [this](const QString &title, const QString &icon, QColor color, QColor tint) {
        m_tiles.push_back(makeTile(title, QStringLiteral("0"), icon, color, tint));
    };
    tile(QStringLiteral("Total Suppliers"), QStringLiteral("storefront"), AppTheme::primary(),
         AppTheme::primarySoft());
    tile(QStringLiteral("Active Suppliers"), QStringLiteral("verified"), AppTheme::success(),
         AppTheme::successSoft());
    tile(QStringLiteral("Total Procurement"), QStringLiteral("shopping_bag"), AppTheme::info(),
         AppTheme::primarySoft());
    tile(QStringLiteral("Pending Payables"), QStringLiteral("pending_actions"), AppTheme::warningText(),
         AppTheme::warningSoft());
    setTiles(m_tiles);

    // Each text change goes straight to the controller, which does the filtering; the screen only
    // redraws when the controller reports a change.
    m_search = new SearchField(
        QStringLiteral("Search suppliers by name, phone, email..."),
        [this](const QString &text) { m_controller->setSearchQuery(text); }, this, 120);
    toolbar()->addWidget(m_search);
    m_filter->setObjectName(QStringLiteral("statusFilter"));
    m_filter->addItems({QStringLiteral("All"), QStringLiteral("Active"), QStringLiteral("Inactive")});
    m_filter->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_filter->setMinimumWidth(130);
    // The combo's visible text ("All", "Active" or "Inactive") is passed unchanged as the filter
    // value.
    connect(m_filter, &QComboBox::currentTextChanged, m_controller, &SellerController::setStatusFilter);
    toolbar()->addWidget(m_filter);
    toolbar()->addStretch(1);
    auto *refresh = addRefreshButton();
    // Refresh only asks the controller to reload; the new data reaches the table through the
    // changed signal and redraw().
    connect(refresh, &QToolButton::clicked, m_controller, &SellerController::loadSellers);

    setTable(m_table);
    // The empty state is a plain container holding the card and a second Add Supplier button, so
    // an empty list still offers the add action.
    auto *empty = new QWidget(this);
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    emptyLayout->addWidget(
        new EmptyStateCard(QStringLiteral("storefront"), QStringLiteral("No Suppliers Registered"),
                           QStringLiteral("Add vendor accounts to record purchases and stock inward "
                                          "receipts."),
                           empty));
    auto *add = new QPushButton(QStringLiteral("Add Supplier"), empty);
    add->setObjectName(QStringLiteral("emptyAdd"));
    connect(add, &QPushButton::clicked, this, [this] { openForm(); });
    emptyLayout->addSpacing(12);
    emptyLayout->addWidget(add, 0, Qt::AlignHCenter);
    setEmptyState(empty);

    // The row index is used directly as a model row. Only "View" is matched by name; any other
    // action is treated as Edit, which opens the form only when the controller still finds a
    // record with that id.
    connect(m_table->table(), &ListTable::actionTriggered, this, [this](int row, const QString &action) {
        const PartyRow seller = m_model->rowAt(row).seller;
        if (action == QLatin1String("View")) {
            if (m_onNavigate)
                m_onNavigate(routes::sellerDetailsOf(seller.id));
        } else if (const auto record = m_controller->findSeller(seller.id)) {
            openForm(record);
        }
    });
    // Every controller change re-runs redraw(), including changes caused by search, filter and
    // refresh.
    connect(m_controller, &ChangeNotifier::changed, this, &SellersScreen::redraw);
    // The body stays in the Loading state until the first redraw() replaces it.
    showBody(Body::Loading);
}

// Loading happens once, on the first show; m_loaded stops later shows from reloading, so after
// that only Refresh reloads.
void SellersScreen::showEvent(QShowEvent *event)
{
    ListPage::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    m_controller->loadSellers();
}

// The tiles are updated before the body checks, so totals refresh even while loading or on error.
void SellersScreen::redraw()
{
    const SellerController &c = *m_controller;
    m_tiles[0]->setValue(QString::number(c.totalSellers()));
    m_tiles[1]->setValue(QString::number(c.activeSellers()));
    m_tiles[2]->setValue(QStringLiteral("\u20B9") +
                         formatIndianGrouped(c.sellersSummary().totals().total, 2));
    m_tiles[3]->setValue(QStringLiteral("\u20B9") +
                         formatIndianGrouped(c.sellersSummary().totals().pending, 2));
    // The spinner shows only when a load is running and there is nothing to list yet.
    if (c.isLoading() && c.filteredSellers().empty()) {
        showBody(Body::Loading);
        return;
    }
    // The error check comes before the second isLoading test, so an error replaces the table even
    // while a load is still running.
    if (!c.error().isEmpty()) {
        showBody(Body::Error, c.error());
        return;
    }
    // During a reload that already has rows, the table is left as it was until loading finishes.
    if (c.isLoading())
        return;
    std::vector<SellerListRow> rows;
    rows.reserve(c.filteredSellers().size());
    for (const PartyRow &s : c.filteredSellers())
        rows.push_back({s, c.sellersSummary().find(s.id)});
    m_model->setRows(std::move(rows));
    // A filter or search that matches nothing also shows the empty-state card, not an empty table.
    showBody(m_model->rowCount() > 0 ? Body::Table : Body::Empty);
}

// A nullopt seller opens a blank form for a new supplier. The dialog is parented to this screen,
// and open() returns at once rather than blocking.
void SellersScreen::openForm(std::optional<VendorModel> seller)
{
    (new SellerFormDialog(this, *m_controller, std::move(seller)))->open();
}
