/*
 * Builds the sales list or the purchases list from one BillList controller, taking every visible
 * label, icon and route from a shared Texts table chosen by whether the list is a sale.
 * BillListModel turns the controller's rows into table cells column by column. The screen connects
 * the search field, the reload button and the row action buttons to the controller, and redraws
 * whenever the controller reports a change. The first load waits until the screen is first shown.
 * Each redraw sets the four tiles, rebuilds the model and then chooses which body to show. Row
 * actions map the displayed row back to a source row before reading the bill.
 */
#include "views/bills/bill_list_screen.h"

#include "components/app_theme.h"
#include "components/data_table_wrapper.h"
#include "components/empty_state_card.h"
#include "components/material_icon.h"
#include "components/navigation_stack.h"
#include "components/page_header.h"
#include "components/search_field.h"
#include "components/stat_card.h"
#include "components/status_pill.h"
#include "components/toast.h"
#include "controllers/bill_list.h"
#include "controllers/print_controller.h"
#include "core/routes.h"
#include "format/date_text.h"
#include "format/money.h"
#include "views/print/print_preview_page.h"
#include "views/shared/add_payment_dialog.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

// What differs between the sales and the purchases list.
struct Texts
{
    QString header, title, subtitle, action, actionRoute, search;
    QString tiles[4];
    QString number, party, total, paid;
    QString standardParty, printAction, paymentAction, summaryParty;
    QString emptyTitle, emptyText, emptyAction;
    QString emptyIcon;
    QString printIcon, paymentIcon;
};

// Both tables are function-local statics, built on the first call and shared by every model and
// screen. They are aggregate-initialised by position, so their initialiser order must follow the
// member order of Texts.
const Texts &textsFor(bool sale)
{
    static const Texts sales{
        QStringLiteral("Sales & Invoices"),
        QStringLiteral("Sales Invoices"),
        QStringLiteral("Manage commercial sales, billing, and customer payment collections"),
        QStringLiteral("New Invoice"),
        routes::newSale,
        QStringLiteral("Search invoices by reference # or customer name..."),
        {QStringLiteral("Today's Sales"), QStringLiteral("This Month"),
         QStringLiteral("Customer Receivables"), QStringLiteral("Total Revenue")},
        QStringLiteral("Invoice #"),
        QStringLiteral("Customer / Party"),
        QStringLiteral("Total Amount"),
        QStringLiteral("Received"),
        QStringLiteral("Standard Customer"),
        QStringLiteral("Invoice"),
        QStringLiteral("Collect"),
        QStringLiteral("Customer"),
        QStringLiteral("No sales recorded yet"),
        QStringLiteral("Generate your first sales invoice for a customer or client."),
        QStringLiteral("Create New Invoice"),
        QStringLiteral("receipt_long"),
        QStringLiteral("print"),
        QStringLiteral("add"),
    };
    static const Texts purchases{
        QStringLiteral("Purchases & Procurement"),
        QStringLiteral("Purchase Bills"),
        QStringLiteral("Track incoming goods, supplier bills, and payment disbursements"),
        QStringLiteral("New Purchase"),
        routes::newPurchase,
        QStringLiteral("Search purchase bills by reference # or supplier..."),
        {QStringLiteral("Today's Purchases"), QStringLiteral("This Month"), QStringLiteral("Vendor Payables"),
         QStringLiteral("Purchases & Expenses")},
        QStringLiteral("Bill / Invoice #"),
        QStringLiteral("Supplier / Vendor"),
        QStringLiteral("Bill Amount"),
        QStringLiteral("Paid"),
        QStringLiteral("Standard Supplier"),
        QStringLiteral("Bill"),
        QStringLiteral("Disburse"),
        QStringLiteral("Supplier"),
        QStringLiteral("No purchase records found"),
        QStringLiteral("Record your first stock or raw material purchase from a supplier."),
        QStringLiteral("Add Purchase Bill"),
        QStringLiteral("shopping_bag"),
        QStringLiteral("receipt"),
        QStringLiteral("payments"),
    };
    return sale ? sales : purchases;
}

QString rupees(double value)
{
    // Cells use this plain two-decimal form, and so do the tiles' starting values; redraw gives
    // the tiles Indian digit grouping instead.
    return QStringLiteral("\u20B9") + formatFixed(value, 2);
}

// cell switches on these values, so their order must match the order of the entries that
// billColumns returns.
enum Column
{
    NumberColumn,
    DateColumn,
    PartyColumn,
    ItemsColumn,
    TotalColumn,
    PaidColumn,
    PendingColumn,
    StatusColumn,
    ActionsColumn,
};

