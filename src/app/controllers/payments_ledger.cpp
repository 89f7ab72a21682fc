#include "controllers/payments_ledger.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "database/database_helper.h"

#include <cstdlib>

namespace {

constexpr std::size_t kWindowsKept = 16;

DatabaseHelper::PaymentLedgerFilter filterOf(const QString &channel, const QString &search)
{
    DatabaseHelper::PaymentLedgerFilter filter;
    if (channel == QLatin1String("UPI / Online"))
        filter.methods = {channel, QStringLiteral("UPI")};
    else if (channel != QLatin1String("All Channels"))
        filter.methods = {channel};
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
        const std::int64_t count =
            DatabaseHelper::instance().countPaymentLedger(filterOf(m_channel, m_search));
        m_todayIn = flows.dayIn;
        m_monthIn = flows.monthIn;
        m_todayOut = flows.dayOut;
        m_monthOut = flows.monthOut;
        m_count = static_cast<int>(count);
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
        m_count = 0;
        m_error = QStringLiteral("Error loading payments: ") + QString::fromUtf8(e.what());
        debugLog(m_error);
    }
    m_windows.clear();
    notifyListeners();
}

const PaymentLedgerRow &PaymentsLedger::row(int index)
{
    if (index < 0 || index >= m_count)
        return m_missing;
    const int window = index / kWindow;
    auto it = m_windows.find(window);
    if (it == m_windows.end()) {
        readWindow(window);
        it = m_windows.find(window);
        if (it == m_windows.end())
            return m_missing;
    }
    const std::size_t at = static_cast<std::size_t>(index - window * kWindow);
    return at < it->second.size() ? it->second[at] : m_missing;
}

void PaymentsLedger::readWindow(int window)
{
    // Far down the list the window is read from the oldest end: the shorter walk.
    const std::int64_t start = std::int64_t{window} * kWindow;
    const std::int64_t size = std::min<std::int64_t>(kWindow, m_count - start);
    const bool fromOldest = start > m_count / 2;
    const std::int64_t offset = fromOldest ? m_count - start - size : start;
    try {
        std::vector<PaymentLedgerRow> rows = DatabaseHelper::instance().getPaymentLedgerWindow(
            filterOf(m_channel, m_search), offset, size, fromOldest);
        if (m_windows.size() >= kWindowsKept) {
            // Let go of the window farthest from this one.
            auto farthest = m_windows.begin();
            for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
                if (std::abs(it->first - window) > std::abs(farthest->first - window))
                    farthest = it;
            }
            m_windows.erase(farthest);
        }
        m_windows.emplace(window, std::move(rows));
    } catch (const std::exception &e) {
        m_error = QStringLiteral("Error loading payments: ") + QString::fromUtf8(e.what());
        debugLog(m_error);
    }
}
