/*
 * Builds the customers directory page on top of ListPage: four stat tiles, a search field and a
 * status combo in the toolbar, a table fed by a VectorTableModel of BuyerListRow, and an
 * empty-state card with its own add button. Every user input is passed to BuyerController as a
 * load, search or filter call. The screen never edits rows itself; it rebuilds tiles and table in
 * redraw whenever the controller emits changed. The first load waits for the first show. Table
 * actions either navigate to the buyer's details route or open BuyerFormDialog on the stored
 * record.
 */
#include "views/buyers/buyers_screen.h"

#include "components/app_theme.h"
#include "components/data_table_wrapper.h"
#include "components/empty_state_card.h"
#include "components/material_icon.h"
#include "components/page_header.h"
#include "components/search_field.h"
#include "components/stat_card.h"
#include "controllers/buyer_controller.h"
#include "core/routes.h"
#include "format/money.h"
#include "views/buyers/buyer_form_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Model = VectorTableModel<BuyerListRow>;

// Prefixes the rupee sign to the amount formatted with two decimals; a default QColor leaves the
// cell's colour unset.
TableCell money(double value, QColor color = {})
{
    return TableCell{QStringLiteral("\u20B9") + formatFixed(value, 2), std::move(color), {}, {}};
}

// Each column gives a header spec, a cell getter and, for the orderable ones, a less-than
// comparator; Phone, Status and Actions give no comparator.
std::vector<Model::Column> columns()
{
    return {
        {{QStringLiteral("Customer / Party"), CellStyle::Avatar, 220, true},
         [](const BuyerListRow &r) {
             return TableCell{r.buyer.name, {}, {}, {}};
         },
         [](const BuyerListRow &a, const BuyerListRow &b) {
             // Compares lowercased names so "alice" and "Bob" order by letter rather than putting
             // capitals first.
             return a.buyer.name.toLower() < b.buyer.name.toLower();
         }},
        {{QStringLiteral("Phone"), CellStyle::Plain, 120},
         [](const BuyerListRow &r) {
             // A missing phone and an empty phone both show "N/A".
             const QString phone = r.buyer.phone.value_or(QString());
             return TableCell{phone.isEmpty() ? QStringLiteral("N/A") : phone, {}, {}, {}};
         }},
        {{QStringLiteral("Total Sales"), CellStyle::Plain, 130, false, Qt::AlignRight},
         [](const BuyerListRow &r) { return money(r.summary.total); },
         [](const BuyerListRow &a, const BuyerListRow &b) { return a.summary.total < b.summary.total; }},
        {{QStringLiteral("Received"), CellStyle::Plain, 120, false, Qt::AlignRight},
         [](const BuyerListRow &r) { return money(r.summary.paid); },
         [](const BuyerListRow &a, const BuyerListRow &b) { return a.summary.paid < b.summary.paid; }},
        {{QStringLiteral("Pending Balance"), CellStyle::Strong, 145, false, Qt::AlignRight},
         [](const BuyerListRow &r) {
             // Pending above zero is drawn in the warning colour; zero or a negative balance uses
             // the success colour.
             return money(r.summary.pending,
                          r.summary.pending > 0 ? AppTheme::warningText() : AppTheme::success());
         },
         [](const BuyerListRow &a, const BuyerListRow &b) { return a.summary.pending < b.summary.pending; }},
        {{QStringLiteral("Status"), CellStyle::Pill, 100},
         [](const BuyerListRow &r) {
             return r.buyer.isActive ? TableCell{QStringLiteral("ACTIVE"), AppTheme::success(), {}, {}}
                                     : TableCell{QStringLiteral("INACTIVE"), AppTheme::errorStrong(), {}, {}};
         }},
        {{QStringLiteral("Actions"), CellStyle::Actions, 125},
         [](const BuyerListRow &) {
             // The cell has no text, only two action labels; the label clicked is what
             // actionTriggered passes back, compared against "View" below.
             return TableCell{{}, {}, {QStringLiteral("View"), QStringLiteral("Edit")}, {}};
         }},
    };
}

} // namespace

