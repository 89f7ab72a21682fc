/*
 * Tests the insight services and the copilot against a ledger fixture whose clock is pinned to 18
 * March 2026, 10:00 local time. Helpers build products with a minimum stock level and optional
 * stock bought from one vendor, record paid or unpaid sales with sequential invoice numbers, and
 * pick a risk by id prefix. The tests cover inventory classification, each risk rule's thresholds
 * and wording, dismissal, financial and forecast figures, intent routing, cloud rephrasing with
 * local fallback, and query plans that must not scan sale lines. LogCapture records Qt log output
 * so tests can check what a failure logged.
 */
#include "core/clock.h"
#include "models/model_parsing.h"
#include "services/ai/ai_settings_service.h"
#include "services/ai/cloud_ai_provider_service.h"
#include "services/ai/insights/ai_orchestrator.h"
#include "services/ai/insights/business_metrics_service.h"
#include "services/ai/insights/business_risk_service.h"
#include "services/ai/insights/financial_intelligence_service.h"
#include "services/ai/insights/insight_queries.h"
#include "services/ai/insights/inventory_intelligence_service.h"
#include "services/ai/insights/sales_forecast_service.h"
#include "services/secure_storage_service.h"
#include "support/fake_http_server.h"
#include "support/ledger_fixture.h"
#include "support/run_task.h"
#include "support/store_faults.h"
#include "support/test_engine.h"

#include <QRegularExpression>

namespace {

// Qt's message handler is a plain function pointer with no context, so the capture list is reached
// through a static pointer. Only one capture can be live at a time.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines = &m_lines;
        // The previous handler is kept so the destructor can restore it and stop capturing.
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList &lines() const { return m_lines; }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (s_lines)
            s_lines->append(message);
    }
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// Builds a local date-time, 10:00 by default, for clock settings and expected detection times.
QDateTime at(int y, int m, int d, int h = 10, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

class InsightsTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Every relative date in these tests counts back from this clock: 18 March 2026, 10:00.
        setClock(at(2026, 3, 18));
        BusinessRiskService::resetForTesting();
        AiSettingsService::resetForTesting();
        AiOrchestrator::resetForTesting();
        vendor = addVendor();
    }
    void TearDown() override
    {
        // An empty function removes the test clock override.
        setClockForTesting({});
        BusinessRiskService::resetForTesting();
        AiOrchestrator::resetForTesting();
        AiSettingsService::resetForTesting();
        LedgerTest::TearDown();
    }
    static void setClock(const QDateTime &now)
    {
        setClockForTesting([now] { return ClockReading{now}; });
    }
    // Inserts a product, sets its minimum level with raw SQL and, when stock is positive, buys
    // that stock from the fixture vendor dated 2025-01-01. That purchase is left unpaid, which is
    // why payables and overdue purchases include it.
    std::int64_t product(const QString &name, double minimum, double stock = 0, double rate = 10)
    {
        const std::int64_t id = addProduct(name);
        db().rawQuery(QStringLiteral("UPDATE products SET minimum_stock_level = ? WHERE id = ?"),
                      {minimum, id});
        if (stock > 0)
            buy(vendor, id, stock, rate, QStringLiteral("2025-01-01"));
        return id;
    }
    // A negative paid amount means fully paid (quantity times rate). Invoices are numbered INV-1,
    // INV-2 and so on in call order within a test, including the sales made by owe().
    void sell(std::int64_t customer, std::int64_t productId, double quantity, double rate,
              const QString &date, double paid = -1)
    {
        const auto lines = std::vector{saleLine(productId, quantity, rate)};
        const QString invoice = QStringLiteral("INV-%1").arg(++m_invoice);
        db().saveSaleTransaction(sale(customer, invoice, date, lines, paid < 0 ? quantity * rate : paid),
                                 lines);
    }
    // An unpaid sale of `amount` dated `date`, from stock bought for it.
    void owe(std::int64_t customer, double amount, const QString &date)
    {
        // The stock item is created on first use, with 100000 units at rate 1 and minimum 0. It
        // never becomes out of stock or low, and its creation makes no sale, so invoice numbering
        // is unaffected.
        if (!m_stockItem)
            m_stockItem = product(QStringLiteral("Stock item"), 0, 100000, 1);
        sell(customer, *m_stockItem, 1, amount, date, 0);
    }
    // Returns the first risk whose id starts with the prefix. The pointer points into the given
    // vector, so that vector must outlive its use.
    const BusinessRiskItem *risk(const std::vector<BusinessRiskItem> &risks, const QString &prefix)
    {
        for (const auto &r : risks) {
            if (r.id.startsWith(prefix))
                return &r;
        }
        return nullptr;
    }

    std::int64_t vendor = 0;
    std::optional<std::int64_t> m_stockItem;
    int m_invoice = 0;
};

} // namespace

// --- Inventory formulas and order -------------------------------------------------------------------

