/*
 * Checks DashboardController at two levels. First, the static period and text helpers are tested
 * with fixed inputs: periodBounds, changeText, and Figures' insight lines, profit rate and
 * allocation shares. Then full loadDashboard runs are made against a seeded ledger under a fixed
 * clock. fillStore builds one month of trade, the month before it and old overdue sales, so every
 * figure can be traced by hand. Further tests break a table partway through a load to show which
 * figures are kept. Others count SQLite virtual-machine steps to show that a load's work stays
 * flat as settled history grows.
 */
#include "controllers/dashboard_controller.h"

#include "support/ledger_fixture.h"

#include <sqlite3.h>

namespace {

using Bounds = DashboardController::PeriodBounds;
using Figures = DashboardController::Figures;

// Defaults to 10:30, a time inside the day, so a case only gives an hour when the time of day
// matters.
QDateTime at(int year, int month, int day, int hour = 10)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 30));
}

} // namespace

TEST(DashboardPeriodTest, BoundsOfEveryPeriod)
{
    // Bounds are the period's start and end followed by the comparison period's start and end.
    // Ends are text at 23:59:59 of the last day, and starts are bare dates. Today compares with
    // yesterday. This Week runs from Monday to now and compares with the full Monday-to-Sunday
    // week before. This Month runs from the first of the month to now and compares with the whole
    // previous month. Last Month compares with the month before it. Any other period name falls
    // back to This Month.
    const struct
    {
        const char *name;
        QDateTime now;
        const char *period;
        Bounds bounds;
    } cases[] = {
        // Wednesday 18 March 2026.
        {"today",
         at(2026, 3, 18),
         "Today",
         {"2026-03-18", "2026-03-18T23:59:59", "2026-03-17", "2026-03-17T23:59:59"}},
        {"week",
         at(2026, 3, 18),
         "This Week",
         {"2026-03-16", "2026-03-18T23:59:59", "2026-03-09", "2026-03-15T23:59:59"}},
        {"month",
         at(2026, 3, 18),
         "This Month",
         {"2026-03-01", "2026-03-18T23:59:59", "2026-02-01", "2026-02-28T23:59:59"}},
        {"last month",
         at(2026, 3, 18),
         "Last Month",
         {"2026-02-01", "2026-02-28T23:59:59", "2026-01-01", "2026-01-31T23:59:59"}},
        {"other value",
         at(2026, 3, 18),
         "Quarter",
         {"2026-03-01", "2026-03-18T23:59:59", "2026-02-01", "2026-02-28T23:59:59"}},
        // A Monday starts its own week and compares with the Monday to Sunday before.
        {"monday",
         at(2026, 3, 16, 0),
         "This Week",
         {"2026-03-16", "2026-03-16T23:59:59", "2026-03-09", "2026-03-15T23:59:59"}},
        {"sunday",
         at(2026, 3, 22, 23),
         "This Week",
         {"2026-03-16", "2026-03-22T23:59:59", "2026-03-09", "2026-03-15T23:59:59"}},
        // Across the year's end.
        {"new year's day",
         at(2026, 1, 1, 0),
         "Today",
         {"2026-01-01", "2026-01-01T23:59:59", "2025-12-31", "2025-12-31T23:59:59"}},
        {"week over new year",
         at(2026, 1, 2),
         "This Week",
         {"2025-12-29", "2026-01-02T23:59:59", "2025-12-22", "2025-12-28T23:59:59"}},
        {"january",
         at(2026, 1, 20),
         "This Month",
         {"2026-01-01", "2026-01-20T23:59:59", "2025-12-01", "2025-12-31T23:59:59"}},
        {"last month in january",
         at(2026, 1, 20),
         "Last Month",
         {"2025-12-01", "2025-12-31T23:59:59", "2025-11-01", "2025-11-30T23:59:59"}},
        {"last month in february",
         at(2026, 2, 3),
         "Last Month",
         {"2026-01-01", "2026-01-31T23:59:59", "2025-12-01", "2025-12-31T23:59:59"}},
        // Leap February.
        {"leap february",
         at(2024, 2, 29),
         "This Month",
         {"2024-02-01", "2024-02-29T23:59:59", "2024-01-01", "2024-01-31T23:59:59"}},
        {"after leap february",
         at(2024, 3, 31),
         "This Month",
         {"2024-03-01", "2024-03-31T23:59:59", "2024-02-01", "2024-02-29T23:59:59"}},
        {"leap february as month before last",
         at(2024, 4, 1),
         "Last Month",
         {"2024-03-01", "2024-03-31T23:59:59", "2024-02-01", "2024-02-29T23:59:59"}},
    };
    // The case name is streamed into the failure message, so a failing row identifies itself.
    for (const auto &c : cases)
        EXPECT_EQ(DashboardController::periodBounds(QString::fromLatin1(c.period), c.now), c.bounds)
            << c.name;
}

