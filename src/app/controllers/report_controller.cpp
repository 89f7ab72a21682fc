/*
 * Caches each report's count and sums per kind in m_sums, filled only when that report is selected
 * and left until a load or a new search drops them; switching back to a report already counted
 * costs no query. Bill, line and edit rows are then read by index through RowWindows that fetch
 * pages from the store. The stock rows are read whole, once per load, and filtered in memory.
 * Listeners are told before and after a load and after every recount, and each failure becomes one
 * failed() message.
 */
#include "controllers/report_controller.h"

#include "controllers/stock_controller.h"
#include "core/debug_log.h"
#include "database/database_helper.h"

QString ReportController::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Sales:
        return QStringLiteral("Sales");
    case Kind::Purchase:
        return QStringLiteral("Purchase");
    case Kind::Stock:
        return QStringLiteral("Stock");
    case Kind::Profit:
        return QStringLiteral("Profit");
    case Kind::EditLog:
        break;
    }
    // EditLog breaks out of the switch to reach this return, as does any value the switch does not
    // list.
    return QStringLiteral("Edit Log");
}

ReportController::ReportController(QObject *parent)
    : ChangeNotifier(parent)
{}

void ReportController::fail(const std::exception &e)
{
    const QString message = QStringLiteral("Failed to load report data: ") + QString::fromUtf8(e.what());
    debugLog(message);
    emit failed(message);
}

void ReportController::load()
{
    m_loading = true;
    notifyListeners();
    // Saved so that a throw from countSelected can restore what the last load found.
    const auto sums = m_sums;
    const bool stockFresh = m_stockFresh;
    try {
        m_sums = {};
        m_stockFresh = false; // read again when the stock report is shown
        // Only the selected report is counted here; the others stay unset until setKind selects
        // them. If this throws, the windows below are not cleared and m_loaded keeps its value.
        countSelected();
        m_sales.clear();
        m_purchases.clear();
        m_lines.clear();
        m_edits.clear();
        m_loaded = true;
    } catch (const std::exception &e) {
        m_sums = sums;
        m_stockFresh = stockFresh;
        fail(e);
    }
    m_loading = false;
    notifyListeners();
}

void ReportController::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    recount();
}

void ReportController::setSearch(const QString &text)
{
    const QString search = text.trimmed().toLower();
    if (search == m_search)
        return;
    m_search = search;
    // Every report's sums and windows belong to the old search, so all are dropped, not only the
    // selected one's; the stock rows stay and are only filtered again.
    m_sums = {};
    m_sales.clear();
    m_purchases.clear();
    m_lines.clear();
    m_edits.clear();
    recount();
}

// After a change of report or search: counted once loaded, a failure reported; listeners told.
void ReportController::recount()
{
    // Before the first load nothing is counted, so rowCount stays 0.
    if (m_loaded) {
        try {
            countSelected();
        } catch (const std::exception &e) {
            fail(e);
        }
    }
    notifyListeners();
}

// Counts and sums the selected report under the search, unless already done; throws on failure.
void ReportController::countSelected()
{
    // A reference into the array, so the assignments below fill the cache in place; a set slot
    // means this kind is already counted under the current search.
    auto &slot = m_sums[static_cast<std::size_t>(m_kind)];
    if (slot)
        return;
    DatabaseHelper &db = DatabaseHelper::instance();
    switch (m_kind) {
    case Kind::Sales:
        slot = db.getBillListSums(QStringLiteral("Sale"), m_search);
        break;
    case Kind::Purchase:
        slot = db.getBillListSums(QStringLiteral("Purchase"), m_search);
        break;
    case Kind::Profit:
        slot = db.getSoldLineSums(m_search);
        break;
    case Kind::EditLog:
        slot = ReportSums{.count = db.countEditLog(m_search)};
        break;
    case Kind::Stock:
        // The stock is read once per load (m_stockFresh); its slot is filled by filterStock, not
        // by this switch.
        try {
            if (!m_stockFresh) {
                m_stock = StockController::readStockRows();
                m_stockFresh = true;
            }
        } catch (...) {
            // On a failed read the rows read before are filtered under the current search before
            // rethrowing, so the stock report still shows them with matching sums.
            filterStock(); // the rows read before stay
            throw;
        }
        filterStock();
        break;
    }
}

void ReportController::filterStock()
{
    ReportSums s;
    m_stockShown.clear();
    for (std::size_t i = 0; i < m_stock.size(); ++i) {
        const StockRow &r = m_stock[i];
        // An empty search keeps every row; otherwise only the product name is matched, against the
        // search setSearch already lower-cased.
        if (!m_search.isEmpty() && !r.productName.toLower().contains(m_search))
            continue;
        // Indexes into m_stock, not copies; stockRow maps a shown row number through them.
        m_stockShown.push_back(static_cast<int>(i));
        ++s.count;
        s.total += r.currentQuantity;
        s.paid += r.stockValue;
    }
    // Quantity remainders under 1e-9 are shown as 0, by the same rule StockController uses.
    s.total = StockController::shownQuantity(s.total);
    m_sums[static_cast<std::size_t>(Kind::Stock)] = s;
}

int ReportController::rowCount() const
{
    const auto &slot = m_sums[static_cast<std::size_t>(m_kind)];
    return slot ? static_cast<int>(slot->count) : 0;
}

ReportSums ReportController::sums() const
{
    return m_sums[static_cast<std::size_t>(m_kind)].value_or(ReportSums{});
}

const BillListRow &ReportController::billRow(int index)
{
    // Sales and purchases keep separate windows, since each caches rows of its own bill type.
    const bool sale = m_kind == Kind::Sales;
    if (!sale && m_kind != Kind::Purchase)
        return m_missingBill;
    const QString type = sale ? QStringLiteral("Sale") : QStringLiteral("Purchase");
    return windowRow(sale ? m_sales : m_purchases, index, m_missingBill,
                     [&](std::int64_t offset, std::int64_t limit, bool fromOldest) {
                         return DatabaseHelper::instance().getBillListWindow(type, m_search, offset, limit,
                                                                             fromOldest, rowCount());
                     });
}

const SoldLineRow &ReportController::lineRow(int index)
{
    if (m_kind != Kind::Profit)
        return m_missingLine;
    return windowRow(m_lines, index, m_missingLine,
                     [&](std::int64_t offset, std::int64_t limit, bool fromOldest) {
                         return DatabaseHelper::instance().getSoldLinesWindow(m_search, offset, limit,
                                                                              fromOldest, rowCount());
                     });
}

const EditLogRow &ReportController::editRow(int index)
{
    if (m_kind != Kind::EditLog)
        return m_missingEdit;
    return windowRow(
        m_edits, index, m_missingEdit, [&](std::int64_t offset, std::int64_t limit, bool fromOldest) {
            return DatabaseHelper::instance().getEditLogWindow(m_search, offset, limit, fromOldest);
        });
}

const StockRow &ReportController::stockRow(int index) const
{
    // A negative index or one past the filtered rows gets m_missingStock.
    if (m_kind != Kind::Stock || index < 0 || static_cast<std::size_t>(index) >= m_stockShown.size())
        return m_missingStock;
    return m_stock[static_cast<std::size_t>(m_stockShown[static_cast<std::size_t>(index)])];
}
