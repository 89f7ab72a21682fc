#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

struct BusinessMetricsSnapshot
{
    double netSales = 0.0;
    double stockValue = 0.0;
    double grossProfit = 0.0;
    double grossMarginPercentage = 0.0;
    double receivables = 0.0;
    std::int64_t lowStockCount = 0;
};

struct BusinessPulse
{
    double todaySales = 0.0;
    double todayPurchases = 0.0;
    double todayProfit = 0.0;
    std::int64_t lowStockCount = 0;
    std::int64_t overduePaymentCount = 0;
    double overduePaymentAmount = 0.0;
    QDateTime timestamp;
};

// The headline figures of the month and of today, for the copilot. Store errors pass to the caller.
class BusinessMetricsService final
{
public:
    static BusinessMetricsService &instance();

    // Always the current month to date, whatever the label.
    BusinessMetricsSnapshot getMetrics(const QString &periodLabel = QStringLiteral("This Month"));
    BusinessPulse getTodayBusinessPulse();

private:
    BusinessMetricsService() = default;
};