std::vector<TableColumn> billColumns(const Texts &t)
{
    // Each entry gives the header, the cell style and a width, and optionally a flag and an
    // alignment; the three money columns are right-aligned.
    return {
        {t.number, CellStyle::Strong, 175},
        {QStringLiteral("Date"), CellStyle::Plain, 105},
        {t.party, CellStyle::Plain, 130, true},
        {QStringLiteral("Items"), CellStyle::Muted, 70},
        {t.total, CellStyle::Plain, 115, false, Qt::AlignRight},
        {t.paid, CellStyle::Plain, 105, false, Qt::AlignRight},
        {QStringLiteral("Pending Due"), CellStyle::Strong, 110, false, Qt::AlignRight},
        {QStringLiteral("Status"), CellStyle::Pill, 90},
        {QStringLiteral("Actions"), CellStyle::Actions, 90},
    };
}

} // namespace

// The headers are chosen once, here, from the list's sale flag.
BillListModel::BillListModel(BillList &list, QObject *parent)
    : ListTableModel(billColumns(textsFor(list.isSale())), parent)
    , m_list(list)
{}

int BillListModel::sourceCount() const
{
    return m_list.rowCount();
}

// sourceRow indexes the controller's rows, not the rows as the table displays them.
TableCell BillListModel::cell(int sourceRow, int column) const
{
    const Texts &t = textsFor(m_list.isSale());
    const BillListRow &r = m_list.row(sourceRow);
    TableCell c;
    switch (column) {
    case NumberColumn:
        c.text = r.invoiceNumber;
        break;
    case DateColumn:
        // A date that parses to a day is shown as day, month and year. Otherwise only the text
        // before the first 'T' is kept, so a date-and-time value loses its time part.
        if (const auto day = date_text::dayOf(r.date))
            c.text = date_text::dayMonthYear(*day);
        else
            c.text = r.date.section(QLatin1Char('T'), 0, 0);
        break;
    case PartyColumn:
        // A bill with no party shows the list's standard party label.
        c.text = r.partyName.value_or(t.standardParty);
        break;
    case ItemsColumn:
        // A count of 1 gives "1 item"; 0 and 3 give "0 items" and "3 items".
        c.text = QString::number(r.itemCount) +
                 (r.itemCount == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
        break;
    case TotalColumn:
        c.text = rupees(r.totalAmount);
        break;
    case PaidColumn:
        c.text = rupees(r.paidAmount);
        break;
    case PendingColumn:
        c.text = rupees(r.balanceAmount);
        // Any positive balance shows in the warning colour; zero or a negative balance shows in
        // the success colour.
        c.color = r.balanceAmount > 0 ? AppTheme::warningText() : AppTheme::success();
        break;
    case StatusColumn:
        // The text is upper-cased for display, but the colour is looked up from the status as
        // stored.
        c.text = r.paymentStatus.toUpper();
        c.color = paymentStatusColour(r.paymentStatus);
        break;
    case ActionsColumn:
        // Icon buttons; the label is the tooltip and what the table reports.
        c.actions << t.printAction + QLatin1Char('|') + t.printIcon;
        // The payment action appears only while a balance is owed, so a fully paid bill can only
        // be printed.
        if (r.balanceAmount > 0)
            c.actions << t.paymentAction + QLatin1Char('|') + t.paymentIcon;
        break;
    default:
        break;
    }
    return c;
}

// Only the type "Sale" selects the sales texts; any other value selects purchases. The base class
// gets a copy of onNavigate before it is moved into m_navigate. m_model is built from *m_list, so
// m_list must be declared before it. The model is created without a QObject parent.
BillListScreen::BillListScreen(const QString &type, Navigate onNavigate, QWidget *parent)
    : ListPage(textsFor(type == QLatin1String("Sale")).header, onNavigate, parent)
    , m_navigate(std::move(onNavigate))
    , m_list(new BillList(type, this))
    , m_model(new BillListModel(*m_list))
    , m_table(new DataTableWrapper(m_model))
    , m_search(nullptr)
{
    const Texts &t = textsFor(m_list->isSale());
    setObjectName(m_list->isSale() ? QStringLiteral("SalesScreen") : QStringLiteral("PurchasesScreen"));
    PageHeader::Options header;
    header.actionLabel = t.action;
    // m_navigate may be empty, so it is checked before it is called.
    header.onAction = [this, route = t.actionRoute] {
        if (m_navigate)
            m_navigate(route);
    };
    setPageHeader(new PageHeader(t.title, t.subtitle, header, this));
    const QString icons[4] = {QStringLiteral("today"), QStringLiteral("calendar_month"),
                              QStringLiteral("account_balance_wallet"), QStringLiteral("payments")};
    const QColor colours[4] = {AppTheme::primary(), AppTheme::info(), AppTheme::warningText(),
                               AppTheme::success()};
    const QColor tints[4] = {AppTheme::primarySoft(), AppTheme::primarySoft(), AppTheme::warningSoft(),
                             AppTheme::successSoft()};
    // The tiles start at zero and get real values only in redraw.
    for (int i = 0; i < 4; ++i)
        m_tiles.push_back(makeTile(t.tiles[i], rupees(0), icons[i], colours[i], tints[i]));
    setTiles(m_tiles);

    m_search = new SearchField(
        t.search, [this](const QString &text) { m_list->setSearch(text); }, this, 200);
    toolbar()->addWidget(m_search, 1);
    // Clears any maximum width so the field can grow into the stretch factor of 1 given when it
    // was added.
    m_search->setMaximumWidth(QWIDGETSIZE_MAX);
    auto *reload = addRefreshButton(QStringLiteral("Reload Data"));
    connect(reload, &QToolButton::clicked, m_list, &BillList::load);

    setTable(m_table);
    auto *empty = new EmptyStateCard(t.emptyIcon, t.emptyTitle, t.emptyText, this);
    empty->addAction(t.emptyAction, [this, route = t.actionRoute] {
        if (m_navigate)
            m_navigate(route);
    });
    setEmptyState(empty);
    // Any label other than the print label is taken as the payment action.
    connect(m_table->table(), &ListTable::actionTriggered, this, [this](int row, const QString &action) {
        if (action == textsFor(m_list->isSale()).printAction)
            printBill(row);
        else
            recordPayment(row);
    });
    connect(m_list, &ChangeNotifier::changed, this, &BillListScreen::redraw);
    // The loading body stays until the controller's first change signal reaches redraw.
    showBody(Body::Loading);
}

BillListScreen::~BillListScreen() = default;

void BillListScreen::showEvent(QShowEvent *event)
{
    ListPage::showEvent(event);
    // Showing the screen again does not reload it; later loads come only from the reload button or
    // an accepted payment.
    if (m_loaded)
        return;
    m_loaded = true;
    m_list->load();
}

void BillListScreen::redraw()
{
    const BillList &l = *m_list;
    // While the list is loading, the tiles and the model keep their previous values.
    if (l.isLoading()) {
        showBody(Body::Loading);
        return;
    }
    const auto grouped = [](double v) { return QStringLiteral("\u20B9") + formatIndianGrouped(v, 2); };
    m_tiles[0]->setValue(grouped(l.dayTotal()));
    m_tiles[1]->setValue(grouped(l.monthTotal()));
    m_tiles[2]->setValue(grouped(l.openBalances()));
    m_tiles[3]->setValue(grouped(l.allTotals()));
    // The model is rebuilt even when the load failed, before the error body replaces it.
    m_model->reload();
    if (!l.error().isEmpty()) {
        showBody(Body::Error, l.error());
        return;
    }
    // The empty state appears only when there is no error and no rows.
    showBody(l.rowCount() > 0 ? Body::Table : Body::Empty);
}

void BillListScreen::printBill(int row)
{
    // row is the displayed row, so it is mapped through the model before the bill is read. The
    // bill is copied, not referenced.
    const BillListRow r = m_list->row(m_model->sourceRow(row));
    TransactionSummary summary;
    summary.id = r.id;
    summary.type = m_list->type();
    summary.invoiceNumber = r.invoiceNumber;
    // If the date does not parse, summary.date keeps its default value.
    if (const auto day = date_text::dayOf(r.date))
        summary.date = QDateTime(*day, QTime(0, 0));
    // A missing party is filled with summaryParty, which is a shorter label than the one the table
    // shows.
    summary.party = r.partyName.value_or(textsFor(m_list->isSale()).summaryParty);
    summary.totalAmount = r.totalAmount;
    summary.paidAmount = r.paidAmount;
    summary.balanceAmount = r.balanceAmount;
    summary.paymentStatus = r.paymentStatus;
    summary.products = QString::number(r.itemCount) + QStringLiteral(" Items");
    // Any exception from assembling the bill becomes an error toast. If the screen has no
    // NavigationStack ancestor, nothing is pushed and nothing is reported.
    try {
        const PrintBillModel bill = PrintController::assembleBill(summary);
        if (NavigationStack *stack = NavigationStack::of(this))
            stack->pushScreen(new PrintPreviewPage(bill));
    } catch (const std::exception &e) {
        // The bill went away since the list was read.
        Toast::show(this,
                    QStringLiteral("Unable to load transaction details: ") + QString::fromUtf8(e.what()),
                    Toast::Kind::Error);
    }
}

void BillListScreen::recordPayment(int row)
{
    const BillListRow r = m_list->row(m_model->sourceRow(row));
    // The dialog gets the bill's type, id, total and amount already paid. Accepting it reloads the
    // whole list, so balances, tiles and the payment action all update.
    auto *dialog = new AddPaymentDialog(this, {m_list->type(), r.id, r.totalAmount, r.paidAmount});
    connect(dialog, &OverlayDialog::accepted, m_list, &BillList::load);
    dialog->open();
}
