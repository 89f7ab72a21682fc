#pragma once

#include "services/ai/insights/insight_queries.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct ForecastPoint
{
    QDate day;
    QString date; // "dd MMM"
    std::optional<double> actual;
    std::optional<double> projected;
    bool isFuture = false;
};

struct SalesForecastData
{
    static constexpr double kMonthlyTarget = 100000.0;

    double currentMonthSales = 0.0;
    double previousMonthSales = 0.0;
    double growthPercentage = 0.0;
    double monthlyTarget = kMonthlyTarget;
    double targetAchievement = 0.0;
    double projectedMonthEnd = 0.0;
    double averageDailySales = 0.0;
    int activeSalesDays = 0;
    QString methodNote;
    std::vector<ForecastPoint> trend; // ten days to today, then five projected
    std::vector<insight_queries::TopProduct> topProducts;
    std::vector<insight_queries::TopCustomer> topCustomers;
    QStringList insights;
};

// Month-end projection from the average daily sales of the last 60 days, a ten-day history with a
// five-day projection, and the top products and buyers. Stateless.
class SalesForecastService final
{
public:
    static SalesForecastService &instance();

    SalesForecastData getSalesForecast();

    static QString methodNoteFor(int activeDays);

private:
    SalesForecastService() = default;
};