TEST_F(InsightsTest, InventoryFormulaCases)
{
    // Stock 10 is below half of the threshold 30, so the item is Critical Low; with no recent
    // sales the days remaining are capped at 999.
    const auto critical =
        InventoryIntelligenceService::classify(1, QStringLiteral("A"), QStringLiteral("kg"), 10, 30, 0, 100);
    EXPECT_EQ(critical.status, QStringLiteral("Critical Low"));
    EXPECT_EQ(critical.daysRemaining, 999);
    EXPECT_EQ(
        critical.insight,
        QStringLiteral("Stock is below 50% of reorder threshold (30.0 KG). Likely to run out in ~999 days."));

    // 60 units sold over 30 days gives a velocity of 2 per day, and stock 40 lasts 40 / 2 = 20
    // days. An empty unit falls back to "PCS" and the code is "PRD-" plus the id.
    const auto healthy =
        InventoryIntelligenceService::classify(2, QStringLiteral("B"), QString(), 40, 30, 60, 0);
    EXPECT_EQ(healthy.status, QStringLiteral("Healthy"));
    EXPECT_DOUBLE_EQ(healthy.dailyVelocity, 2);
    EXPECT_DOUBLE_EQ(healthy.daysRemaining, 20);
    EXPECT_DOUBLE_EQ(healthy.suggestedReorder, 4);
    EXPECT_EQ(healthy.unit, QStringLiteral("PCS"));
    EXPECT_EQ(healthy.code, QStringLiteral("PRD-2"));
    EXPECT_EQ(healthy.insight,
              QStringLiteral("Stock levels and daily sales velocity are balanced with adequate "
                             "buffer for ~20 days."));

    // Zero stock is Out of Stock, with a suggested reorder of at least 1. An empty name becomes
    // "Product #" plus the id.
    const auto out = InventoryIntelligenceService::classify(3, QString(), QStringLiteral("kg"), 0, 0, 0, 0);
    EXPECT_EQ(out.status, QStringLiteral("Out of Stock"));
    EXPECT_DOUBLE_EQ(out.suggestedReorder, 1);
    EXPECT_EQ(out.productName, QStringLiteral("Product #3"));

    // No sales with stock above the threshold is Slow Moving; the tied-up value 1234.6 is shown
    // rounded to 1235.
    const auto slow = InventoryIntelligenceService::classify(4, QStringLiteral("D"), QStringLiteral("kg"), 50,
                                                             10, 0, 1234.6);
    EXPECT_EQ(slow.status, QStringLiteral("Slow Moving"));
    EXPECT_EQ(
        slow.insight,
        QStringLiteral("Zero units sold in the last 30 days. \u20B91235 capital tied up in inventory."));

    // Stock 20 is below the threshold 30 but not below half of it (15), so the item is only Low
    // Stock.
    const auto low =
        InventoryIntelligenceService::classify(5, QStringLiteral("E"), QStringLiteral("kg"), 20, 30, 0, 0);
    EXPECT_EQ(low.status, QStringLiteral("Low Stock"));
}

// The sales window runs back 30 days from 18 March, to 16 February. The 10 February sale is
// outside it but still reduces stock.
TEST_F(InsightsTest, InventoryReadsThirtyDaysOfSalesAndOrdersEqualRanksByName)
{
    const auto customer = addCustomer();
    const auto busy = product(QStringLiteral("Wheat"), 30, 100);
    sell(customer, busy, 60, 12, QStringLiteral("2026-03-01T09:00:00")); // in the 30 days
    sell(customer, busy, 5, 12, QStringLiteral("2026-02-10T09:00:00"));  // before them
    product(QStringLiteral("Zinc"), 5);
    product(QStringLiteral("apple"), 5);
    product(QStringLiteral("Mango"), 5);
    const auto items = InventoryIntelligenceService::instance().getInventoryIntelligence();
    QStringList order;
    for (const auto &i : items)
        order << i.productName + QLatin1Char('/') + i.status;
    // Out-of-stock items come first, ordered by name without regard to case (apple before Mango),
    // and the healthy item comes last.
    EXPECT_EQ(order.join(QLatin1Char(',')),
              QStringLiteral("apple/Out of Stock,Mango/Out of Stock,Zinc/Out of Stock,Wheat/Healthy"));
    const auto &wheat = items.back();
    // 100 bought minus 60 and 5 sold gives 35 in stock; only the 60 inside the window count toward
    // velocity, giving 60 / 30 = 2 per day.
    EXPECT_DOUBLE_EQ(wheat.currentStock, 35);
    EXPECT_DOUBLE_EQ(wheat.dailyVelocity, 2);
}

// --- Risks ----------------------------------------------------------------------------------------------

TEST_F(InsightsTest, OneOutOfStockAndTwoCriticalGiveTwoInventoryRisks)
{
    // Sugar has no stock, so it is out. Dal (10 of 30) and Oil (5 of 30) are below half their
    // threshold, so both are critical. Rice and Ghee stay clear.
    product(QStringLiteral("Sugar"), 10);
    product(QStringLiteral("Dal"), 30, 10);
    product(QStringLiteral("Oil"), 30, 5);
    product(QStringLiteral("Rice"), 10, 100);
    const auto customer = addCustomer();
    sell(customer, product(QStringLiteral("Ghee"), 0, 10), 1, 10, QStringLiteral("2026-03-17T10:00:00"));
    const auto risks = BusinessRiskService::instance().evaluateRisks();
    const auto *oos = risk(risks, QStringLiteral("risk_inv_oos_"));
    ASSERT_NE(oos, nullptr);
    // The id ends with the count of affected products, so a change in that count gives a new id.
    EXPECT_EQ(oos->id, QStringLiteral("risk_inv_oos_1"));
    EXPECT_EQ(oos->title, QStringLiteral("1 product completely out of stock"));
    EXPECT_EQ(oos->severity, RiskSeverity::critical);
    EXPECT_EQ(oos->description,
              QStringLiteral("Zero quantity remaining in active stock batches (Sugar). Direct "
                             "sales cannot be fulfilled."));
    EXPECT_EQ(oos->actionRoute, QStringLiteral("/ai_inventory"));
    const auto *crit = risk(risks, QStringLiteral("risk_inv_crit_"));
    ASSERT_NE(crit, nullptr);
    EXPECT_EQ(crit->title, QStringLiteral("2 products approaching stock depletion"));
    EXPECT_EQ(crit->severity, RiskSeverity::warning);
    EXPECT_EQ(crit->evidence, QStringLiteral("2 low-stock items detected"));
    EXPECT_EQ(crit->detectedAt, at(2026, 3, 18));
}

TEST_F(InsightsTest, TheFirstThreeOutOfStockNamesAreTheFirstByName)
{
    // Five out-of-stock products, created in a different order from their names.
    for (const char *name : {"Pepper", "Clove", "Saffron", "Basil", "Nutmeg"})
        product(QLatin1String(name), 1);
    const auto risks = BusinessRiskService::instance().evaluateRisks();
    const auto *oos = risk(risks, QStringLiteral("risk_inv_oos_"));
    ASSERT_NE(oos, nullptr);
    EXPECT_EQ(oos->id, QStringLiteral("risk_inv_oos_5"));
    EXPECT_EQ(oos->title, QStringLiteral("5 products completely out of stock"));
    // Only the first three names in name order appear in the description, though the count covers
    // all five.
    EXPECT_TRUE(oos->description.contains(QStringLiteral("(Basil, Clove, Nutmeg)")));
}

