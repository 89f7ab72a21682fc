/*
 * Shows the payments ledger as a filterable table with four summary tiles. PaymentsLedgerModel
 * turns each PaymentsLedger row into display cells, column by column. PaymentsScreen wires the
 * search field, channel combo and refresh button to the ledger, loads it the first time it is
 * shown, and calls redraw whenever the ledger signals changed. redraw refreshes the tiles and
 * model, then picks the loading, error, table or empty body.
 */
#include "views/payments/payments_screen.h"

#include "components/app_theme.h"
#include "components/data_table_wrapper.h"
#include "components/empty_state_card.h"
#include "components/material_icon.h"
#include "components/page_header.h"
#include "components/search_field.h"
#include "components/stat_card.h"
#include "controllers/payments_ledger.h"
#include "format/date_text.h"
#include "format/money.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>

#include <cmath>

namespace {

// These values are the column indexes that cell() switches on, so their order must match the order
// in ledgerColumns.
enum Column
{
    DateColumn,
    PartyColumn,
    InvoiceColumn,
    AmountColumn,
    MethodColumn,
    ReferenceColumn,
    StatusColumn,
};

QString currency(double value)
{
    // The sign goes before the currency symbol: -1500 becomes "-", then the symbol, then 1500
    // grouped with two decimals.
    const QString grouped = QStringLiteral("\u20B9") + formatIndianGrouped(std::abs(value), 2);
    return value < 0 ? QLatin1Char('-') + grouped : grouped;
}

std::vector<TableColumn> ledgerColumns()
{
    return {
        {QStringLiteral("Payment Date"), CellStyle::Plain, 110},
        {QStringLiteral("Party / Account"), CellStyle::Avatar, 200, true},
        {QStringLiteral("Invoice Reference"), CellStyle::Strong, 175},
        {QStringLiteral("Amount Settled"), CellStyle::Strong, 135, false, Qt::AlignRight},
        {QStringLiteral("Channel Method"), CellStyle::Tag, 125},
        {QStringLiteral("Transaction Ref"), CellStyle::Muted, 120},
        {QStringLiteral("Status"), CellStyle::Pill, 96},
    };
}

} // namespace

PaymentsLedgerModel::PaymentsLedgerModel(PaymentsLedger &ledger, QObject *parent)
    : ListTableModel(ledgerColumns(), parent)
    , m_ledger(ledger)
{}

int PaymentsLedgerModel::sourceCount() const
{
    return m_ledger.rowCount();
}

TableCell PaymentsLedgerModel::cell(int sourceRow, int column) const
{
    const PaymentLedgerRow &r = m_ledger.row(sourceRow);
    // The direction picks the party colour and the amount colour, and it decides the amount sign.
    const bool in = r.isInflow();
    TableCell c;
    switch (column) {
    case DateColumn:
        // A date that dayOf cannot read falls back to its text before the first 'T'; with no 'T',
        // the whole string is shown.
        if (const auto day = date_text::dayOf(r.paymentDate))
            c.text = date_text::dayMonthYear(*day);
        else
            c.text = r.paymentDate.section(QLatin1Char('T'), 0, 0);
        break;
    case PartyColumn: {
        // The circle shows "P" for a party without a name.
        const QString name = r.partyName.value_or(QStringLiteral("Direct"));
        // An absent name shows "Direct". The "P" appears only for a present name that is empty or
        // all whitespace.
        c.text = name.trimmed().isEmpty() ? QStringLiteral("P") : name;
        c.color = in ? AppTheme::primary() : AppTheme::warningText();
        break;
    }
    case InvoiceColumn:
        c.text = r.invoiceRef.value_or(QStringLiteral("\u2014"));
        break;
    case AmountColumn:
        c.text = PaymentsScreen::settledText(in, r.amount);
        c.color = in ? AppTheme::success() : AppTheme::warningText();
        break;
    case MethodColumn:
        // An empty method is shown as "Cash" and an empty reference as a placeholder.
        c.text = r.paymentMethod.isEmpty() ? QStringLiteral("Cash") : r.paymentMethod;
        break;
    case ReferenceColumn:
        c.text = r.referenceNumber.isEmpty() ? QStringLiteral("\u2014") : r.referenceNumber;
        break;
    case StatusColumn:
        // Every row shows SETTLED in the success colour; the row's own data is not consulted.
        c.text = QStringLiteral("SETTLED");
        c.color = AppTheme::success();
        break;
    default:
        break;
    }
    return c;
}

