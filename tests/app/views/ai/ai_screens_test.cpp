/*
 * Widget tests for the AI screens: risk, financial, inventory, forecast and copilot, plus routing
 * through the shell. Each test runs against a ledger fixture with the clock pinned to 18 Mar 2026
 * 10:00. The fixture resets the AI and storage singletons on both sides of every test and seeds
 * one vendor and one customer. It also offers helpers to add products, record sales, open a screen
 * and wait for its load, and read label texts and stat-card tiles. Tests build ledger rows, open a
 * screen, then check tiles, chart shape, exact label strings, filters, dismissals and the routes
 * passed to the navigation callback.
 */
#include "components/data_table_wrapper.h"
#include "components/stat_card.h"
#include "components/toast.h"
#include "core/clock.h"
#include "services/ai/ai_settings_service.h"
#include "services/ai/insights/ai_orchestrator.h"
#include "services/ai/insights/business_risk_service.h"
#include "services/secure_storage_service.h"
#include "support/ledger_fixture.h"
#include "support/run_task.h"
#include "support/store_faults.h"
#include "support/test_engine.h"
#include "views/ai/ai_copilot_screen.h"
#include "views/ai/business_risk_screen.h"
#include "views/ai/financial_intelligence_screen.h"
#include "views/ai/inventory_intelligence_screen.h"
#include "views/ai/sales_forecast_screen.h"
#include "views/main_layout.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

class AiScreensTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // The fixed reading makes "today", overdue checks, the seven-day no-sale window and the
        // "18 Mar 2026" label in the risk test deterministic.
        setClockForTesting([] { return ClockReading{QDateTime(QDate(2026, 3, 18), QTime(10, 0))}; });
        // Singleton state such as dismissed risks, saved settings, stored keys and the copilot
        // conversation would otherwise carry over from the previous test.
        BusinessRiskService::resetForTesting();
        AiSettingsService::resetForTesting();
        SecureStorageService::resetForTesting();
        AiOrchestrator::resetForTesting();
        vendor = addVendor();
        customer = addCustomer(QStringLiteral("Asha Traders"));
    }
    void TearDown() override
    {
        // An empty function replaces the pinned reading so it does not carry into other suites.
        setClockForTesting({});
        BusinessRiskService::resetForTesting();
        AiOrchestrator::resetForTesting();
        AiSettingsService::resetForTesting();
        SecureStorageService::resetForTesting();
        LedgerTest::TearDown();
    }
    // Creates a product and sets its minimum stock level with raw SQL. With stock 0 nothing is
    // bought, so the product has nothing on hand. For example, Sugar with minimum 5 shows up as
    // out of stock.
    std::int64_t product(const QString &name, double minimum, double stock = 0)
    {
        const std::int64_t id = addProduct(name);
        db().rawQuery(QStringLiteral("UPDATE products SET minimum_stock_level = ? WHERE id = ?"),
                      {minimum, id});
        // Stock arrives as one purchase from the fixture vendor at rate 10 dated 2026-01-02. The
        // finance test shows that 100 units leave ₹1000 payable.
        if (stock > 0)
            buy(vendor, id, stock, 10, QStringLiteral("2026-01-02"));
        return id;
    }
    // Records a one-line sale to the fixture customer with the given amount paid. Invoice numbers
    // run INV-1, INV-2 and so on from m_invoice.
    void sell(std::int64_t productId, double quantity, double rate, const QString &date, double paid)
    {
        const auto lines = std::vector{saleLine(productId, quantity, rate)};
        db().saveSaleTransaction(sale(customer, QStringLiteral("INV-%1").arg(++m_invoice), date, lines, paid),
                                 lines);
    }
    // Builds the screen with a callback that appends each requested route to routes, shows it,
    // then polls up to 5 s for loading to end. EXPECT rather than ASSERT means a timeout is
    // recorded but the screen is still returned for further checks.
    template<typename Screen> std::unique_ptr<Screen> open()
    {
        auto screen = std::make_unique<Screen>([this](const QString &route) { routes << route; });
        screen->resize(1280, 900);
        screen->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 5000));
        return screen;
    }
    // Gathers the text of every QLabel below the widget, so tests can check for an exact sentence
    // wherever it sits in the layout.
    static QStringList texts(const QWidget *w)
    {
        QStringList list;
        for (const QLabel *l : w->findChildren<QLabel *>())
            list << l->text();
        return list;
    }
    // Returns the value of the first StatCard whose title matches. A missing tile yields "<no
    // tile>", so the comparison fails with a readable value.
    static QString tileValue(const QWidget *w, const QString &title)
    {
        for (const StatCard *c : w->findChildren<StatCard *>()) {
            if (c->title() == title)
                return c->value();
        }
        return QStringLiteral("<no tile>");
    }

    std::int64_t vendor = 0;
    std::int64_t customer = 0;
    // Incremented before use, so the first sale is INV-1.
    int m_invoice = 0;
    // Routes in the order the screen asked for them.
    QStringList routes;
};