TEST(DashboardFiguresTest, ChangeTexts)
{
    // The change is (current - previous) / previous as a whole percent. For example, 1000 against
    // 1200 is -16.7, which prints as -17. 1005 against 1000 is +0.5, which rounds up to +1. A
    // result of zero or above gets "+", but 999 against 1000 rounds to 0 and prints without a
    // sign. A previous value of zero or below gives "Active" instead.
    const struct
    {
        double current;
        double previous;
        const char *text;
    } cases[] = {
        {1000, 1200, "-17% vs last period"},
        {1120, 1000, "+12% vs last period"},
        {1000, 1000, "+0% vs last period"},
        {0, 500, "-100% vs last period"},
        {3000, 1000, "+200% vs last period"},
        {1005, 1000, "+1% vs last period"},
        {999, 1000, "0% vs last period"}, // a fall that rounds to 0 has no sign
        {500, 0, "Active"},
        {0, 0, "Active"},
        {500, -20, "Active"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DashboardController::changeText(c.current, c.previous), QString::fromLatin1(c.text))
            << c.current << " / " << c.previous;
}

TEST(DashboardFiguresTest, InsightLines)
{
    const QString ready =
        QStringLiteral("System is ready. Record purchases and sales to generate live transaction analytics.");
    // A sales line compares with the previous sales when those are above zero. Otherwise, sales
    // without a previous figure report the revenue for the period. A positive profit adds a margin
    // of profit over sales to one decimal, e.g. 250 / 1120 = 22.3%, or else the profit for the
    // period when there are no sales. Positive stock adds a valuation line. Amounts use two
    // decimals with grouping like 12,34,567.89. With no figures at all, only the "ready" line
    // appears.
    const struct
    {
        const char *name;
        Figures figures;
        const char *period;
        QStringList lines;
    } cases[] = {
        {"nothing", {}, "This Month", {ready}},
        {"sales fell",
         {.sales = 1000, .previousSales = 1200},
         "This Month",
         {QStringLiteral("Sales volume is 17% lower than previous period.")}},
        {"sales grew, margin, stock",
         {.purchases = 400, .sales = 1120, .stockValue = 1234567.891, .profit = 250, .previousSales = 1000},
         "This Month",
         {QStringLiteral("Sales volume increased by 12% compared to previous period."),
          QStringLiteral("Net profit margin is 22.3% (Profit: \u20B9250.00)."),
          QStringLiteral("Current active inventory valuation stands at \u20B912,34,567.89.")}},
        {"first sales of the period",
         {.sales = 123456.5, .profit = 250},
         "Last Month",
         {QStringLiteral("Total sales revenue for Last Month reached \u20B91,23,456.50."),
          QStringLiteral("Net profit margin is 0.2% (Profit: \u20B9250.00).")}},
        {"profit without sales",
         {.profit = 50},
         "This Week",
         {QStringLiteral("Net profit generated for This Week stands at \u20B950.00.")}},
        {"only stock",
         {.stockValue = 5000},
         "This Month",
         {QStringLiteral("Current active inventory valuation stands at \u20B95,000.00.")}},
        {"purchases without stock left",
         {.purchases = 250000, .sales = 10, .profit = -4},
         "Today",
         {QStringLiteral("Total sales revenue for Today reached \u20B910.00."),
          QStringLiteral("Total procurement spend for Today is \u20B92,50,000.00.")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.figures.insightLines(QString::fromLatin1(c.period)), c.lines) << c.name;
}

TEST(DashboardFiguresTest, ProfitRateAndAllocationShares)
{
    // The rate is profit over sales, held between 0 and 1. Profit with no sales gives 1, and a
    // loss gives 0. The shares are purchases, stock and sales, each the whole-percent floor of its
    // part of their sum, raised to at least 1. For example, 1500, 600 and 1000 out of 3100 give
    // 48, 19 and 32. The shares therefore need not add to 100.
    const struct
    {
        Figures figures;
        double rate;
        std::array<int, 3> shares;
    } cases[] = {
        {{}, 0, {1, 1, 1}},
        {{.sales = 1000, .profit = 250}, 0.25, {1, 1, 100}},
        {{.profit = 50}, 1, {1, 1, 1}},
        {{.sales = 1000, .profit = 1500}, 1, {1, 1, 100}},
        {{.sales = 1000, .profit = -20}, 0, {1, 1, 100}},
        {{.purchases = 500, .sales = 200, .stockValue = 300}, 0, {50, 30, 20}},
        {{.purchases = 1, .sales = 999}, 0, {1, 1, 99}},
        {{.purchases = 1500, .sales = 1000, .stockValue = 600, .profit = 250}, 0.25, {48, 19, 32}},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(c.figures.earningsGoalPercentage(), c.rate);
        EXPECT_EQ(c.figures.allocationShares(), c.shares) << c.figures.purchases << " " << c.figures.sales;
    }
}

namespace {

// Debug-log lines written while it lives.
class LogCapture
{
public:
    // The static pointer routes the free handler function to this object. Only one capture can be
    // live at a time.
    LogCapture()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        // Restores whatever handler was installed before, then disconnects the list, so later
        // messages are not appended to a destroyed object.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList &lines() const { return m_lines; }

private:
    // Every message is kept whatever its type. Messages arriving when no capture is live are
    // dropped.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (s_lines)
            s_lines->append(message);
    }
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

class DashboardLoadTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Pins "now" to a Wednesday mid-morning, so the period bounds, and every figure in the
        // tests below, are fixed.
        setClockForTesting([] { return ClockReading{at(2026, 3, 18)}; });
    }

    // Each purchase is paid in full, with quantity x rate, and takes the next shared bill number.
    void buyAt(const QString &when, double quantity, double rate)
    {
        const auto lines = std::vector{purchaseLine(rice, quantity, rate)};
        db().savePurchaseTransaction(
            purchase(vendor, QStringLiteral("PUR-%1").arg(++invoice), when, lines, quantity * rate), lines);
    }
    // An unpaid sale records zero paid, which is how fillStore creates an overdue bill.
    void sellAt(const QString &when, double quantity, double rate, bool paid = true)
    {
        const auto lines = std::vector{saleLine(rice, quantity, rate)};
        db().saveSaleTransaction(
            sale(buyer, QStringLiteral("INV-%1").arg(++invoice), when, lines, paid ? quantity * rate : 0),
            lines);
    }

    // February: bought 12 at 50, sold 12 at 100. March: bought 20 at 75, sold 10 at 100 (profit 250), and 2
    // more a moment after the period's end text. An old unpaid sale is overdue.
    void fillStore()
    {
        vendor = addVendor();
        buyer = addCustomer();
        rice = addProduct(QStringLiteral("Rice"));
        // A purchase and an unpaid sale years before the clock. They are outside every compared
        // period but still appear in the recent list and the overdue count.
        buyAt(QStringLiteral("2019-12-01"), 1, 10);
        sellAt(QStringLiteral("2020-01-01"), 1, 40, false);
        buyAt(QStringLiteral("2026-02-10T09:00:00.000"), 12, 50);
        sellAt(QStringLiteral("2026-02-12T09:00:00.000"), 12, 100);
        buyAt(QStringLiteral("2026-03-05T09:00:00.000"), 20, 75);
        sellAt(QStringLiteral("2026-03-10T09:00:00.000"), 10, 100);
        // This timestamp sorts after the period's end text "…T23:59:59" because of its extra
        // ".500", so it is left out of the period totals. It still reduces the stock and is the
        // newest recent transaction.
        sellAt(QStringLiteral("2026-03-18T23:59:59.500"), 2, 100);
        // A product with no stock under its minimum of 1 gives the one low-stock item.
        addProduct(QStringLiteral("Dal")); // nothing in stock, minimum 1
    }

    std::int64_t vendor = 0;
    std::int64_t buyer = 0;
    std::int64_t rice = 0;
    int invoice = 0;
};

} // namespace

TEST_F(DashboardLoadTest, EmptyStore)
{
    DashboardController controller;
    QList<bool> loadingSeen;
    // The flags recorded on each change notification show the order of the loading transitions.
    QObject::connect(&controller, &ChangeNotifier::changed, [&] { loadingSeen << controller.isLoading(); });
    controller.loadDashboard();

    EXPECT_EQ(loadingSeen, (QList<bool>{true, false}));
    EXPECT_EQ(controller.period(), QStringLiteral("This Month"));
    for (double figure : {controller.purchasesTotal(), controller.salesTotal(), controller.stockValue(),
                          controller.profitTotal(), controller.previousPurchases(),
                          controller.previousSales(), controller.previousProfit()})
        EXPECT_EQ(figure, 0.0);
    for (const QString &text : {controller.formatSalesGrowth(), controller.formatPurchasesGrowth(),
                                controller.formatProfitGrowth()})
        EXPECT_EQ(text, QStringLiteral("Active"));
    EXPECT_EQ(controller.insights(),
              QStringList{QStringLiteral(
                  "System is ready. Record purchases and sales to generate live transaction analytics.")});
    EXPECT_EQ(controller.earningsGoalPercentage(), 0.0);
    // With nothing to share out, each part still gets the minimum share of 1.
    EXPECT_EQ(controller.allocationShares(), (std::array<int, 3>{1, 1, 1}));
    EXPECT_TRUE(controller.chartRows().empty());
    EXPECT_TRUE(controller.recentTransactions().empty());
    EXPECT_EQ(controller.lowStockCount(), 0);
    EXPECT_EQ(controller.overdueSalesCount(), 0);
}

// The current month holds the bought 20 x 75 = 1500 and the sold 10 x 100 = 1000, with a profit of
// 10 x (100 - 75) = 250. The month before holds 12 x 50 = 600 bought and 12 x 100 = 1200 sold, for
// a profit of 600.
TEST_F(DashboardLoadTest, LoadsThePeriodAndItsComparison)
{
    fillStore();
    DashboardController controller;
    controller.loadDashboard();

    EXPECT_EQ(controller.purchasesTotal(), 1500.0);
    EXPECT_EQ(controller.salesTotal(), 1000.0); // the sale at 23:59:59.500 falls outside
    EXPECT_EQ(controller.profitTotal(), 250.0);
    // 8 units of the current month's batch remain: 20 bought, less 10 sold and 2 sold late. Both
    // older batches were sold out.
    EXPECT_EQ(controller.stockValue(), 8 * 75.0);
    EXPECT_EQ(controller.previousPurchases(), 600.0);
    EXPECT_EQ(controller.previousSales(), 1200.0);
    EXPECT_EQ(controller.previousProfit(), 600.0);
    EXPECT_EQ(controller.formatSalesGrowth(), QStringLiteral("-17% vs last period"));
    EXPECT_EQ(controller.formatPurchasesGrowth(), QStringLiteral("+150% vs last period"));
    // Purchases are 1500 against 600, which is +150%. Profit is 250 against 600, which is -58.3%,
    // shown as -58.
    EXPECT_EQ(controller.formatProfitGrowth(), QStringLiteral("-58% vs last period"));
    EXPECT_EQ(controller.insights(),
              (QStringList{QStringLiteral("Sales volume is 17% lower than previous period."),
                           QStringLiteral("Net profit margin is 25.0% (Profit: \u20B9250.00)."),
                           QStringLiteral("Current active inventory valuation stands at \u20B9600.00.")}));
    EXPECT_EQ(controller.earningsGoalPercentage(), 0.25);
    EXPECT_EQ(controller.allocationShares(), (std::array<int, 3>{48, 19, 32}));
    // The chart has one row per day with activity in the period, carrying that day's purchase and
    // sales totals.
    const Rows chart = {
        {{QStringLiteral("t_date"), QStringLiteral("2026-03-05")},
         {QStringLiteral("p_total"), 1500.0},
         {QStringLiteral("s_total"), 0.0}},
        {{QStringLiteral("t_date"), QStringLiteral("2026-03-10")},
         {QStringLiteral("p_total"), 0.0},
         {QStringLiteral("s_total"), 1000.0}},
    };
    EXPECT_EQ(controller.chartRows(), chart);
    // The recent list holds all seven bills, newest first, so the late sale leads: four sales and
    // three purchases.
    ASSERT_EQ(controller.recentTransactions().size(), 7u);
    EXPECT_EQ(controller.recentTransactions().front().value(u"date"),
              Value(QStringLiteral("2026-03-18T23:59:59.500")));
    EXPECT_EQ(controller.recentTransactionCount(QStringLiteral("Sale")), 4);
    EXPECT_EQ(controller.recentTransactionCount(QStringLiteral("Purchase")), 3);
    EXPECT_EQ(controller.lowStockCount(), 1);
    EXPECT_EQ(controller.overdueSalesCount(), 1);

    // A given period replaces the stored one; a load without one keeps it.
    controller.loadDashboard(QStringLiteral("Last Month"));
    controller.loadDashboard();
    EXPECT_EQ(controller.period(), QStringLiteral("Last Month"));
    // Last Month holds the earlier month's 1200 in sales. The month before that has nothing, so
    // the growth is "Active" and the first insight reports revenue instead. The margin is 600 /
    // 1200 = 50.0%.
    EXPECT_EQ(controller.salesTotal(), 1200.0);
    EXPECT_EQ(controller.previousSales(), 0.0);
    EXPECT_EQ(controller.formatSalesGrowth(), QStringLiteral("Active"));
    EXPECT_EQ(controller.insights(),
              (QStringList{QStringLiteral("Total sales revenue for Last Month reached \u20B91,200.00."),
                           QStringLiteral("Net profit margin is 50.0% (Profit: \u20B9600.00)."),
                           QStringLiteral("Current active inventory valuation stands at \u20B9600.00.")}));
    EXPECT_EQ(controller.chartRows().size(), 2u);

    controller.loadDashboard(QStringLiteral("Today"));
    // Today has only the late sale, which falls after the end text, so there are no sales and no
    // chart rows.
    EXPECT_EQ(controller.salesTotal(), 0.0);
    EXPECT_TRUE(controller.chartRows().empty());
}

TEST_F(DashboardLoadTest, AFailingStepKeepsWhatWasReadBeforeIt)
{
    fillStore();
    DashboardController controller;
    controller.loadDashboard();
    ASSERT_EQ(controller.chartRows().size(), 2u);

    // After this sale, a complete load would show sales of 1300, a profit of 325 and a stock value
    // of 375.
    sellAt(QStringLiteral("2026-03-15T09:00:00.000"), 3, 100); // sales 1300, profit 325, stock 375
    // Renaming the table makes the stock-value read fail partway through the load.
    db().database().execute(QStringLiteral("ALTER TABLE stock_batches RENAME TO stock_batches_gone"));
    QList<bool> loadingSeen;
    QObject::connect(&controller, &ChangeNotifier::changed, [&] { loadingSeen << controller.isLoading(); });
    LogCapture log;
    controller.loadDashboard();

    EXPECT_EQ(loadingSeen, (QList<bool>{true, false}));
    // Read before the stock value failed: new.
    EXPECT_EQ(controller.purchasesTotal(), 1500.0);
    EXPECT_EQ(controller.salesTotal(), 1300.0);
    // Not read: as before.
    EXPECT_EQ(controller.stockValue(), 600.0);
    EXPECT_EQ(controller.profitTotal(), 250.0);
    EXPECT_EQ(controller.previousSales(), 1200.0);
    EXPECT_EQ(controller.chartRows().size(), 2u);
    EXPECT_EQ(controller.recentTransactions().size(), 7u);
    EXPECT_EQ(controller.lowStockCount(), 1);
    // The lines follow the figures as they now stand.
    EXPECT_EQ(controller.insights(),
              (QStringList{QStringLiteral("Sales volume increased by 8% compared to previous period."),
                           QStringLiteral("Net profit margin is 19.2% (Profit: \u20B9250.00)."),
                           QStringLiteral("Current active inventory valuation stands at \u20B9600.00.")}));
    // The failure is only logged, once, and the message names the missing table.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().front().startsWith(QStringLiteral("Dashboard load error: ")))
        << log.lines().front().toStdString();
    EXPECT_TRUE(log.lines().front().contains(QStringLiteral("stock_batches")));
}

namespace {

// Virtual-machine steps of the statements the store runs while it is watched: a measure of work that does
// not depend on the machine.
class StepCounter
{
public:
    explicit StepCounter(sqlite3 *db)
        : m_db(db)
    {
        // The profile callback runs as each statement finishes, letting the counter add up the
        // steps of every statement on this connection.
        sqlite3_trace_v2(m_db, SQLITE_TRACE_PROFILE, &StepCounter::onProfile, this);
    }
    // Unregisters the callback, so no callback is left pointing at the destroyed counter.
    ~StepCounter() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    std::int64_t take() { return std::exchange(m_steps, 0); }

private:
    static int onProfile(unsigned, void *self, void *statement, void *)
    {
        // Passing 1 resets the statement's step counter as it is read. A cached statement that
        // runs again is then counted only for its new run.
        static_cast<StepCounter *>(self)->m_steps +=
            sqlite3_stmt_status(static_cast<sqlite3_stmt *>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
        return 0;
    }
    sqlite3 *m_db;
    std::int64_t m_steps = 0;
};

} // namespace

TEST_F(DashboardLoadTest, WorkDoesNotGrowWithHistory)
{
    fillStore();
    const auto wheat = addProduct(QStringLiteral("Wheat"));
    // A month of trade (enough bills of each kind to fill the recent list), then the same month after four
    // years of settled trade: every bill paid, every batch sold out.
    auto trade = [&](const QDate &day, const QString &tag) {
        const QString when = day.toString(Qt::ISODate) + QStringLiteral("T11:00:00.000");
        // Each trade day buys 10 x 5 + 4 x 6 + 1 x 7 = 81, paid in full, then sells the same 15
        // units for 15 x 9 = 135, also paid. Each day's bills are therefore settled and its
        // batches empty.
        const auto bought =
            std::vector{purchaseLine(wheat, 10, 5), purchaseLine(wheat, 4, 6), purchaseLine(wheat, 1, 7)};
        db().savePurchaseTransaction(purchase(vendor, QStringLiteral("PUR-") + tag, when, bought, 81),
                                     bought);
        const auto sold = std::vector{saleLine(wheat, 12, 9), saleLine(wheat, 3, 9)};
        db().saveSaleTransaction(sale(buyer, QStringLiteral("INV-") + tag, when, sold, 135), sold);
    };
    // The twelve days of trade give twelve purchases and twelve sales inside the current month,
    // enough to fill the recent list.
    db().transaction([&](Executor &) {
        for (int n = 0; n < 12; ++n)
            trade(QDate(2026, 3, 1 + n), QStringLiteral("M%1").arg(n));
    });
    DashboardController controller;
    // Only the second load is counted. The first clears the step counters that earlier runs left
    // on the cached statements.
    auto measure = [&] {
        StepCounter counter(db().database().handle());
        controller.loadDashboard(); // clears the counters of the statements it reuses
        counter.take();
        controller.loadDashboard();
        return counter.take();
    };
    const std::int64_t oneMonth = measure();
    const double sales = controller.salesTotal();

    // 1500 days of trade starting years before the current month add thousands of settled bills
    // and empty batches, all ending well before the compared periods.
    db().transaction([&](Executor &) {
        for (int n = 0; n < 1500; ++n)
            trade(QDate(2021, 1, 1).addDays(n), QStringLiteral("H%1").arg(n));
    });
    const std::int64_t withHistory = measure();
    // An unchanged sales total shows that none of the history fell inside the period.
    EXPECT_EQ(controller.salesTotal(), sales);
    // Allows 10% over the one-month count. Work that scanned the history would grow with the 1500
    // added days and exceed this.
    EXPECT_LT(withHistory, oneMonth * 1.1)
        << oneMonth << " steps for one month, " << withHistory << " with history";
}