TEST_F(InsightsTest, OverdueSalesAboveTenThousandAreCritical)
{
    const auto a = addCustomer(QStringLiteral("Asha"));
    const auto b = addCustomer(QStringLiteral("Bala"));
    // On 18 March, 10 January is 21 + 28 + 18 = 67 days old and 1 February is 45 days old, so both
    // are overdue. Their total of 11000 is above 10000, which makes the risk critical.
    owe(a, 6000, QStringLiteral("2026-01-10T10:00:00"));
    owe(b, 5000, QStringLiteral("2026-02-01T10:00:00"));
    const auto risks = BusinessRiskService::instance().evaluateRisks();
    const auto *r = risk(risks, QStringLiteral("risk_pay_overdue_sales_"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->id, QStringLiteral("risk_pay_overdue_sales_2"));
    EXPECT_EQ(r->severity, RiskSeverity::critical);
    EXPECT_EQ(r->title, QStringLiteral("2 customer payments are overdue (>30 days)"));
    EXPECT_EQ(r->evidence, QStringLiteral("Total overdue: \u20B911000"));
    EXPECT_EQ(r->description,
              QStringLiteral("Oldest overdue bill is INV-1 by Asha (67 days past invoice date)."));
    EXPECT_EQ(r->actionRoute, QStringLiteral("/buyers"));
}

TEST_F(InsightsTest, OverdueSalesOfTenThousandAreAWarning)
{
    const auto a = addCustomer(QStringLiteral("Asha"));
    // The total is exactly 10000; the severity drops to warning, so critical needs strictly more
    // than 10000.
    owe(a, 6000, QStringLiteral("2026-01-10T10:00:00"));
    owe(a, 4000, QStringLiteral("2026-02-01T10:00:00"));
    const auto risks = BusinessRiskService::instance().evaluateRisks();
    ASSERT_NE(risk(risks, QStringLiteral("risk_pay_overdue_sales_")), nullptr);
    EXPECT_EQ(risk(risks, QStringLiteral("risk_pay_overdue_sales_"))->severity, RiskSeverity::warning);
}

TEST_F(InsightsTest, OneOverdueSaleIsSingular)
{
    owe(addCustomer(), 500, QStringLiteral("2026-01-10T10:00:00"));
    // 10 March is only 8 days before the clock, so this bill is not counted.
    owe(addCustomer(), 500, QStringLiteral("2026-03-10T10:00:00")); // not yet overdue
    const auto risks = BusinessRiskService::instance().evaluateRisks();
    const auto *r = risk(risks, QStringLiteral("risk_pay_overdue_sales_"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->title, QStringLiteral("1 customer payment is overdue (>30 days)"));
}

TEST_F(InsightsTest, OverdueTotalsCountEveryOverdueBillNotOnlyTheFiveExamples)
{
    double total = 0;
    for (int i = 1; i <= 7; ++i) {
        const auto c = addCustomer(QStringLiteral("Buyer %1").arg(i));
        // Customer i owes 1000 * i dated 11 to 17 January, plus 100 dated 5 January. That makes 14
        // bills totalling 28000 + 700 = 28700.
        owe(c, 1000 * i, QStringLiteral("2026-01-%1T10:00:00").arg(i + 10, 2, 10, QLatin1Char('0')));
        owe(c, 100, QStringLiteral("2026-01-05T10:00:00"));
        total += 1000 * i + 100;
    }
    const auto risks = BusinessRiskService::instance().evaluateRisks();
    const auto *r = risk(risks, QStringLiteral("risk_pay_overdue_sales_"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->id, QStringLiteral("risk_pay_overdue_sales_14"));
    EXPECT_EQ(r->title, QStringLiteral("14 customer payments are overdue (>30 days)"));
    EXPECT_EQ(r->evidence, QStringLiteral("Total overdue: \u20B928700"));
    EXPECT_EQ(total, 28700);

    runTask(AiOrchestrator::instance().ask(QStringLiteral("Which customer payments are overdue?")));
    const AiChatMessage &answer = AiOrchestrator::instance().conversation().back();
    // Only five customers are listed, largest first: Buyer 7 owes 7000 + 100 = 7100 over 2
    // invoices. The totals still cover all seven customers and 14 bills.
    EXPECT_EQ(answer.text.count(QStringLiteral("\u2022 ")), 5); // the five largest are listed
    EXPECT_TRUE(
        answer.text.startsWith(QStringLiteral("The following customer accounts have payments overdue (>30 "
                                              "days):\n\u2022 Buyer 7: \u20B97,100 (2 invoice(s))\n")));
    ASSERT_EQ(answer.figures.size(), 2U);
    EXPECT_EQ(answer.figures[0], std::pair(QStringLiteral("Total Overdue"), QStringLiteral("\u20B928,700")));
    EXPECT_EQ(answer.figures[1],
              std::pair(QStringLiteral("Overdue Accounts"), QStringLiteral("7 customers")));
    EXPECT_EQ(answer.contextLabel, QStringLiteral("Invoices > 30 days old"));

    // The dashboard pulse counts bills and amounts from the same overdue rule as the risk.
    EXPECT_EQ(BusinessMetricsService::instance().getTodayBusinessPulse().overduePaymentCount, 14);
    EXPECT_EQ(BusinessMetricsService::instance().getTodayBusinessPulse().overduePaymentAmount, 28700);
}

TEST_F(InsightsTest, OverdueFollowsTheLocalDateOfTheClockEverywhere)
{
    // A clock far from the machine's: SQLite's 'now' would see none of these as overdue.
    setClock(at(2027, 6, 1, 0, 30));
    const auto c = addCustomer(QStringLiteral("Chitra"));
    // Overdue status compares local dates: 1 May is 31 days before 1 June and counts, while 2 May
    // is 30 days before and does not. The described age counts whole days from 00:30 back to
    // 23:59, which gives 30.
    owe(c, 700, QStringLiteral("2027-05-01T23:59:00")); // 31 days before: overdue
    owe(c, 900, QStringLiteral("2027-05-02T00:00:00")); // 30 days before: not yet
    EXPECT_EQ(db().getDashboardOverdueSalesCount(), 1);
    const BusinessPulse pulse = BusinessMetricsService::instance().getTodayBusinessPulse();
    EXPECT_EQ(pulse.overduePaymentCount, 1);
    EXPECT_EQ(pulse.overduePaymentAmount, 700);
    const auto risks = BusinessRiskService::instance().evaluateRisks();
    const auto *r = risk(risks, QStringLiteral("risk_pay_overdue_sales_"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->id, QStringLiteral("risk_pay_overdue_sales_1"));
    // The age counts from the local now (00:30), not from UTC.
    EXPECT_EQ(r->description,
              QStringLiteral("Oldest overdue bill is INV-1 by Chitra (30 days past invoice date)."));

    // One day later the 2 May bill is 31 days old, so both bills count.
    setClock(at(2027, 6, 2, 0, 5));
    EXPECT_EQ(db().getDashboardOverdueSalesCount(), 2);
    EXPECT_EQ(BusinessMetricsService::instance().getTodayBusinessPulse().overduePaymentCount, 2);
}

TEST_F(InsightsTest, OverduePurchasesAreAWarning)
{
    // Jaggery has minimum 0 and no stock, so only the unpaid purchase dated 2 January matters
    // here.
    const auto p = product(QStringLiteral("Jaggery"), 0);
    db().savePurchaseTransaction(purchase(vendor, QStringLiteral("PUR-X"),
                                          QStringLiteral("2026-01-02T10:00:00"), {purchaseLine(p, 10, 50)}),
                                 {purchaseLine(p, 10, 50)});
    const auto risks = BusinessRiskService::instance().evaluateRisks();
    const auto *r = risk(risks, QStringLiteral("risk_pay_overdue_purchases_"));
    ASSERT_NE(r, nullptr);
    // The 2025 stock bought unpaid in the fixture counts too.
    EXPECT_EQ(r->severity, RiskSeverity::warning);
    EXPECT_TRUE(r->title.endsWith(QStringLiteral(" pending beyond 30 days")));
    EXPECT_EQ(r->actionRoute, QStringLiteral("/sellers"));
}

TEST_F(InsightsTest, AMarginDropOfThreePointsIsNotARisk)
{
    // Cost 80 against price 100 gives 20% in February; cost 83 gives 17% in March. A drop of
    // exactly 3 points raises no risk.
    const auto c = addCustomer();
    sell(c, product(QStringLiteral("A"), 0, 10, 80), 1, 100, QStringLiteral("2026-02-10T10:00:00"));
    sell(c, product(QStringLiteral("B"), 0, 10, 83), 1, 100, QStringLiteral("2026-03-10T10:00:00"));
    EXPECT_EQ(risk(BusinessRiskService::instance().evaluateRisks(), QStringLiteral("risk_fin_")), nullptr);
}

TEST_F(InsightsTest, AMarginDropBeyondThreePointsIsARisk)
{
    // Cost 83.1 gives 16.9%, a drop of 3.1 points, which is above the 3-point limit, so the margin
    // risk appears.
    const auto c = addCustomer();
    sell(c, product(QStringLiteral("A"), 0, 10, 80), 1, 100, QStringLiteral("2026-02-10T10:00:00"));
    sell(c, product(QStringLiteral("B"), 0, 10, 83.1), 1, 100, QStringLiteral("2026-03-10T10:00:00"));
    const auto risks = BusinessRiskService::instance().evaluateRisks();
    const auto *r = risk(risks, QStringLiteral("risk_fin_margin_drop"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->evidence, QStringLiteral("Current: 16.9% | Prior: 20.0%"));
    EXPECT_EQ(r->description,
              QStringLiteral("Gross margin dropped by 3.1% this month (16.9% vs 20.0%). Likely due "
                             "to increased batch purchase costs or uncompensated discounts."));
}

TEST_F(InsightsTest, PurchasesOfNineThousandWithoutSalesAreNoSpendingRisk)
{
    // Tea has no stock of its own, so no sales exist this month. A purchase of 90 at 100 totals
    // 9000.
    const auto p = product(QStringLiteral("Tea"), 0);
    db().savePurchaseTransaction(purchase(vendor, QStringLiteral("PUR-T"),
                                          QStringLiteral("2026-03-02T10:00:00"), {purchaseLine(p, 90, 100)},
                                          9000),
                                 {purchaseLine(p, 90, 100)});
    EXPECT_EQ(risk(BusinessRiskService::instance().evaluateRisks(), QStringLiteral("risk_exp_")), nullptr);
    // A further 2000 brings March purchases to 11000 against zero sales; the risk now appears, at
    // low severity.
    db().savePurchaseTransaction(purchase(vendor, QStringLiteral("PUR-U"),
                                          QStringLiteral("2026-03-03T10:00:00"), {purchaseLine(p, 20, 100)},
                                          2000),
                                 {purchaseLine(p, 20, 100)});
    const auto again = BusinessRiskService::instance().evaluateRisks();
    const auto *r = risk(again, QStringLiteral("risk_exp_"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->evidence, QStringLiteral("Purchases: \u20B911000 vs Sales: \u20B90"));
    EXPECT_EQ(r->severity, RiskSeverity::low);
}

TEST_F(InsightsTest, NoSaleInSevenDaysRaisesTheInactivityRisk)
{
    const auto c = addCustomer();
    const auto p = product(QStringLiteral("Salt"), 0, 100);
    // On 18 March at 10:00, a sale on 10 March is older than seven days, so the inactivity risk is
    // raised.
    sell(c, p, 1, 10, QStringLiteral("2026-03-10T10:00:00")); // eight days ago
    EXPECT_NE(risk(BusinessRiskService::instance().evaluateRisks(), QStringLiteral("risk_sales_zero_7d")),
              nullptr);
    // A sale at midnight on 11 March falls inside the seven days and clears the risk.
    sell(c, p, 1, 10, QStringLiteral("2026-03-11T00:00:00")); // seven days ago
    EXPECT_EQ(risk(BusinessRiskService::instance().evaluateRisks(), QStringLiteral("risk_sales_zero_7d")),
              nullptr);
}

TEST_F(InsightsTest, ADismissedRiskReturnsWhenItsCountChanges)
{
    // Sugar is out of stock and Tea has one unit, so one product is out.
    product(QStringLiteral("Sugar"), 1);
    const auto tea = product(QStringLiteral("Tea"), 0, 1);
    BusinessRiskService &service = BusinessRiskService::instance();
    service.evaluateRisks();
    // Dismissal is keyed by the full id; re-evaluating with the same count gives the same id, so
    // the risk stays hidden.
    service.dismissRisk(QStringLiteral("risk_inv_oos_1"));
    EXPECT_EQ(risk(service.activeRisks(), QStringLiteral("risk_inv_oos_")), nullptr);
    service.evaluateRisks();
    EXPECT_EQ(risk(service.activeRisks(), QStringLiteral("risk_inv_oos_")), nullptr);
    // Selling Tea's only unit makes two products out of stock. The new id ends in 2, so the risk
    // shows again.
    sell(addCustomer(), tea, 1, 10, QStringLiteral("2026-03-18T09:00:00"));
    service.evaluateRisks();
    const auto active = service.activeRisks();
    const auto *back = risk(active, QStringLiteral("risk_inv_oos_"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->id, QStringLiteral("risk_inv_oos_2"));
    service.resolveRisk(back->id);
    EXPECT_EQ(service.criticalRiskCount(), 0);
    // After the resolved risk is cleared, resetDismissed brings the critical count back to 1.
    service.resetDismissed();
    EXPECT_EQ(service.criticalRiskCount(), 1);
}

TEST_F(InsightsTest, AFailingGroupIsLoggedAndSkipped)
{
    product(QStringLiteral("Sugar"), 1);
    // Renaming the customers table makes only the payment group fail. The inventory and inactivity
    // risks must still be produced.
    db().rawQuery(QStringLiteral("ALTER TABLE customers RENAME TO customers_gone"));
    LogCapture log;
    const auto risks = BusinessRiskService::instance().evaluateRisks();
    EXPECT_NE(risk(risks, QStringLiteral("risk_inv_oos_1")), nullptr);
    EXPECT_NE(risk(risks, QStringLiteral("risk_sales_zero_7d")), nullptr);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("Error evaluating payment risks: ")));
}

// --- Untrusted text ---------------------------------------------------------------------------------------

TEST_F(InsightsTest, NamesAreReadAsTextNeverAsSql)
{
    // A product name that holds markup and SQL text must come back verbatim, and the sales table
    // must survive.
    const QString hostile = QStringLiteral("<b>Bold</b>'); DROP TABLE sales; --");
    product(hostile, 1);
    const auto risks = BusinessRiskService::instance().evaluateRisks();
    EXPECT_TRUE(risk(risks, QStringLiteral("risk_inv_oos_"))->description.contains(hostile));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sales'")), 1);
    runTask(AiOrchestrator::instance().ask(hostile + QStringLiteral(" stock")));
    EXPECT_TRUE(AiOrchestrator::instance().conversation().back().text.contains(hostile));
}

// --- Financial and forecast
// ---------------------------------------------------------------------------------

TEST_F(InsightsTest, APreviousMonthWithoutMarginGivesNoMarginSentence)
{
    // A previous margin of 0 suppresses the margin comparison, leaving only the liquidity
    // sentence.
    const auto insights = FinancialIntelligenceService::insightsFor(20, 0, 1000, 0, 0, 0);
    ASSERT_EQ(insights.size(), 1);
    EXPECT_TRUE(insights[0].startsWith(QStringLiteral("Healthy liquidity profile")));
    // The margin fell from 20 to 15, a contraction of 5 points. Receivables of 500 are above 40%
    // of sales of 1000, and payables of 600 exceed cash of 0; each condition adds one sentence.
    const auto contracted = FinancialIntelligenceService::insightsFor(15, 20, 1000, 500, 600, 0);
    ASSERT_EQ(contracted.size(), 3);
    EXPECT_EQ(contracted[0],
              QStringLiteral("Gross margin contracted by 5.0% this period (from 20.0% to 15.0%). "
                             "Review recent supplier price increments or customer discount schemes."));
    EXPECT_EQ(contracted[1],
              QStringLiteral("Customer receivables (\u20B9500) represent more than 40% of monthly "
                             "sales. Implement structured payment follow-ups to preserve working "
                             "capital."));
    EXPECT_TRUE(contracted[2].startsWith(
        QStringLiteral("Expected cash pressure: Pending vendor liabilities (\u20B9600)")));
}

TEST_F(InsightsTest, FinancialFiguresOfTheMonth)
{
    const auto c = addCustomer();
    // March: 2 units at 100 on stock costing 80, with 150 paid. Sales are 200, profit is 2 * 20 =
    // 40 (margin 20%) and receivables are 50.
    sell(c, product(QStringLiteral("A"), 0, 10, 80), 2, 100, QStringLiteral("2026-03-10T10:00:00"), 150);
    // February: 4 units at 75 on stock costing 40, fully paid. Sales are 300 and profit is 4 * 35
    // = 140. At 23:59 on 28 February it still falls in February.
    sell(c, product(QStringLiteral("B"), 0, 10, 40), 4, 75, QStringLiteral("2026-02-28T23:59:00"));
    const auto data = FinancialIntelligenceService::instance().getFinancialIntelligence();
    EXPECT_DOUBLE_EQ(data.netSales, 200);
    EXPECT_DOUBLE_EQ(data.grossProfit, 40);
    EXPECT_DOUBLE_EQ(data.grossMarginPercentage, 20);
    EXPECT_DOUBLE_EQ(data.receivables, 50);
    // Both products' fixture stock was bought unpaid: 10 * 80 + 10 * 40 = 1200.
    EXPECT_DOUBLE_EQ(data.payables, 1200); // the stock bought unpaid
    // Six months ending with the clock's month run from October to March; January, at index 3, had
    // no sales.
    ASSERT_EQ(data.monthlyTrend.size(), 6U);
    EXPECT_EQ(data.monthlyTrend.front().month, QStringLiteral("Oct"));
    EXPECT_EQ(data.monthlyTrend.back().month, QStringLiteral("Mar"));
    EXPECT_DOUBLE_EQ(data.monthlyTrend.back().sales, 200);
    EXPECT_DOUBLE_EQ(data.monthlyTrend[4].sales, 300); // February, from the month totals
    EXPECT_DOUBLE_EQ(data.monthlyTrend[4].profit, 140);
    EXPECT_DOUBLE_EQ(data.monthlyTrend[3].sales, 0);
    EXPECT_DOUBLE_EQ(data.previousMarginPercentage, 140.0 / 300 * 100);
    EXPECT_DOUBLE_EQ(data.cashProjection30Days, 0.85 * 50 + data.netCash - 1200);
    EXPECT_DOUBLE_EQ(data.netCash, 450); // both sales' payments

    // The cash figure follows corrections and removals of payments.
    const QString direct = QStringLiteral("SELECT COALESCE(SUM(CASE payment_type WHEN 'Received' THEN amount "
                                          "WHEN 'Paid' THEN -amount ELSE 0 END), 0) FROM payments");
    // Each of the two payments rises by 25, giving 500. The payment of 60 inserted afterwards is
    // outgoing, so net cash is 440.
    db().rawQuery(QStringLiteral("UPDATE payments SET amount = amount + 25"));
    db().rawQuery(
        QStringLiteral("INSERT INTO payments (reference_type, reference_id, payment_type, amount, "
                       "payment_method, payment_date, created_by, created_at) VALUES ('Purchase', 1, "
                       "'Paid', 60, 'Cash', '2026-03-11', 1, '2026-03-11')"));
    EXPECT_DOUBLE_EQ(insight_queries::netCash(db()), scalar(direct));
    EXPECT_DOUBLE_EQ(insight_queries::netCash(db()), 440);
    // Removing the outgoing payment takes net cash back to 500.
    db().rawQuery(QStringLiteral("DELETE FROM payments WHERE payment_type = 'Paid'"));
    EXPECT_DOUBLE_EQ(insight_queries::netCash(db()), 500);
}

TEST_F(InsightsTest, TwoActiveDaysGiveThePreliminaryNote)
{
    const auto c = addCustomer();
    const auto p = product(QStringLiteral("Rice"), 0, 100);
    // Two active days totalling 4000 give an average of 2000 per active day.
    sell(c, p, 1, 1000, QStringLiteral("2026-03-01T10:00:00"));
    sell(c, p, 1, 3000, QStringLiteral("2026-03-17T10:00:00"));
    const auto data = SalesForecastService::instance().getSalesForecast();
    EXPECT_EQ(data.methodNote,
              QStringLiteral("Preliminary projection based on initial sales data. Projections "
                             "refine automatically as sales history accumulates."));
    EXPECT_DOUBLE_EQ(data.averageDailySales, 2000);
    // After 18 March, 13 days remain in the month: 13 * 2000 on top of the 4000 already sold.
    EXPECT_DOUBLE_EQ(data.projectedMonthEnd, 13 * 2000 + 4000);
    // The trend has 15 points, starting 9 March, so index 8 is 17 March and index 10 is 19 March,
    // the first future day.
    ASSERT_EQ(data.trend.size(), 15U);
    EXPECT_EQ(data.trend[8].date, QStringLiteral("17 Mar"));
    EXPECT_EQ(data.trend[8].actual, 3000);
    EXPECT_DOUBLE_EQ(*data.trend[10].projected, 2000 * 1.02);
    ASSERT_EQ(data.topProducts.size(), 1U);
    EXPECT_EQ(data.insights[1],
              QStringLiteral("Core Revenue Driver: \"Rice\" generated \u20B94000. Ensure vendor "
                             "supplier lead times are secured to prevent stockouts."));
    EXPECT_EQ(
        SalesForecastService::methodNoteFor(3),
        QStringLiteral("Based on 60-day moving average and trend decomposition (3 active sales days)."));
}

// With no sales at all, every actual and projected point is zero and the whole 100000 target is
// the gap.
TEST_F(InsightsTest, NoSalesOnTheTenthGiveAFlatZeroProjection)
{
    setClock(at(2026, 3, 10));
    const auto data = SalesForecastService::instance().getSalesForecast();
    EXPECT_EQ(data.projectedMonthEnd, 0);
    for (const auto &p : data.trend)
        EXPECT_EQ(p.isFuture ? *p.projected : *p.actual, 0);
    EXPECT_EQ(data.insights[0],
              QStringLiteral("Monthly Target Gap: Projected month-end revenue (\u20B90) is "
                             "\u20B9100000 below your \u20B9100000 target. Increase outreach on "
                             "top-margin items."));
    EXPECT_EQ(data.insights[1],
              QStringLiteral("Customer Acquisition Focus: Expand commercial buyer onboarding to "
                             "establish consistent recurring weekly order volume."));
}

// --- Copilot ---------------------------------------------------------------------------------------------

TEST_F(InsightsTest, IntentRoutingOfTheExampleQuestions)
{
    using I = AiOrchestrator::Intent;
    // Some routes are not the obvious ones: "profit today" and "How is my margin?" go to the
    // month's profit, "overdue stock" goes to overdue receivables and "stock summary" goes to
    // reordering.
    const std::vector<std::pair<const char *, I>> cases = {
        {"What are my sales today?", I::todaySales},
        {"What is my profit today?", I::monthProfit},
        {"Why did margin drop?", I::marginExplanation},
        {"Why did my margin decrease?", I::marginExplanation},
        {"How is my margin?", I::monthProfit},
        {"Show stock summary", I::reorderAttention},
        {"Any overdue stock?", I::overdueReceivables},
        {"What is my gross profit this month?", I::monthProfit},
        {"Which customer payments are overdue?", I::overdueReceivables},
        {"Which products need restocking?", I::reorderAttention},
        {"Which products need reordering?", I::reorderAttention},
        {"What should I focus on today?", I::priorityBriefing},
        {"Explore AI Copilot Questions", I::generalOverview},
        {"Hello", I::generalOverview},
    };
    for (const auto &[question, intent] : cases)
        EXPECT_EQ(AiOrchestrator::routeIntent(QLatin1String(question)), intent) << question;
}

TEST_F(InsightsTest, TodaysSalesAnswer)
{
    const auto c = addCustomer();
    // 10 units at 10000 on stock costing 80 give sales of 100000 and profit of 10 * 9920 = 99200.
    // The amounts are shown with Indian digit grouping.
    sell(c, product(QStringLiteral("A"), 0, 100, 80), 10, 10000, QStringLiteral("2026-03-18T09:00:00"));
    AiOrchestrator &copilot = AiOrchestrator::instance();
    // The conversation starts with one greeting whose action label is the example question.
    ASSERT_EQ(copilot.conversation().size(), 1U);
    EXPECT_EQ(copilot.conversation().front().actionLabel, QStringLiteral("What are my sales today?"));
    // The question is trimmed before it is stored; each ask adds the question and the answer.
    runTask(copilot.ask(QStringLiteral("  What are my sales today?  ")));
    ASSERT_EQ(copilot.conversation().size(), 3U);
    EXPECT_EQ(copilot.conversation()[1].text, QStringLiteral("What are my sales today?"));
    const AiChatMessage &a = copilot.conversation()[2];
    EXPECT_EQ(a.text,
              QStringLiteral("Today (18 March 2026), total recorded sales stand at \u20B91,00,000 with an "
                             "estimated gross profit of \u20B999,200.\n\nAll figures are verified directly "
                             "against today's posted sales invoices in your SQLite ledger."));
    EXPECT_EQ(a.contextLabel, QStringLiteral("Today (18 March 2026)"));
    EXPECT_EQ(a.actionRoute, QStringLiteral("/sales"));
    EXPECT_FALSE(copilot.isProcessing());
    EXPECT_EQ(AiSettingsService::instance().monthlyAiQueryCount(), 1);
    // A blank question adds nothing to the conversation and is not counted toward the monthly
    // queries.
    runTask(copilot.ask(QStringLiteral("   ")));
    EXPECT_EQ(copilot.conversation().size(), 3U);
}

TEST_F(InsightsTest, BriefingAndOverviewAnswers)
{
    product(QStringLiteral("Sugar"), 1);
    AiOrchestrator &copilot = AiOrchestrator::instance();
    // Sugar out of stock gives the critical item and the lack of any sale gives the warning;
    // critical items are listed first.
    runTask(copilot.ask(QStringLiteral("What should I focus on today?")));
    const AiChatMessage &b = copilot.conversation().back();
    EXPECT_EQ(
        b.text,
        QStringLiteral("Here is your Korvane Executive Priority Briefing for today:\n\n"
                       "1. [CRITICAL] 1 product completely out of stock\n"
                       "   Action: Create purchase orders immediately or restock from alternate "
                       "suppliers.\n\n"
                       "2. [WARNING] No new sales transactions recorded in the past 7 days\n"
                       "   Action: Engage existing customers with promotional quotes or seasonal offers."));
    EXPECT_EQ(b.actionRoute, QStringLiteral("/ai_risks"));
    runTask(copilot.ask(QStringLiteral("Explore AI Copilot Questions")));
    const AiChatMessage &o = copilot.conversation().back();
    EXPECT_TRUE(
        o.text.startsWith(QStringLiteral("I evaluated your query against your business records:\n\n")));
    EXPECT_TRUE(
        o.text.endsWith(QStringLiteral("You can ask specific questions like \"What are my sales today?\", "
                                       "\"Which customer payments are overdue?\", or \"Which products need "
                                       "reordering?\".")));
    EXPECT_FALSE(o.actionRoute.has_value());
    EXPECT_EQ(o.actionLabel, QStringLiteral("Explore AI Copilot Questions"));
}

TEST_F(InsightsTest, AStoreFailureBecomesAnErrorNoticeWithTheQuestion)
{
    db().getLowStockCount(); // opened
    {
        // While the exclusive lock is held, the copilot's reads fail and the answer becomes an
        // error notice.
        StoreLock lock(StoreLock::Kind::Exclusive);
        runTask(AiOrchestrator::instance().ask(QStringLiteral("What are my sales today?")));
    }
    const AiChatMessage &notice = AiOrchestrator::instance().conversation().back();
    EXPECT_TRUE(notice.isError);
    EXPECT_TRUE(
        notice.text.startsWith(QStringLiteral("I encountered an error accessing business records: ")));
    EXPECT_TRUE(
        notice.text.endsWith(QStringLiteral(". Please verify that your local database is available.")));
    EXPECT_EQ(notice.retryQuestion, QStringLiteral("What are my sales today?"));
    // The failed question still counts toward the monthly queries.
    EXPECT_EQ(AiSettingsService::instance().monthlyAiQueryCount(), 1);
}

TEST_F(InsightsTest, TheCloudPromptCarriesTheLocalAnswer)
{
    AiChatMessage a;
    a.text = QStringLiteral("Local text");
    a.figures = {{QStringLiteral("Net Sales"), QStringLiteral("\u20B91,000")},
                 {QStringLiteral("Margin"), QStringLiteral("5.0%")}};
    // The figures are joined as "name: value" pairs inside braces after the local text.
    EXPECT_EQ(AiOrchestrator::cloudPrompt(QStringLiteral("How?"), a),
              QStringLiteral(
                  "User Query: \"How?\"\nRequested Response Language: English\n\n"
                  "Verified Local Accounting Figures (Ground Truth):\nLocal text\n"
                  "Figures: {Net Sales: \u20B91,000, Margin: 5.0%}\n\nInstructions:\n"
                  "1. Provide a direct, professional, conversational business explanation in English only.\n"
                  "2. Always respect the numbers above as 100% verified ground truth. Never invent "
                  "financial transactions or different monetary amounts.\n"
                  "3. Keep the answer concise (under 130 words).\n"));
    // With no figures, the Figures line is left empty, giving three line breaks before the
    // instructions.
    a.figures.clear();
    EXPECT_TRUE(AiOrchestrator::cloudPrompt(QStringLiteral("How?"), a)
                    .contains(QStringLiteral("Local text\n\n\nInstructions:")));
}

namespace {

// The copilot fixture with a keyless local cloud endpoint saved in hybrid mode and verified. The
// default reply contains markup, which the tests expect to be passed through as it is.
class CopilotCloudTest : public InsightsTest
{
protected:
    void SetUp() override
    {
        InsightsTest::SetUp();
        SecureStorageService::resetForTesting();
        ASSERT_TRUE(server.listen());
        server.setFallback(FakeHttpServer::Response::json(
            R"({"choices":[{"message":{"role":"assistant","content":"Sales are <b>steady</b>."}}]})"));
        AiSettingsService &settings = AiSettingsService::instance();
        runTask(settings.init());
        AiSettingsService::SaveRequest request;
        request.provider = AiProviderType::customOpenAiCompatible;
        request.mode = AiMode::hybridCloud;
        request.apiEndpoint = server.url(QStringLiteral("/v1")).toString();
        request.modelName = QStringLiteral("llama3");
        runTask(settings.saveSettings(request));
        const AiConnectionResult result = runTask(CloudAiProviderService::instance().testConnection(
            settings.apiEndpoint(), QString(), settings.modelName(), settings.currentProvider()));
        settings.setConnectionState(settings.currentProvider(), result.state, std::nullopt,
                                    result.verifiedModel);
        ASSERT_TRUE(settings.isCloudVerified());
    }
    void TearDown() override
    {
        SecureStorageService::resetForTesting();
        InsightsTest::TearDown();
    }

    TestEngine host;
    FakeHttpServer server;
};

} // namespace

TEST_F(CopilotCloudTest, TheCloudRephrasesTheTextAndKeepsTheLocalFigures)
{
    // The cloud reply replaces the answer text as it arrives, but the three figures and the route
    // come from the local answer.
    runTask(AiOrchestrator::instance().ask(QStringLiteral("What is my profit?")));
    const AiChatMessage &a = AiOrchestrator::instance().conversation().back();
    EXPECT_EQ(a.text, QStringLiteral("Sales are <b>steady</b>."));
    EXPECT_EQ(a.figures.size(), 3U);
    EXPECT_EQ(a.actionRoute, QStringLiteral("/ai_finance"));
    const auto body = nlohmann::ordered_json::parse(server.requests().last().body.toStdString());
    // The second chat message is the prompt built by cloudPrompt, starting with the user's
    // question.
    EXPECT_TRUE(QString::fromStdString(body["messages"][1]["content"].get<std::string>())
                    .startsWith(QStringLiteral("User Query: \"What is my profit?\"\n")));
}

TEST_F(CopilotCloudTest, ACloudFailureShowsTheLocalAnswerAndLogsIt)
{
    // A 503 makes the cloud step fail; the verified local answer is shown instead and is not
    // marked as an error.
    server.setFallback(FakeHttpServer::Response::text("overloaded", 503));
    LogCapture log;
    runTask(AiOrchestrator::instance().ask(QStringLiteral("What is my profit?")));
    const AiChatMessage &a = AiOrchestrator::instance().conversation().back();
    EXPECT_TRUE(
        a.text.startsWith(QStringLiteral("For the current month (March 2026), your verified Gross Profit")));
    EXPECT_FALSE(a.isError);
    EXPECT_TRUE(log.lines().contains(QStringLiteral(
        "Cloud AI synthesis failed: API error (503): overloaded. Returning verified local response.")));
}

// --- Query plans ------------------------------------------------------------------------------------------

namespace {

// Plan lines that walk every sale line or payment: "SCAN sale_items ...", "SCAN si ...", "SCAN payments".
QStringList saleLineScans(DatabaseHelper &db, const QString &sql, const std::vector<Value> &args)
{
    // The pattern is anchored to plan lines that start a full scan of sale_items, of its alias si,
    // or of payments; searches through an index do not match.
    static const QRegularExpression scan(QStringLiteral("^SCAN (sale_items|si|payments)\\b"));
    QStringList found;
    for (const Row &row : db.rawQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, args)) {
        const QString detail = asString(row.value(u"detail"));
        if (scan.match(detail).hasMatch())
            found << detail;
    }
    return found;
}

} // namespace

// One sale is enough for the planner to pick indexes. Every catalogued insight query must avoid
// scanning sale lines or payments.
TEST_F(InsightsTest, NoInsightQueryPlanScansTheSaleLines)
{
    const auto c = addCustomer();
    const auto p = product(QStringLiteral("Rice"), 0, 100);
    sell(c, p, 1, 10, QStringLiteral("2026-03-01T10:00:00"));
    for (const auto &q : insight_queries::catalogue())
        EXPECT_EQ(saleLineScans(db(), q.sql, q.args), QStringList()) << q.name.toStdString();
    // The dashboard queries the insights call.
    const std::vector<Value> period = {QStringLiteral("2026-03-01"), QStringLiteral("2026-03-18T23:59:59")};
    EXPECT_EQ(
        saleLineScans(db(),
                      QStringLiteral("SELECT SUM(si.profit) AS total FROM sale_items si JOIN sales s "
                                     "ON s.id = si.sale_id WHERE s.sale_date >= ? AND s.sale_date <= ?"),
                      period),
        QStringList());
    // What is owed is read from the unpaid bills alone.
    const auto plan = [&](const QString &name) {
        QString details;
        for (const auto &q : insight_queries::catalogue()) {
            if (q.name == name) {
                for (const Row &row : db().rawQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.args))
                    details += asString(row.value(u"detail")) + QLatin1Char('\n');
            }
        }
        return details;
    };
    // Receivables and payables must be read through the overdue indexes, which cover only unpaid
    // bills.
    EXPECT_TRUE(plan(QStringLiteral("receivables")).contains(QStringLiteral("idx_sales_overdue")));
    EXPECT_TRUE(plan(QStringLiteral("payables")).contains(QStringLiteral("idx_purchases_overdue")));
    EXPECT_TRUE(
        plan(QStringLiteral("overduePurchasesTotals")).contains(QStringLiteral("idx_purchases_overdue")));
    // The check catches the natural way of writing the sold quantities, even on this tiny store.
    EXPECT_FALSE(
        saleLineScans(db(),
                      QStringLiteral("SELECT si.product_id, SUM(si.quantity) FROM sale_items si JOIN sales s "
                                     "ON s.id = si.sale_id WHERE s.sale_date >= ? GROUP BY si.product_id"),
                      {QStringLiteral("2026-02-16")})
            .isEmpty());
}