BuyersScreen::BuyersScreen(Navigate onNavigate, QWidget *parent)
    : ListPage(QStringLiteral("Customer Management"), onNavigate, parent)
    , m_onNavigate(std::move(onNavigate))
    , m_controller(new BuyerController(this))
    , m_model(new Model(columns()))
    , m_table(new DataTableWrapper(m_model))
    , m_search(nullptr)
    , m_filter(new QComboBox(this))
    , m_records(new QLabel(this))
{
    setObjectName(QStringLiteral("BuyersScreen"));
    PageHeader::Options header;
    header.actionLabel = QStringLiteral("Add Customer");
    header.actionIcon = QStringLiteral("person_add");
    // The header action opens the form with no record, i.e. adding a new buyer.
    header.onAction = [this] { openForm(); };
    setPageHeader(new PageHeader(
        QStringLiteral("Customers Directory"),
        QStringLiteral("Client ledgers, outstanding balances, and customer accounts"), header, this));
    // Tiles are pushed into m_tiles in call order, and redraw writes to them by index 0 to 3, so
    // reordering these calls moves values to the wrong tiles.
    const auto tile = [this](const QString &title, const QString &icon, QColor color, QColor tint) {
        m_tiles.push_back(makeTile(title, QStringLiteral("0"), icon, color, tint));
    };
    tile(QStringLiteral("Total Customers"), QStringLiteral("groups"), AppTheme::primary(),
         AppTheme::primarySoft());
    tile(QStringLiteral("Active Accounts"), QStringLiteral("verified_user"), AppTheme::success(),
         AppTheme::successSoft());
    tile(QStringLiteral("Total Lifetime Sales"), QStringLiteral("trending_up"), AppTheme::info(),
         AppTheme::primarySoft());
    tile(QStringLiteral("Pending Receivables"), QStringLiteral("pending_actions"), AppTheme::warningText(),
         AppTheme::warningSoft());
    setTiles(m_tiles);

    m_search = new SearchField(
        QStringLiteral("Search customers by name, phone, email..."),
        [this](const QString &text) {
            // Clearing the search reloads the full list; any other text runs a search in the
            // store.
            if (text.isEmpty())
                m_controller->loadBuyers();
            else
                m_controller->searchBuyers(text);
        },
        this, 150);
    toolbar()->addWidget(m_search);
    m_filter->setObjectName(QStringLiteral("statusFilter"));
    m_filter->addItems({QStringLiteral("All"), QStringLiteral("Active"), QStringLiteral("Inactive")});
    m_filter->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_filter->setMinimumWidth(130);
    // The selected item text ("All", "Active" or "Inactive") is passed straight to filterBuyers,
    // so these item strings are the filter keys.
    connect(m_filter, &QComboBox::currentTextChanged, m_controller, &BuyerController::filterBuyers);
    toolbar()->addWidget(m_filter);
    toolbar()->addStretch(1);
    auto *refresh = addRefreshButton();
    connect(refresh, &QToolButton::clicked, this, &BuyersScreen::refresh);

    auto *tableArea = new QWidget(this);
    auto *tableLayout = new QVBoxLayout(tableArea);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(10);
    tableLayout->addWidget(m_table, 1);
    m_records->setObjectName(QStringLiteral("records"));
    m_records->setStyleSheet(QStringLiteral("font-size: 12px; color: %1; background: transparent;")
                                 .arg(AppTheme::mutedText().name()));
    tableLayout->addWidget(m_records);
    // The table and the records line under it form the page's table body.
    setTable(tableArea);

    auto *empty = new QWidget(this);
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    emptyLayout->addWidget(new EmptyStateCard(
        QStringLiteral("groups"), QStringLiteral("No Customers Registered"),
        QStringLiteral("Add your first customer account to generate invoices and manage billing."), empty));
    auto *add = new QPushButton(QStringLiteral("Add Customer"), empty);
    add->setObjectName(QStringLiteral("emptyAdd"));
    // The empty-state button opens the same add form as the header action.
    connect(add, &QPushButton::clicked, this, [this] { openForm(); });
    emptyLayout->addSpacing(12);
    emptyLayout->addWidget(add, 0, Qt::AlignHCenter);
    setEmptyState(empty);

    // The row index is resolved through the model. View navigates only when a navigate callback
    // was given; any other action looks the buyer up again and opens the form only if a record is
    // found.
    connect(m_table->table(), &ListTable::actionTriggered, this, [this](int row, const QString &action) {
        const PartyRow buyer = m_model->rowAt(row).buyer;
        if (action == QLatin1String("View")) {
            if (m_onNavigate)
                m_onNavigate(routes::buyerDetailsOf(buyer.id));
        } else if (const auto record = m_controller->findBuyer(buyer.id)) {
            openForm(record);
        }
    });
    // All drawing is driven by the controller; the screen holds no copy of the list beyond the
    // model's rows.
    connect(m_controller, &ChangeNotifier::changed, this, &BuyersScreen::redraw);
    // The body stays on the loading view until the first redraw after loadBuyers.
    showBody(Body::Loading);
}