// Counts only named risk cards that carry a non-empty riskId and are visible relative to the
// screen, so cards hidden by a filter drop out of the count.
QList<QWidget *> riskCards(const QWidget *screen)
{
    QList<QWidget *> cards;
    for (QWidget *w : screen->findChildren<QWidget *>(QStringLiteral("riskCard"))) {
        if (!w->property("riskId").toString().isEmpty() && w->isVisibleTo(screen))
            cards << w;
    }
    return cards;
}

} // namespace

TEST_F(AiScreensTest, TheRiskScreenListsFiltersDismissesAndNavigates)
{
    // Sugar has minimum 5 and no stock. Rice has 100 bought unpaid on 2026-01-02, then 10 sold at
    // 1500 (₹15000, unpaid) on 2026-01-20, long before the pinned 18 March.
    product(QStringLiteral("Sugar"), 5);
    const auto rice = product(QStringLiteral("Rice"), 0, 100);
    sell(rice, 10, 1500, QStringLiteral("2026-01-20T10:00:00"), 0); // overdue, ₹15000
    auto screen = open<BusinessRiskScreen>();
    // Lets queued UI updates apply before the cards are counted.
    QCoreApplication::processEvents();
    // Out of stock, overdue sales, overdue purchase, no sale in seven days.
    EXPECT_EQ(riskCards(screen.get()).size(), 4);
    // The four risks split into 2 critical and 2 warnings.
    EXPECT_EQ(tileValue(screen.get(), QStringLiteral("Active Business Risks")), QStringLiteral("4"));
    EXPECT_EQ(tileValue(screen.get(), QStringLiteral("Critical Attention")), QStringLiteral("2"));
    EXPECT_EQ(tileValue(screen.get(), QStringLiteral("Warnings & Advisories")), QStringLiteral("2"));
    EXPECT_TRUE(
        texts(screen.get()).contains(QStringLiteral("Supporting Evidence: Total overdue: \u20B915000")));
    EXPECT_TRUE(texts(screen.get()).contains(QStringLiteral("18 Mar 2026")));

    // The Payment filter leaves two cards, and the overdue-sales card comes first.
    screen->setFilter(QStringLiteral("Payment"));
    QCoreApplication::processEvents();
    ASSERT_EQ(riskCards(screen.get()).size(), 2);
    QWidget *first = riskCards(screen.get()).first();
    EXPECT_EQ(first->property("riskId").toString(), QStringLiteral("risk_pay_overdue_sales_1"));
    QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("viewDetails")), Qt::LeftButton);
    // View Details on the overdue-sales card routes to the buyers list.
    EXPECT_EQ(routes, QStringList{QStringLiteral("/buyers")});
    // Dismissing removes the card from view, leaving one.
    QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("dismiss")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(riskCards(screen.get()).size(), 1);
    // Resolving the last payment card empties the filtered list and shows the noRisks placeholder.
    QTest::mouseClick(riskCards(screen.get()).first()->findChild<QPushButton *>(QStringLiteral("resolve")),
                      Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(riskCards(screen.get()).size(), 0);
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("noRisks")), nullptr);
    // Critical falls from 2 to 1 after both payment cards are gone, so only one of them counted as
    // critical.
    EXPECT_EQ(tileValue(screen.get(), QStringLiteral("Critical Attention")), QStringLiteral("1"));

    // Reset brings back both the dismissed and the resolved card under the still-active Payment
    // filter.
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("resetDismissed")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(riskCards(screen.get()).size(), 2);
    // No risk in this data falls under Expense.
    screen->setFilter(QStringLiteral("Expense"));
    QCoreApplication::processEvents();
    EXPECT_EQ(riskCards(screen.get()).size(), 0);
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("reevaluate")), Qt::LeftButton);
    // Right after the click returns, the screen is not left in its loading state.
    EXPECT_FALSE(screen->isLoading());
}

