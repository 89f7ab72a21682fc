/*
 * Loads the dashboard's totals for a chosen period and derives from them the change texts, insight
 * lines, a profit share and allocation widths. periodBounds turns a period name and the current
 * time into text bounds for the period and for the one it is compared with. loadDashboard passes
 * those bounds to the store's dashboard queries, fills the figures and row lists, then rebuilds
 * the insights from the figures. Listeners are notified twice: once before the reads with loading
 * set, and once after with it cleared, whether or not a read failed.
 */
#include "controllers/dashboard_controller.h"

#include "core/debug_log.h"
#include "database/database_helper.h"
#include "format/date_time_text.h"
#include "format/money.h"

#include <algorithm>
#include <cmath>

namespace {

// These texts are both the drop-down entries and the keys periodBounds compares against, so
// renaming one also changes which bounds that name gets.
const QString kToday = QStringLiteral("Today");
const QString kThisWeek = QStringLiteral("This Week");
const QString kThisMonth = QStringLiteral("This Month");
const QString kLastMonth = QStringLiteral("Last Month");

QString dayText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The end carries the day's last second, so a stored value starting with that day compares as text
// at or below the end and the whole day is included.
QString endText(const QDate &date)
{
    return dayText(date) + QStringLiteral("T23:59:59");
}

// The currency sign followed by the value with Indian digit grouping and two decimals.
QString amount(double value)
{
    return QStringLiteral("\u20B9") + formatIndianGrouped(value, 2);
}

} // namespace

const QStringList &DashboardController::periods()
{
    // A function-local static, built once on the first call, so the returned reference stays valid
    // for the whole run.
    static const QStringList list = {kToday, kThisWeek, kThisMonth, kLastMonth};
    return list;
}

// Worked example for a Wednesday the 15th. Today gives the 15th against the 14th. This Week gives
// Monday the 13th up to the 15th, against the 6th to the 12th. This Month gives the 1st to the
// 15th, against the whole previous month. Last Month gives the whole previous month, against the
// month before it.
DashboardController::PeriodBounds DashboardController::periodBounds(const QString &period,
                                                                    const QDateTime &now)
{
    const QDate today = now.date();
    const QDate thisMonth(today.year(), today.month(), 1);
    const QDate lastMonth = thisMonth.addMonths(-1);
    if (period == kToday) {
        // The comparison day is the date of `now` minus 24 hours, not the date minus one day.
        const QDate yesterday = now.addSecs(-24 * 60 * 60).date();
        return {dayText(today), endText(today), dayText(yesterday), endText(yesterday)};
    }
    if (period == kThisWeek) {
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so on a Sunday this steps back six
        // days. The comparison is the whole previous Monday to Sunday, while the current week only
        // runs to today.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return {dayText(monday), endText(today), dayText(monday.addDays(-7)), endText(monday.addDays(-1))};
    }
    if (period == kLastMonth) {
        const QDate monthBefore = lastMonth.addMonths(-1);
        // The current period ends on the day before this month's 1st, which is the last day of the
        // previous month whatever its length.
        return {dayText(lastMonth), endText(thisMonth.addDays(-1)), dayText(monthBefore),
                endText(lastMonth.addDays(-1))};
    }
    // Covers "This Month" and any name not matched above: the month so far, against the whole
    // previous month.
    return {dayText(thisMonth), endText(today), dayText(lastMonth), endText(thisMonth.addDays(-1))};
}

double DashboardController::growth(double current, double previous)
{
    // A previous value of zero, below zero or NaN gives 0. Example: current 150 and previous 120
    // give 30 / 120 * 100 = 25.
    return previous > 0 ? (current - previous) / previous * 100 : 0.0;
}

QString DashboardController::changeText(double current, double previous)
{
    // Written as a negation so that a NaN previous value also takes this branch.
    if (!(previous > 0))
        return QStringLiteral("Active");
    const double change = growth(current, previous);
    // Only zero and positive changes get an explicit plus; a negative change keeps the sign of its
    // own formatted number.
    return (change >= 0 ? QStringLiteral("+") : QString()) + formatFixed(change, 0) +
           QStringLiteral("% vs last period");
}

