/*
 * Drives the payments table. load reads today's and this month's money in and out together with
 * the filtered row count; setChannel and setSearch store a filter and recount; row reads rows on
 * demand through a cache of windows. Each change of filter or count clears the cached windows, so
 * rows are read again under the current filter. Failures leave a message in error() and also go to
 * the debug log.
 */
#include "controllers/payments_ledger.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "database/database_helper.h"

namespace {

DatabaseHelper::PaymentLedgerFilter filterOf(const QString &channel, const QString &search)
{
    DatabaseHelper::PaymentLedgerFilter filter;
    // "All Channels" leaves the methods unset; any other channel becomes a single-method filter.
    if (channel == QLatin1String("UPI / Online"))
        filter.methods = {channel, QStringLiteral("UPI")};
    else if (channel != QLatin1String("All Channels"))
        filter.methods = {channel};
    // The search is trimmed and lower-cased, so text made only of spaces becomes empty.
    filter.search = search.trimmed().toLower();
    return filter;
}

} // namespace

PaymentsLedger::PaymentsLedger(QObject *parent)
    : ChangeNotifier(parent)
    , m_channel(QStringLiteral("All Channels"))
{}

QStringList PaymentsLedger::channels()
{
    return {QStringLiteral("All Channels"), QStringLiteral("Cash"),   QStringLiteral("Bank Transfer"),
            QStringLiteral("UPI / Online"), QStringLiteral("Cheque"), QStringLiteral("Credit Card")};
}

void PaymentsLedger::load()
{
    m_loading = true;
    notifyListeners();
    try {
        const QDate today = nowLocal().date();
        const DatabaseHelper::PaymentFlows flows = DatabaseHelper::instance().getPaymentFlows(
            today.toString(QStringLiteral("yyyy-MM-dd")), today.toString(QStringLiteral("yyyy-MM")));
        // Both reads finish before any field is assigned, so a failure leaves every sum and the
        // count as they were.
        const std::int64_t count =
            DatabaseHelper::instance().countPaymentLedger(filterOf(m_channel, m_search));
        m_todayIn = flows.dayIn;
        m_monthIn = flows.monthIn;
        m_todayOut = flows.dayOut;
        m_monthOut = flows.monthOut;
        m_count = static_cast<int>(count);
        // After a successful load the cached windows may hold outdated rows, so they are dropped.
        m_windows.clear();
        m_error.clear();
        m_loaded = true;
    } catch (const std::exception &e) {
        m_error = QStringLiteral("Error loading payments: ") + QString::fromUtf8(e.what());
        debugLog(m_error);
    }
    m_loading = false;
    notifyListeners();
}

void PaymentsLedger::setChannel(const QString &channel)
{
    // An unchanged value returns at once, with no query and no notification.
    if (channel == m_channel)
        return;
    m_channel = channel;
    recount();
}

void PaymentsLedger::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    recount();
}

void PaymentsLedger::recount()
{
    try {
        m_count =
            static_cast<int>(DatabaseHelper::instance().countPaymentLedger(filterOf(m_channel, m_search)));
        m_error.clear();
    } catch (const std::exception &e) {
        // After a failed count the table shows no rows.
        m_count = 0;
        m_error = QStringLiteral("Error loading payments: ") + QString::fromUtf8(e.what());
        debugLog(m_error);
    }
    m_windows.clear();
    notifyListeners();
}

const PaymentLedgerRow &PaymentsLedger::row(int index)
{
    try {
        // The cache is given the index, the current count and a reader for one window, which it
        // calls only for a window it does not hold.
        return m_windows.at(index, m_count, [this](std::int64_t offset, std::int64_t limit, bool fromOldest) {
            return DatabaseHelper::instance().getPaymentLedgerWindow(filterOf(m_channel, m_search), offset,
                                                                     limit, fromOldest, m_count);
        });
    } catch (const std::exception &e) {
        m_error = QStringLiteral("Error loading payments: ") + QString::fromUtf8(e.what());
        debugLog(m_error);
        // A member default row is returned so that the reference stays valid after the call.
        return m_missing;
    }
}