TEST_F(AiScreensTest, TheFinanceScreenShowsTilesTrendAndSentences)
{
    // 100 bought at 10 (₹1000 payable), then 10 sold at 20 (₹200) with 100 paid.
    const auto rice = product(QStringLiteral("Rice"), 0, 100);
    sell(rice, 10, 20, QStringLiteral("2026-03-05T10:00:00"), 100);
    auto screen = open<FinancialIntelligenceScreen>();
    EXPECT_EQ(tileValue(screen.get(), QStringLiteral("Net Sales")), QStringLiteral("\u20B9200"));
    // FIFO cost of the 10 units sold is 10 × 10 = 100, so gross profit is 200 − 100.
    EXPECT_EQ(tileValue(screen.get(), QStringLiteral("Gross Profit (FIFO)")), QStringLiteral("\u20B9100"));
    EXPECT_EQ(tileValue(screen.get(), QStringLiteral("Vendor Payables")), QStringLiteral("\u20B91000"));
    ASSERT_NE(screen->trendChart(), nullptr);
    QChart *chart = screen->trendChart()->chart();
    auto *bars = qobject_cast<QBarSeries *>(chart->series().first());
    ASSERT_NE(bars, nullptr);
    // Two bar sets with six points each.
    EXPECT_EQ(bars->barSets().size(), 2);
    EXPECT_EQ(bars->barSets()[0]->count(), 6);
    auto *axis = qobject_cast<QCategoryAxis *>(chart->axes(Qt::Vertical).first());
    EXPECT_DOUBLE_EQ(axis->max(), 1250);
    const QStringList shown = texts(screen.get());
    // The only purchase is dated January, so March has none.
    EXPECT_TRUE(shown.contains(QStringLiteral("No purchase transactions recorded this month.")));
    EXPECT_TRUE(shown.contains(QStringLiteral("+\u20B985")));
    EXPECT_TRUE(shown.contains(QStringLiteral("-\u20B91000")));
    EXPECT_TRUE(shown.contains(
        QStringLiteral("Expected cash pressure: Pending vendor liabilities (\u20B91000) exceed "
                       "current cash buffer. Stagger payments or accelerate customer "
                       "collections.")));
}