QStringList DashboardController::Figures::insightLines(const QString &period) const
{
    QStringList lines;

    // The trend is given only when there is a previous figure. Example: sales 90 against 120 gives
    // -25, which is reported as "25% lower".
    if (previousSales > 0) {
        const double change = growth(sales, previousSales);
        if (change >= 0)
            lines << QStringLiteral("Sales volume increased by %1% compared to previous period.")
                         .arg(formatFixed(change, 0));
        else
            lines << QStringLiteral("Sales volume is %1% lower than previous period.")
                         .arg(formatFixed(std::abs(change), 0));
    } else if (sales > 0) {
        // With no previous sales, the period's total is stated instead.
        lines << QStringLiteral("Total sales revenue for %1 reached %2.").arg(period, amount(sales));
    }

    // Margin example: profit 30 on sales 200 gives 15.0%. A profit without sales gets the plain
    // profit line instead.
    if (sales > 0 && profit > 0)
        lines << QStringLiteral("Net profit margin is %1% (Profit: %2).")
                     .arg(formatFixed(profit / sales * 100, 1), amount(profit));
    else if (profit > 0)
        lines << QStringLiteral("Net profit generated for %1 stands at %2.").arg(period, amount(profit));

    // Stock value takes precedence over purchases, so at most one of these two lines appears.
    if (stockValue > 0)
        lines << QStringLiteral("Current active inventory valuation stands at %1.").arg(amount(stockValue));
    else if (purchases > 0)
        lines << QStringLiteral("Total procurement spend for %1 is %2.").arg(period, amount(purchases));

    // The ready line appears only when none of the three groups produced a line.
    if (lines.isEmpty())
        lines << QStringLiteral(
            "System is ready. Record purchases and sales to generate live transaction analytics.");
    return lines;
}

double DashboardController::Figures::earningsGoalPercentage() const
{
    // Example: profit 30 on sales 200 gives 0.15. A loss clamps to 0, and a profit above sales
    // clamps to 1.
    if (sales > 0)
        return std::clamp(profit / sales, 0.0, 1.0);
    return profit > 0 ? 1.0 : 0.0;
}

std::array<int, 3> DashboardController::Figures::allocationShares() const
{
    // The order here (purchases, stock value, sales) is the order of the returned widths.
    const double values[] = {purchases, stockValue, sales};
    const double total = values[0] + values[1] + values[2];
    // A total of zero, below zero or NaN gives equal widths.
    if (!(total > 0))
        return {1, 1, 1};
    std::array<int, 3> shares{};
    for (int i = 0; i < 3; ++i) {
        // Clamped before the conversion, so no share can overflow the integer.
        const double share = std::clamp(std::trunc(values[i] / total * 100), 1.0, 100.0);
        // A NaN value passes through std::clamp unchanged, so it is mapped to 1 here.
        shares[i] = std::isnan(share) ? 1 : static_cast<int>(share);
    }
    return shares;
}

DashboardController::DashboardController(QObject *parent)
    : ChangeNotifier(parent)
{}

void DashboardController::loadDashboard(const std::optional<QString> &period)
{
    // With no argument, the stored period is kept.
    if (period)
        m_period = *period;
    m_loading = true;
    notifyListeners();

    try {
        // All reads use bounds computed once from the local time, so every figure covers the same
        // period.
        const PeriodBounds bounds = periodBounds(m_period, nowLocal());
        DatabaseHelper &db = DatabaseHelper::instance();
        // The fields are assigned one by one. A throw leaves the fields after it holding the
        // previous load's values.
        m_figures.purchases = db.getDashboardPurchases(bounds.start, bounds.end);
        m_figures.sales = db.getDashboardSales(bounds.start, bounds.end);
        // The stock value is read without bounds and has no previous counterpart.
        m_figures.stockValue = db.getDashboardStockValue();
        m_figures.profit = db.getDashboardProfit(bounds.start, bounds.end);
        // The comparison period is read only for sales, purchases and profit.
        m_figures.previousSales = db.getDashboardSales(bounds.previousStart, bounds.previousEnd);
        m_figures.previousPurchases = db.getDashboardPurchases(bounds.previousStart, bounds.previousEnd);
        m_figures.previousProfit = db.getDashboardProfit(bounds.previousStart, bounds.previousEnd);
        m_chartRows = db.getDashboardChartData(bounds.start, bounds.end);
        m_recentTransactions = db.getDashboardRecentTransactions();
        m_lowStockCount = db.getLowStockCount();
        m_overdueSalesCount = db.getDashboardOverdueSalesCount();
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("Dashboard load error: ") + QString::fromUtf8(e.what()));
    }

    // The insights are rebuilt even after a failed read, from whatever figures are then stored.
    _generateAiInsights();
    m_loading = false;
    notifyListeners();
}

void DashboardController::_generateAiInsights()
{
    m_insights = m_figures.insightLines(m_period);
}

int DashboardController::recentTransactionCount(const QString &type) const
{
    return static_cast<int>(
        std::count_if(m_recentTransactions.begin(), m_recentTransactions.end(), [&](const Row &row) {
            // Rows whose "type" is missing or does not hold a string are not counted; get_if
            // returns null for any other alternative.
            const Value value = row.value(u"type");
            const auto *text = std::get_if<QString>(&value);
            return text && *text == type;
        }));
}
