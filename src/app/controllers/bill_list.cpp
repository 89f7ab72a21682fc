/*
 * Keeps the counts and totals of the sales or purchases list and fetches rows lazily. load reads
 * today's and this month's totals plus the count for the current search. setSearch only recounts.
 * Both clear the row windows, so row() fetches again through RowWindows from the new state. Each
 * failure text is kept in m_error and written to the debug log.
 */
#include "controllers/bill_list.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "database/database_helper.h"

BillList::BillList(QString type, QObject *parent)
    : ChangeNotifier(parent)
    , m_type(std::move(type))
{}

QString BillList::failure(const std::exception &e) const
{
    return (isSale() ? QStringLiteral("Failed to load sales: ")
                     : QStringLiteral("Failed to load purchases: ")) +
           QString::fromUtf8(e.what());
}

void BillList::load()
{
    m_loading = true;
    notifyListeners();
    try {
        const QDate today = nowLocal().date();
        DatabaseHelper &db = DatabaseHelper::instance();
        // Today is passed twice: as a full "yyyy-MM-dd" date for the day's total and as a
        // "yyyy-MM" month for the month's total.
        const DatabaseHelper::BillListTotals totals = db.getBillListTotals(
            m_type, today.toString(QStringLiteral("yyyy-MM-dd")), today.toString(QStringLiteral("yyyy-MM")));
        m_count = static_cast<int>(db.countBillList(m_type, m_search));
        m_day = totals.day;
        m_month = totals.month;
        m_balances = totals.balances;
        m_totals = totals.totals;
        // Bills may have changed since the last load, so cached windows are dropped and rows are
        // read again on demand.
        m_windows.clear();
        m_error.clear();
        m_loaded = true;
    } catch (const std::exception &e) {
        m_error = failure(e);
        debugLog(m_error);
    }
    m_loading = false;
    notifyListeners();
}

void BillList::setSearch(const QString &text)
{
    const QString search = text.trimmed().toLower();
    // "  INV-12 " and "inv-12" normalise to the same search, so retyping with other case or spaces
    // costs no query.
    if (search == m_search)
        return;
    m_search = search;
    try {
        m_count = static_cast<int>(DatabaseHelper::instance().countBillList(m_type, m_search));
        m_error.clear();
    } catch (const std::exception &e) {
        m_count = 0;
        m_error = failure(e);
        debugLog(m_error);
    }
    // Windows are cleared even after a failed count, which is now 0, so row() is not asked for
    // stale rows.
    m_windows.clear();
    notifyListeners();
}

const BillListRow &BillList::row(int index)
{
    try {
        // RowWindows calls back with an offset, a limit and whether to read from the oldest end;
        // m_count is passed along with them.
        return m_windows.at(index, m_count, [this](std::int64_t offset, std::int64_t limit, bool fromOldest) {
            return DatabaseHelper::instance().getBillListWindow(m_type, m_search, offset, limit, fromOldest,
                                                                m_count);
        });
    } catch (const std::exception &e) {
        m_error = failure(e);
        debugLog(m_error);
        // On failure a default-constructed row is returned, so callers always get a valid
        // reference.
        return m_missing;
    }
}