void BuyersScreen::showEvent(QShowEvent *event)
{
    ListPage::showEvent(event);
    // Only the first show triggers a load; m_loaded stays true, so later shows keep the current
    // list.
    if (m_loaded)
        return;
    m_loaded = true;
    m_controller->loadBuyers();
}

void BuyersScreen::refresh()
{
    // Signals are blocked so clearing the search does not fire its callback and resetting the
    // combo does not call filterBuyers; one loadBuyers follows instead.
    m_search->blockSignals(true);
    m_search->clear();
    m_search->blockSignals(false);
    m_filter->blockSignals(true);
    m_filter->setCurrentIndex(0);
    m_filter->blockSignals(false);
    m_controller->loadBuyers();
}

void BuyersScreen::redraw()
{
    const BuyerController &c = *m_controller;
    // Tiles are updated on every change, before the body is chosen, so they refresh even while
    // loading or on error.
    m_tiles[0]->setValue(QString::number(c.totalBuyers()));
    m_tiles[1]->setValue(QString::number(c.activeBuyers()));
    m_tiles[2]->setValue(QStringLiteral("\u20B9") + formatIndianGrouped(c.buyersSummary().totals().total, 2));
    m_tiles[3]->setValue(QStringLiteral("\u20B9") +
                         formatIndianGrouped(c.buyersSummary().totals().pending, 2));
    // Loading with no rows yet shows the loading view. An error shows its message. Loading with
    // rows already present returns early and keeps the current table until the load ends.
    if (c.isLoading() && c.buyers().empty()) {
        showBody(Body::Loading);
        return;
    }
    if (!c.error().isEmpty()) {
        showBody(Body::Error, c.error());
        return;
    }
    if (c.isLoading())
        return;
    std::vector<BuyerListRow> rows;
    rows.reserve(c.buyers().size());
    // Each buyer is paired with the summary the controller holds under the same id.
    for (const PartyRow &b : c.buyers())
        rows.push_back({b, c.buyersSummary().find(b.id)});
    m_model->setRows(std::move(rows));
    m_records->setText(recordsText());
    // A finished load with no rows shows the empty-state card instead of an empty table.
    showBody(m_model->rowCount() > 0 ? Body::Table : Body::Empty);
}

QString BuyersScreen::recordsText() const
{
    const int n = m_model->rowCount();
    // Both placeholders take the same row count; with 25 rows this reads "Showing 1–25 of 25
    // records".
    return QStringLiteral("Showing 1\u2013%1 of %1 records").arg(n);
}

void BuyersScreen::openForm(std::optional<CustomerModel> buyer)
{
    (new BuyerFormDialog(this, *m_controller, std::move(buyer)))->open();
}