QString PaymentsScreen::settledText(bool inflow, double amount)
{
    // The sign is "+" for an inflow with a non-negative amount or an outflow with a negative one.
    // Examples: inflow 200 gives "+", inflow -200 gives "-", outflow -50 gives "+" and outflow 50
    // gives "-". Zero counts as non-negative, and only the absolute value is printed.
    const bool plus = inflow == !(amount < 0);
    return QLatin1Char(plus ? '+' : '-') + currency(std::abs(amount));
}

PaymentsScreen::PaymentsScreen(QWidget *parent)
    : ListPage(QStringLiteral("Payments & Ledger Tracking"), {}, parent)
    , m_ledger(new PaymentsLedger(this))
    , m_model(new PaymentsLedgerModel(*m_ledger))
    , m_table(new DataTableWrapper(m_model))
    , m_search(nullptr)
    , m_channel(new QComboBox(this))
{
    setObjectName(QStringLiteral("PaymentsScreen"));
    setPageHeader(
        new PageHeader(QStringLiteral("Payment Transactions"),
                       QStringLiteral("Audit disbursements, collections, receipts, and multi-channel "
                                      "settlements"),
                       {}, this));
    // Tiles are appended in call order, and redraw addresses them by that order: today's inflow,
    // month inflow, today's outflow, month outflow.
    const auto tile = [this](const QString &title, const QString &icon, QColor color, QColor tint) {
        m_tiles.push_back(makeTile(title, currency(0), icon, color, tint));
    };
    tile(QStringLiteral("Today's Inflow"), QStringLiteral("south_west"), AppTheme::success(),
         AppTheme::successSoft());
    tile(QStringLiteral("This Month Inflow"), QStringLiteral("account_balance_wallet"), AppTheme::success(),
         AppTheme::successSoft());
    tile(QStringLiteral("Today's Outflow"), QStringLiteral("north_east"), AppTheme::warningText(),
         AppTheme::warningSoft());
    tile(QStringLiteral("This Month Outflow"), QStringLiteral("payments"), AppTheme::warningText(),
         AppTheme::warningSoft());
    setTiles(m_tiles);

    // Search text is forwarded to the ledger, which does the filtering.
    m_search = new SearchField(
        QStringLiteral("Search payments by party, invoice #, or reference ID..."),
        [this](const QString &text) { m_ledger->setSearch(text); }, this, 200);
    toolbar()->addWidget(m_search, 1);
    m_search->setMaximumWidth(QWIDGETSIZE_MAX);
    m_channel->setObjectName(QStringLiteral("channelFilter"));
    m_channel->addItems(PaymentsLedger::channels());
    m_channel->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_channel->setFixedWidth(190);
    // The combo's text is passed to the ledger as the channel filter. Its items come from the
    // ledger's own channel list.
    connect(m_channel, &QComboBox::currentTextChanged, m_ledger, &PaymentsLedger::setChannel);
    toolbar()->addWidget(m_channel);
    auto *refresh = addRefreshButton();
    connect(refresh, &QToolButton::clicked, m_ledger, &PaymentsLedger::load);

    setTable(m_table);
    setEmptyState(new EmptyStateCard(
        QStringLiteral("receipt_long"), QStringLiteral("No payment records found"),
        QStringLiteral("Recorded customer receipts and supplier payments will automatically display here."),
        this));
    connect(m_ledger, &ChangeNotifier::changed, this, &PaymentsScreen::redraw);
    // The screen shows the loading body until the first redraw runs.
    showBody(Body::Loading);
}

PaymentsScreen::~PaymentsScreen() = default;

void PaymentsScreen::showEvent(QShowEvent *event)
{
    ListPage::showEvent(event);
    // The ledger loads only on the first show; later shows keep the data, and the refresh button
    // reloads it.
    if (m_loaded)
        return;
    m_loaded = true;
    m_ledger->load();
}

void PaymentsScreen::redraw()
{
    const PaymentsLedger &l = *m_ledger;
    if (l.isLoading()) {
        showBody(Body::Loading);
        return;
    }
    m_tiles[0]->setValue(currency(l.todayInflow()));
    m_tiles[1]->setValue(currency(l.monthInflow()));
    m_tiles[2]->setValue(currency(l.todayOutflow()));
    m_tiles[3]->setValue(currency(l.monthOutflow()));
    // The tiles and model are refreshed even when the load ended in an error.
    m_model->reload();
    // An error replaces the table only when nothing has loaded yet or no rows are available. After
    // a failed refresh that still has rows, the table stays visible.
    if (!l.error().isEmpty() && (!l.hasLoaded() || l.rowCount() == 0)) {
        showBody(Body::Error, l.error());
        return;
    }
    showBody(l.rowCount() > 0 ? Body::Table : Body::Empty);
}
