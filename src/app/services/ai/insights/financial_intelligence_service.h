#pragma once

#include "services/ai/insights/insight_queries.h"

#include <QString>
#include <QStringList>

#include <vector>

struct MonthTrendPoint
{
    QString month; // short name, "Jul"
    double sales = 0.0;
    double profit = 0.0;
};

struct FinancialIntelligenceData
{
    double netSales = 0.0;
    double grossProfit = 0.0;
    double grossMarginPercentage = 0.0;
    double purchases = 0.0;
    double receivables = 0.0;
    double payables = 0.0;
    double netCash = 0.0;
    double cashProjection30Days = 0.0;
    double previousMarginPercentage = 0.0;
    std::vector<MonthTrendPoint> monthlyTrend; // six months, oldest first
    std::vector<insight_queries::CategorySpend> categorySpending;
    QStringList insights;
};

// The month's margin, receivables, payables and cash, a six-month trend and this month's purchase
// spending by category, with advisory sentences. Stateless.
class FinancialIntelligenceService final
{
public:
    static FinancialIntelligenceService &instance();

    FinancialIntelligenceData getFinancialIntelligence();

    // The sentences for the figures (MG, PMG, NS, RC, PY, NC).
    static QStringList insightsFor(double margin, double previousMargin, double netSales, double receivables,
                                   double payables, double netCash);

private:
    FinancialIntelligenceService() = default;
};
