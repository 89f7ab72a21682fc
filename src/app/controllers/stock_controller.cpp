/*
 * Holds the stock rows read from the store and the totals and levels derived from them;
 * readStockRows and shownQuantity are static, so the report controller uses the same read and the
 * same zero rule without this object.
 */
#include "controllers/stock_controller.h"

#include "core/debug_log.h"
#include "database/database_helper.h"

#include <cmath>

StockController::StockController(QObject *parent)
    : ChangeNotifier(parent)
{}

void StockController::loadStocks()
{
    m_loading = true;
    notifyListeners();
    try {
        // Read into a local first, so a failed read leaves m_rows as it was.
        std::vector<StockRow> rows = readStockRows();
        m_rows = std::move(rows);
        m_error.clear();
    } catch (const std::exception &e) {
        m_error = QStringLiteral("Failed to load stock: ") + QString::fromUtf8(e.what());
        debugLog(m_error);
    }
    m_loading = false;
    notifyListeners();
}

std::vector<StockRow> StockController::readStockRows()
{
    return DatabaseHelper::instance().getStockRows();
}

double StockController::totalQuantity() const
{
    double total = 0.0;
    for (const StockRow &r : m_rows)
        total += r.currentQuantity;
    return shownQuantity(total);
}

double StockController::stockValue() const
{
    double total = 0.0;
    for (const StockRow &r : m_rows)
        total += r.stockValue;
    return total;
}

double StockController::shownQuantity(double quantity)
{
    // Summed quantities can leave tiny remainders; anything under 1e-9 on either side of zero
    // shows as 0.
    return std::abs(quantity) < 1e-9 ? 0.0 : quantity;
}

StockController::Level StockController::levelOf(const StockRow &row)
{
    const double q = shownQuantity(row.currentQuantity);
    if (q == 0.0)
        return Level::Out;
    // Above the minimum is In; at or below it but not zero is Low, e.g. 5 with a minimum of 5 is
    // Low.
    return q > row.minimumStockLevel ? Level::In : Level::Low;
}