TEST_F(AiScreensTest, TheInventoryScreenIsOneModelViewTableOfEveryProduct)
{
    // 2,000 products in one statement.
    db().rawQuery(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
                       "INSERT INTO products (sku, name, unit, default_selling_price, minimum_stock_level, "
                       "is_active, created_at, "
                       "updated_at) SELECT 'BULK-' || i, 'Bulk item ' || printf('%04d', i), 'kg', 10, 5, 1, "
                       "'2026-01-01T00:00:00.000', "
                       "'2026-01-01T00:00:00.000' FROM n"));
    // Markup in the name checks later that the details label shows it literally. This product has
    // 100 on hand against a minimum of 10.
    const auto hostile = product(QStringLiteral("<i>Hack</i> & Co"), 10, 100);
    // 10 on hand against a minimum of 30 makes this the single low-stock item.
    const auto low = product(QStringLiteral("Aa critical"), 30, 10);
    (void)low;
    (void)hostile;
    auto screen = open<InventoryIntelligenceScreen>();
    InventoryIntelligenceScreen::Model *model = screen->model();
    // 1999 bulk rows plus the two named products.
    EXPECT_EQ(model->rowCount(), 2001);
    // No widget per row or cell.
    EXPECT_LT(screen->table()->findChildren<QWidget *>().size(), 40);
    EXPECT_EQ(tileValue(screen.get(), QStringLiteral("Total Stock Items")), QStringLiteral("2001"));
    EXPECT_EQ(tileValue(screen.get(), QStringLiteral("OUT OF STOCK")), QStringLiteral("1999"));
    EXPECT_EQ(tileValue(screen.get(), QStringLiteral("Low Stock Risk")), QStringLiteral("1"));
    // Sorted by status, then by name: the first item is selected.
    ASSERT_TRUE(screen->selected().has_value());
    EXPECT_EQ(screen->selected()->productName, QStringLiteral("Bulk item 0001"));
    // Column 6 holds the status text.
    EXPECT_EQ(model->cellAt(0, 6).text, QStringLiteral("OUT OF STOCK"));

    screen->setFilter(QStringLiteral("Low Stock"));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->cellAt(0, 6).text, QStringLiteral("Critical Low"));
    // Column 4 reads "90+ days" for the low item.
    EXPECT_EQ(model->cellAt(0, 4).text, QStringLiteral("90+ days"));
    screen->setFilter(QStringLiteral("Slow Moving"));
    // The Slow Moving filter leaves one row, which the details panel then shows to be the
    // markup-named product.
    ASSERT_EQ(model->rowCount(), 1);
    screen->selectRow(0);
    QLabel *name = screen->findChild<QLabel *>(QStringLiteral("detailsName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("<i>Hack</i> & Co"));
    // Plain-text format keeps the tags from being rendered.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("orderRecommended")), Qt::LeftButton);
    EXPECT_EQ(routes, QStringList{QStringLiteral("/new_purchase")});
}

TEST_F(AiScreensTest, TheForecastScreenWithoutSalesIsFlatAtZero)
{
    auto screen = open<SalesForecastScreen>();
    // With no sales the value axis still tops out at 1250 rather than collapsing to zero.
    EXPECT_DOUBLE_EQ(screen->valueAxisTop(), 1250);
    const QStringList shown = texts(screen.get());
    EXPECT_TRUE(shown.contains(QStringLiteral("No product sales recorded yet.")));
    EXPECT_TRUE(shown.contains(QStringLiteral("No repeat customer orders recorded yet.")));
    EXPECT_TRUE(
        shown.contains(QStringLiteral("Preliminary projection based on initial sales data. Projections "
                                      "refine automatically as sales history accumulates.")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Target: \u20B9100000")));
    EXPECT_EQ(tileValue(screen.get(), QStringLiteral("Projected Month-End Sales")),
              QStringLiteral("\u20B90"));
    // Three series are drawn even with nothing sold.
    EXPECT_EQ(screen->trendChart()->chart()->series().size(), 3);
}

TEST_F(AiScreensTest, TheCopilotAnswersFromTheLedgerAndFollowsSuggestions)
{
    AiCopilotScreen screen([this](const QString &route) { routes << route; });
    screen.resize(1280, 900);
    screen.show();
    // With default settings the chip reads offline mode and the cloud notice stays hidden.
    EXPECT_EQ(screen.modeChip()->text(), QStringLiteral("Offline Safe Mode"));
    EXPECT_FALSE(screen.notice()->isVisible());
    // The greeting's suggestion asks its question.
    auto actions = screen.findChildren<QPushButton *>(QStringLiteral("suggestedAction"));
    ASSERT_EQ(actions.size(), 1);
    QTest::mouseClick(actions.first(), Qt::LeftButton);
    // QTRY_COMPARE spins the event loop until the greeting, the question and its answer are in the
    // conversation. The answer is dated from the pinned clock.
    QTRY_COMPARE(AiOrchestrator::instance().conversation().size(), 3U);
    EXPECT_TRUE(AiOrchestrator::instance().conversation()[2].text.startsWith(
        QStringLiteral("Today (18 March 2026)")));

    // Typed text is plain text.
    screen.input()->setText(QStringLiteral("  <b>What should I focus on?</b> "));
    // Pressing Return submits the text, which adds a question and an answer and clears the input.
    QTest::keyClick(screen.input(), Qt::Key_Return);
    QTRY_COMPARE(AiOrchestrator::instance().conversation().size(), 5U);
    EXPECT_TRUE(screen.input()->text().isEmpty());
    QCoreApplication::processEvents();
    bool literal = false;
    for (const QLabel *l : screen.findChildren<QLabel *>(QStringLiteral("messageText"))) {
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
        // The stored question has its outer spaces trimmed but keeps its tags, shown as plain
        // text.
        literal = literal || l->text() == QStringLiteral("<b>What should I focus on?</b>");
    }
    EXPECT_TRUE(literal);
    // The briefing's action opens the risk screen.
    actions = screen.findChildren<QPushButton *>(QStringLiteral("suggestedAction"));
    QPushButton *last = nullptr;
    for (QPushButton *b : actions) {
        // "&&" is Qt's escape for a literal "&" in button text.
        if (b->text() == QStringLiteral("Suggested Action: Open Risk && Action Center"))
            last = b;
    }
    ASSERT_NE(last, nullptr);
    QTest::mouseClick(last, Qt::LeftButton);
    EXPECT_EQ(routes, QStringList{QStringLiteral("/ai_risks")});
    // Two questions were asked: the suggestion and the typed one.
    EXPECT_EQ(AiSettingsService::instance().monthlyAiQueryCount(), 2);
}

TEST_F(AiScreensTest, TheCopilotShowsTheNotVerifiedNoticeInHybridMode)
{
    TestEngine host;
    runTask(AiSettingsService::instance().init());
    AiSettingsService::SaveRequest request;
    request.provider = AiProviderType::gemini;
    request.mode = AiMode::hybridCloud;
    request.apiKey = QStringLiteral("key");
    // Gemini in hybrid mode is saved with a key but never tested, so its state stays "Saved (Not
    // Tested)".
    runTask(AiSettingsService::instance().saveSettings(request));
    AiCopilotScreen screen;
    screen.show();
    EXPECT_EQ(screen.modeChip()->text(), QStringLiteral("Saved (Not Tested)"));
    // Hybrid mode without verification makes the notice visible and explains that answers come
    // from local records.
    EXPECT_TRUE(screen.notice()->isVisible());
    EXPECT_TRUE(texts(&screen).contains(QStringLiteral(
        "Hybrid Cloud AI is not verified (Saved (Not Tested)). Copilot answers are safely computed from "
        "local SQLite "
        "records. Verify your Google Gemini key in Settings to unlock conversational explanations.")));
}

TEST_F(AiScreensTest, TheShellOpensEveryAiScreen)
{
    MainLayout shell;
    shell.resize(1280, 800);
    shell.show();
    const std::pair<const char *, const char *> screens[] = {
        {"/ai_copilot", "AiCopilotScreen"},
        {"/ai_inventory", "InventoryIntelligenceScreen"},
        {"/ai_finance", "FinancialIntelligenceScreen"},
        {"/ai_forecast", "SalesForecastScreen"},
        {"/ai_risks", "BusinessRiskScreen"},
    };
    // findChild by name matches objectName, so each screen must set its objectName to its class
    // name. QTRY_VERIFY2 polls until the screen appears and reports the route if it does not.
    for (const auto &[route, name] : screens) {
        shell.navigate(QLatin1String(route));
        QTRY_VERIFY2(shell.findChild<QWidget *>(QLatin1String(name)) != nullptr, route);
    }
}

TEST_F(AiScreensTest, AFailedLoadLeavesTheLoadingStateAndSaysWhy)
{
    // Touches the store before the exclusive lock is taken, so the lock is applied to an
    // already-opened store.
    db().getLowStockCount(); // opened
    StoreLock lock(StoreLock::Kind::Exclusive);
    // Returns the text of the first Toast on the screen, or an empty string if there is none.
    const auto failure = [](const QWidget *screen) {
        for (const Toast *t : screen->findChildren<Toast *>())
            return t->text();
        return QString();
    };
    // open() still expects loading to end, so a failed load must clear the loading state as well
    // as show a toast.
    auto finance = open<FinancialIntelligenceScreen>();
    EXPECT_TRUE(failure(finance.get()).startsWith(QStringLiteral("Failed to load financial intelligence: ")))
        << failure(finance.get()).toStdString();
    // On failure no trend chart is built.
    EXPECT_EQ(finance->trendChart(), nullptr);
    auto inventory = open<InventoryIntelligenceScreen>();
    EXPECT_TRUE(
        failure(inventory.get()).startsWith(QStringLiteral("Failed to load inventory intelligence: ")));
    // The inventory model stays empty when its load fails.
    EXPECT_EQ(inventory->model()->rowCount(), 0);
    auto forecast = open<SalesForecastScreen>();
    EXPECT_TRUE(failure(forecast.get()).startsWith(QStringLiteral("Failed to load sales forecast: ")));
}
