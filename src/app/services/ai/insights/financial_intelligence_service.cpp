/*
 * Builds the month's financial snapshot: getFinancialIntelligence reads month-to-date sales,
 * profit and purchases through the dashboard queries, last month's margin and the six-month trend
 * from the per-month totals, and balances and cash through insight_queries. It then passes six of
 * those figures to insightsFor to get the advisory sentences. Every period comes from the local
 * clock through insight_period. The open current month is read by date bounds, while closed months
 * are read by their "yyyy-MM" key.
 */
#include "services/ai/insights/financial_intelligence_service.h"

#include "core/clock.h"
#include "database/database_helper.h"
#include "format/date_text.h"
#include "services/ai/insights/insight_period.h"

using namespace insight_period;

FinancialIntelligenceService &FinancialIntelligenceService::instance()
{
    // Function-local static, so it is built on the first call and that first construction is
    // thread-safe under C++11.
    static FinancialIntelligenceService service;
    return service;
}

QStringList FinancialIntelligenceService::insightsFor(double mg, double pmg, double ns, double rc, double py,
                                                      double nc)
{
    QStringList insights;
    // A previous margin of 0 (for example, no sales last month) adds no margin sentence at all.
    // Example: mg 18.0 and pmg 22.5 gives "contracted by 4.5% (from 22.5% to 18.0%)".
    if (pmg > 0 && mg < pmg) {
        insights << QStringLiteral("Gross margin contracted by ") + oneDecimal(pmg - mg) +
                        QStringLiteral("% this period (from ") + oneDecimal(pmg) + QStringLiteral("% to ") +
                        oneDecimal(mg) +
                        QStringLiteral("%). Review recent supplier price increments or customer discount "
                                       "schemes.");
    } else if (pmg > 0) {
        insights << QStringLiteral("Gross margin strengthened by +") + oneDecimal(mg - pmg) +
                        QStringLiteral("% compared to previous period, reflecting stable pricing power and "
                                       "favorable FIFO inventory costs.");
    }
    // The ns > 0 guard keeps a month with no sales quiet. Example: ns 100000 and rc 45000 passes,
    // because 45000 is above 40000.
    if (ns > 0 && rc > 0.4 * ns) {
        insights << QStringLiteral("Customer receivables (\u20B9") + noDecimals(rc) +
                        QStringLiteral(") represent more than 40% of monthly sales. Implement structured "
                                       "payment follow-ups to preserve working capital.");
    }
    // Receivables and cash are each compared with payables on their own, not summed. Example: rc
    // 30000, nc 20000, py 40000 gives the pressure sentence. With rc at 50000 the healthy sentence
    // is chosen instead.
    if (rc < py && nc < py) {
        insights << QStringLiteral("Expected cash pressure: Pending vendor liabilities (\u20B9") +
                        noDecimals(py) +
                        QStringLiteral(
                            ") exceed current cash buffer. Stagger payments or accelerate customer "
                            "collections.");
    } else {
        // Exactly one liquidity sentence is always added, so the list is never empty.
        insights << QStringLiteral(
            "Healthy liquidity profile: Available liquid cash and expected collections "
            "comfortably support vendor obligations over the next 30 days.");
    }
    return insights;
}

FinancialIntelligenceData FinancialIntelligenceService::getFinancialIntelligence()
{
    DatabaseHelper &db = DatabaseHelper::instance();
    const QDate today = nowLocal().date();
    FinancialIntelligenceData data;

    const Bounds month = monthToDate(today);
    data.netSales = db.getDashboardSales(month.start, month.end);
    data.grossProfit = db.getDashboardProfit(month.start, month.end);
    data.purchases = db.getDashboardPurchases(month.start, month.end);
    // Zero sales gives a margin of 0 instead of dividing by zero.
    data.grossMarginPercentage = data.netSales > 0 ? data.grossProfit / data.netSales * 100 : 0.0;

    // Last month comes from the per-month totals keyed "yyyy-MM", so it costs two single-row
    // queries however long the history is.
    const insight_queries::MonthFigures previous = insight_queries::wholeMonthFigures(db, monthKey(today, 1));
    data.previousMarginPercentage = previous.sales > 0 ? previous.profit / previous.sales * 100 : 0.0;

    data.receivables = insight_queries::receivables(db);
    data.payables = insight_queries::payables(db);
    data.netCash = insight_queries::netCash(db);
    // Example: receivables 10000, netCash 5000, payables 8000 gives 8500 + 5000 - 8000 = 5500.
    data.cashProjection30Days = 0.85 * data.receivables + data.netCash - data.payables;

    // Past months from the month totals; the current one, still open, by its dates.
    for (int k = 5; k >= 1; --k) {
        // Labels come from each month's 1st. k runs 5 down to 1, so the oldest month is pushed
        // first.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-k);
        const insight_queries::MonthFigures m = insight_queries::wholeMonthFigures(db, monthKey(today, k));
        data.monthlyTrend.push_back({date_text::format(first, QStringLiteral("MMM")), m.sales, m.profit});
    }
    // The current month goes last and reuses the month-to-date figures, so the trend's final point
    // matches the headline numbers and the list holds six points.
    data.monthlyTrend.push_back(
        {date_text::format(today, QStringLiteral("MMM")), data.netSales, data.grossProfit});
    // Only purchase bills dated from this month's 1st count.
    data.categorySpending = insight_queries::categorySpendingSince(db, month.start);
    data.insights = insightsFor(data.grossMarginPercentage, data.previousMarginPercentage, data.netSales,
                                data.receivables, data.payables, data.netCash);
    return data;
}
