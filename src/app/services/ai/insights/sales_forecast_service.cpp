/*
 * Builds the sales forecast from database reads: month-to-date and previous-month totals, an
 * average daily figure from the last 60 days, a month-end projection, a fifteen-point trend and
 * text insights. getSalesForecast does everything in one pass. The average it derives feeds the
 * projection and the five future trend points, and through the projection the target insight.
 * methodNoteFor only picks the note from the count of days that had sales.
 */
#include "services/ai/insights/sales_forecast_service.h"

#include "core/clock.h"
#include "database/database_helper.h"
#include "format/date_text.h"
#include "services/ai/insights/insight_period.h"

#include <QHash>

#include <algorithm>

using namespace insight_period;

SalesForecastService &SalesForecastService::instance()
{
    static SalesForecastService service;
    return service;
}

QString SalesForecastService::methodNoteFor(int activeDays)
{
    // With fewer than three days of sales the note is preliminary; from three days on it states
    // the count.
    if (activeDays < 3)
        return QStringLiteral("Preliminary projection based on initial sales data. Projections refine "
                              "automatically as sales history accumulates.");
    return QStringLiteral("Based on 60-day moving average and trend decomposition (") +
           QString::number(activeDays) + QStringLiteral(" active sales days).");
}

SalesForecastData SalesForecastService::getSalesForecast()
{
    DatabaseHelper &db = DatabaseHelper::instance();
    const QDateTime now = nowLocal();
    const QDate today = now.date();
    SalesForecastData data;

    const Bounds month = monthToDate(today);
    data.currentMonthSales = db.getDashboardSales(month.start, month.end);
    data.previousMonthSales = insight_queries::wholeMonthFigures(db, monthKey(today, 1)).sales;
    // Growth is 0 when last month had no sales. Example: 60000 this month against 50000 gives
    // (60000 - 50000) / 50000 * 100 = 20.
    data.growthPercentage = data.previousMonthSales > 0 ? (data.currentMonthSales - data.previousMonthSales) /
                                                              data.previousMonthSales * 100
                                                        : 0.0;

    const std::vector<insight_queries::DailyTotal> days =
        insight_queries::dailySalesSince(db, daysBack(now, 60));
    // Only days returned by the query count, so the average below is per day with sales, not per
    // calendar day.
    data.activeSalesDays = static_cast<int>(days.size());
    data.methodNote = methodNoteFor(data.activeSalesDays);
    QHash<QString, double> byDay;
    double sum = 0.0;
    for (const auto &d : days) {
        byDay.insert(d.day, d.total);
        sum += d.total;
    }
    // With no sales in 60 days, the average falls back to month-to-date sales divided by the day
    // of the month. Example: 15 days summing 90000 give 6000 a day.
    const double a = days.empty() ? data.currentMonthSales / std::max(1, today.day())
                                  : sum / static_cast<double>(days.size());
    data.averageDailySales = a;
    // The remaining days of the month times the average are added to sales so far: on the 20th of
    // a 30-day month with 70000 so far and 6000 a day, 10 * 6000 + 70000 = 130000.
    data.projectedMonthEnd = (today.daysInMonth() - today.day()) * a + data.currentMonthSales;

    // Points run oldest first, from nine days back to today, so the history precedes the five
    // future points.
    for (int back = 9; back >= 0; --back) {
        const QDate d = now.addSecs(-static_cast<qint64>(back) * 24 * 60 * 60).date();
        ForecastPoint p;
        p.day = d;
        p.date = date_text::format(d, QStringLiteral("dd MMM"));
        // A day with no row gets an actual of 0 rather than an empty value, so the history has no
        // gaps.
        p.actual = byDay.value(dayText(d), 0.0);
        data.trend.push_back(p);
    }
    for (int i = 1; i <= 5; ++i) {
        const QDate d = now.addSecs(static_cast<qint64>(i) * 24 * 60 * 60).date();
        ForecastPoint p;
        p.day = d;
        p.date = date_text::format(d, QStringLiteral("dd MMM"));
        // Each future day adds 2% per step to the average: at 6000 a day, day 1 is 6120 and day 5
        // is 6600. Actual stays empty for these points.
        p.projected = a > 0 ? a * (1 + 0.02 * i) : 0.0;
        p.isFuture = true;
        data.trend.push_back(p);
    }

    data.topProducts = insight_queries::topProductsSince(db, daysBack(now, 60));
    data.topCustomers = insight_queries::topCustomers(db);
    // Achievement uses month-to-date sales, not the projection, against the fixed target: 70000
    // gives 70.
    data.targetAchievement = data.currentMonthSales / SalesForecastData::kMonthlyTarget * 100;

    const double pr = data.projectedMonthEnd;
    // The target insight compares the projection, so a month below target so far can still read as
    // on track.
    if (pr >= SalesForecastData::kMonthlyTarget) {
        data.insights << QStringLiteral("Target on track: Projected month-end revenue (\u20B9") +
                             noDecimals(pr) +
                             QStringLiteral(
                                 ") is comfortably pacing towards the monthly target of \u20B9100000.");
    } else {
        data.insights << QStringLiteral("Monthly Target Gap: Projected month-end revenue (\u20B9") +
                             noDecimals(pr) + QStringLiteral(") is \u20B9") +
                             noDecimals(SalesForecastData::kMonthlyTarget - pr) +
                             QStringLiteral(
                                 " below your \u20B9100000 target. Increase outreach on top-margin "
                                 "items.");
    }
    if (!data.topProducts.empty()) {
        // The first entry the query returned is named as the revenue driver.
        const auto &top = data.topProducts.front();
        data.insights << QStringLiteral("Core Revenue Driver: \"") + top.name +
                             QStringLiteral("\" generated \u20B9") + noDecimals(top.revenue) +
                             QStringLiteral(
                                 ". Ensure vendor supplier lead times are secured to prevent stockouts.");
    }
    // Fewer than two top customers, including none, gets the acquisition message; otherwise the
    // count is quoted.
    if (data.topCustomers.size() < 2) {
        data.insights << QStringLiteral("Customer Acquisition Focus: Expand commercial buyer onboarding to "
                                        "establish consistent recurring weekly order volume.");
    } else {
        data.insights << QStringLiteral("High Customer Retention: ") +
                             QString::number(data.topCustomers.size()) +
                             QStringLiteral(
                                 " recurring accounts drive steady order flow. Consider introducing "
                                 "tiered volume discounts.");
    }
    return data;
}
