/*
 * Turns each stock row and its sold quantity for the last 30 days into a status, a days-of-cover
 * figure, a reorder suggestion and a one-line insight, then orders the results with the most
 * urgent first. getInventoryIntelligence reads the stock rows and the sold map, passes each
 * product to classify, and sorts by statusRank with name and id as tie-breaks. classify and
 * statusRank are static and use only their arguments, so they work without the database. The
 * status strings classify writes must match the ones statusRank tests, or items fall to the last
 * rank.
 */
#include "services/ai/insights/inventory_intelligence_service.h"

#include "core/clock.h"
#include "database/database_helper.h"
#include "services/ai/insights/insight_period.h"
#include "services/ai/insights/insight_queries.h"

#include <algorithm>

using namespace insight_period;

InventoryIntelligenceService &InventoryIntelligenceService::instance()
{
    // A function-local static is built on the first call, and every caller shares it.
    static InventoryIntelligenceService service;
    return service;
}

int InventoryIntelligenceService::statusRank(const QString &status)
{
    if (status == QLatin1String("Out of Stock"))
        return 1;
    if (status == QLatin1String("Critical Low"))
        return 2;
    if (status == QLatin1String("Low Stock"))
        return 3;
    if (status == QLatin1String("Slow Moving"))
        return 4;
    // Any string not listed, "Healthy" included, ranks 5, after every other status.
    return 5;
}

InventoryIntelligenceItem InventoryIntelligenceService::classify(std::int64_t productId, const QString &name,
                                                                 const QString &unit, double stock,
                                                                 double minimum, double soldIn30Days,
                                                                 double stockValue)
{
    InventoryIntelligenceItem item;
    item.productId = productId;
    item.productName = name.isEmpty() ? QStringLiteral("Product #") + QString::number(productId) : name;
    item.code = QStringLiteral("PRD-") + QString::number(productId);
    item.unit = unit.isEmpty() ? QStringLiteral("PCS") : unit.toUpper();
    item.currentStock = stock;
    item.minimumLevel = minimum;
    item.stockValue = stockValue;

    const double s = stock;
    const double m = minimum;
    const double q = soldIn30Days;
    const double v = q / 30.0;
    // Days of cover is 0 when nothing is on hand, and 999 when stock exists but nothing sold in 30
    // days. A product with no sales therefore never trips the day-based tests below. Example:
    // stock 10 and 60 sold give a velocity of 2 per day and 5 days of cover.
    const double d = s <= 0 ? 0.0 : v > 0 ? s / v : 999.0;
    // Reorder covers a week of sales plus the minimum, less the stock on hand: stock 10, minimum 8
    // and velocity 2 give 14 + 8 - 10 = 12.
    double r = std::max(0.0, v * 7 + m - s);
    // An empty product with no minimum and no sales would get 0 here. It gets its minimum instead,
    // or at least 1.
    if (s <= 0 && r == 0)
        r = std::max(m, 1.0);
    item.dailyVelocity = v;
    item.daysRemaining = d;
    item.suggestedReorder = r;

    // The tests run in order and the first match wins, so a product under half its minimum and
    // unsold is Critical Low, not Slow Moving. Example: stock 10, minimum 8 and 5 days fail the
    // first test (10 > 4, 5 > 3) and are Low Stock because 5 <= 7.
    if (s <= 0) {
        item.status = QStringLiteral("Out of Stock");
        item.insight = QStringLiteral(
            "Completely depleted. Sales for this item are currently blocked. Urgent reorder required.");
    } else if (s <= m * 0.5 || d <= 3) {
        item.status = QStringLiteral("Critical Low");
        item.insight = QStringLiteral("Stock is below 50% of reorder threshold (") + oneDecimal(m) +
                       QLatin1Char(' ') + item.unit + QStringLiteral("). Likely to run out in ~") +
                       noDecimals(d) + QStringLiteral(" days.");
    } else if (s <= m || d <= 7) {
        item.status = QStringLiteral("Low Stock");
        item.insight = QStringLiteral("Approaching reorder threshold (") + oneDecimal(m) + QLatin1Char(' ') +
                       item.unit + QStringLiteral("). Consider placing a purchase order within 3-5 days.");
    } else if (q == 0) {
        item.status = QStringLiteral("Slow Moving");
        item.insight = QStringLiteral("Zero units sold in the last 30 days. \u20B9") +
                       noDecimals(stockValue) + QStringLiteral(" capital tied up in inventory.");
    } else {
        item.status = QStringLiteral("Healthy");
        item.insight =
            QStringLiteral("Stock levels and daily sales velocity are balanced with adequate buffer "
                           "for ~") +
            noDecimals(d) + QStringLiteral(" days.");
    }
    return item;
}

std::vector<InventoryIntelligenceItem> InventoryIntelligenceService::getInventoryIntelligence()
{
    DatabaseHelper &db = DatabaseHelper::instance();
    const std::vector<StockRow> stock = db.getStockRows();
    // A product absent from this map had no sales in the window and is classified with 0 sold.
    const auto sold = insight_queries::soldQuantitiesSince(db, daysBack(nowLocal(), 30));
    std::vector<InventoryIntelligenceItem> items;
    items.reserve(stock.size());
    for (const StockRow &row : stock) {
        const auto found = sold.find(row.productId);
        items.push_back(classify(row.productId, row.productName, row.unit, row.currentQuantity,
                                 row.minimumStockLevel, found == sold.end() ? 0.0 : found->second,
                                 row.stockValue));
    }
    // Equal ranks by name, so "the first three" are always the same three.
    std::stable_sort(items.begin(), items.end(),
                     [](const InventoryIntelligenceItem &a, const InventoryIntelligenceItem &b) {
                         const int ra = statusRank(a.status);
                         const int rb = statusRank(b.status);
                         if (ra != rb)
                             return ra < rb;
                         const int byName =
                             QString::compare(a.productName, b.productName, Qt::CaseInsensitive);
                         if (byName != 0)
                             return byName < 0;
                         // Names that differ only in case are split by exact comparison and then
                         // by id, so items with different ids never compare equal.
                         const int exact = QString::compare(a.productName, b.productName, Qt::CaseSensitive);
                         if (exact != 0)
                             return exact < 0;
                         return a.productId < b.productId;
                     });
    return items;
}
