/*
 * Reads the copilot's headline figures straight from DatabaseHelper on every call and keeps
 * nothing between calls: a month-to-date snapshot and a pulse for today.
 */
#include "services/ai/insights/business_metrics_service.h"

#include "core/clock.h"
#include "database/database_helper.h"
#include "services/ai/insights/insight_period.h"
#include "services/ai/insights/insight_queries.h"

using namespace insight_period;

BusinessMetricsService &BusinessMetricsService::instance()
{
    static BusinessMetricsService service;
    return service;
}

BusinessMetricsSnapshot BusinessMetricsService::getMetrics(const QString &)
{
    DatabaseHelper &db = DatabaseHelper::instance();
    const Bounds month = monthToDate(nowLocal().date());
    BusinessMetricsSnapshot m;
    m.netSales = db.getDashboardSales(month.start, month.end);
    m.stockValue = db.getDashboardStockValue();
    m.grossProfit = db.getDashboardProfit(month.start, month.end);
    // Margin is zero when sales are not positive, avoiding a division by zero; sales of 50000 with
    // profit 12000 give 24.
    m.grossMarginPercentage = m.netSales > 0 ? m.grossProfit / m.netSales * 100 : 0.0;
    m.receivables = insight_queries::receivables(db);
    // Only rows with positive quantity at or below their minimum count; rows at zero or below are
    // left out.
    for (const StockRow &row : db.getStockRows()) {
        if (row.currentQuantity > 0 && row.currentQuantity <= row.minimumStockLevel)
            ++m.lowStockCount;
    }
    return m;
}

BusinessPulse BusinessMetricsService::getTodayBusinessPulse()
{
    DatabaseHelper &db = DatabaseHelper::instance();
    // One clock reading supplies the day bounds, the overdue cut-off and the timestamp, so they
    // all refer to the same moment.
    const QDateTime now = nowLocal();
    const Bounds today = day(now.date());
    BusinessPulse p;
    p.todaySales = db.getDashboardSales(today.start, today.end);
    p.todayPurchases = db.getDashboardPurchases(today.start, today.end);
    p.todayProfit = db.getDashboardProfit(today.start, today.end);
    p.lowStockCount = db.getLowStockCount();
    // All overdue sales, by the local date (the dashboard's count uses the same cut-off).
    const insight_queries::OverdueTotals overdue =
        insight_queries::overdueSalesTotals(db, overdueCutOff(now.date()));
    p.overduePaymentCount = overdue.bills;
    p.overduePaymentAmount = overdue.amount;
    p.timestamp = now;
    return p;
}
