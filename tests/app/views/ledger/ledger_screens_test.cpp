/*
 * Drives the stock and payments list screens against a seeded ledger and checks their table cells,
 * status words and summary tiles, plus the sign rule of payment amounts and a hand-run screenshot
 * pass over the shell. Each fixture test pins the clock to one fixed instant in SetUp. It then
 * seeds vendors, customers, products and bills through the LedgerTest helpers before opening a
 * screen. Searches are typed into the screen's search field and flushed before counts are read.
 */
#include "components/list_page.h"
#include "components/search_field.h"
#include "components/stat_card.h"
#include "controllers/payments_ledger.h"
#include "controllers/stock_controller.h"
#include "support/app_look.h"
#include "support/ledger_fixture.h"
#include "views/bills/bill_list_screen.h"
#include "views/main_layout.h"
#include "views/payments/payments_screen.h"
#include "views/reports/report_screen.h"
#include "views/stock/stock_screen.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTest>

#include <limits>
#include <memory>

namespace {

class LedgerScreensTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Every date the screens format or compare is read against this one reading, so it comes
        // out the same on each run.
        setClockForTesting([] { return ClockReading{QDateTime(QDate(2026, 1, 10), QTime(12, 0))}; });
    }

    // Builds the screen at a fixed desktop size and shows it before any assertion; the caller owns
    // the returned widget, which is destroyed when the test ends.
    template<typename Screen> std::unique_ptr<Screen> open()
    {
        auto screen = std::make_unique<Screen>();
        screen->resize(1280, 800);
        screen->show();
        return screen;
    }
    // Collects the text of every column of one row, left to right, so a whole row compares in one
    // expectation.
    static QStringList rowTexts(const ListTableModel &model, int row)
    {
        QStringList texts;
        for (int c = 0; c < model.columnCount(); ++c)
            texts << model.cellAt(row, c).text;
        return texts;
    }
};

} // namespace

TEST_F(LedgerScreensTest, StockLevelsValuesAndTiles)
{
    const auto vendor = addVendor();
    const auto buyer = addCustomer();
    const auto none = addProduct(QStringLiteral("Empty Shelf"));          // no batches
    const auto atMin = addProduct(QStringLiteral("Toor Dal"));            // minimum 1, holds 1
    const auto above = addProduct(QStringLiteral("Basmati Rice"), "bag"); // holds 2
    const auto crumbs = addProduct(QStringLiteral("Sugar"));              // 0.3 bought, 0.1 + 0.2 sold
    // Costs: 1 × 50 = 50 for the dal, 2 × 40.5 = 81 for the rice and 0.3 × 10 = 3 for the sugar;
    // these feed the value column and the value tile below.
    buy(vendor, atMin, 1, 50);
    buy(vendor, above, 2, 40.5);
    buy(vendor, crumbs, 0.3, 10);
    // Two sales use up the sugar in floating point, which leaves a remainder a few units in the
    // last place away from zero instead of exactly zero. The invoice number is built from the
    // quantity, so the two bills get different numbers.
    for (const double q : {0.1, 0.2}) {
        const auto line = saleLine(crumbs, q, 20);
        db().saveSaleTransaction(
            sale(buyer, QStringLiteral("INV-%1").arg(q), QStringLiteral("2026-01-05"), {line}), {line});
    }
    auto screen = open<StockScreen>();
    // Rows are only shown with the Table body, so this is checked before any cell is read.
    ASSERT_EQ(screen->body(), ListPage::Body::Table);
    const ListTableModel &m = screen->model();
    // Rows follow the order the products were added, not their names: Empty Shelf, Toor Dal,
    // Basmati Rice, Sugar.
    ASSERT_EQ(m.rowCount(), 4);
    // A product with no batches still gets a row, at zero quantity and zero value, marked out of
    // stock; the default unit is shown in capitals as KG.
    EXPECT_EQ(rowTexts(m, 0),
              (QStringList{"Empty Shelf", "KG", "0.0 KG", "\u20B910.00", "\u20B90.00", "OUT OF STOCK"}));
    // Toor Dal holds 1, which the status column reads as low stock rather than in stock.
    EXPECT_EQ(m.cellAt(1, 5).text, QStringLiteral("LOW STOCK"));
    // The value is quantity times purchase price: 2 × 40.5 = 81.
    EXPECT_EQ(rowTexts(m, 2),
              (QStringList{"Basmati Rice", "BAG", "2.0 BAG", "\u20B910.00", "\u20B981.00", "IN STOCK"}));
    // A remainder of a few units in the last place is none.
    EXPECT_EQ(m.cellAt(3, 2).text, QStringLiteral("0.0 KG"));
    EXPECT_EQ(m.cellAt(3, 5).text, QStringLiteral("OUT OF STOCK"));
    // Tiles: 4 products, the empty one included; units 0 + 1 + 2 + the sugar remainder = 3.0;
    // value 0 + 50 + 81 + the remainder's worth = 131.00.
    EXPECT_EQ(screen->tile(0)->value(), QStringLiteral("4"));
    EXPECT_EQ(screen->tile(1)->value(), QStringLiteral("3.0"));
    EXPECT_EQ(screen->tile(2)->value(), QStringLiteral("\u20B9131.00"));
    (void)none;
}

TEST_F(LedgerScreensTest, StockThatCannotBeReadIsReportedNotShownAsEmpty)
{
    addProduct(QStringLiteral("Toor Dal"));
    // Renaming the batch table makes the stock query fail while products still exist, so the
    // screen must report the failure instead of listing products with no stock.
    db().rawQuery(QStringLiteral("ALTER TABLE stock_batches RENAME TO stock_batches_gone"));
    auto screen = open<StockScreen>();
    EXPECT_EQ(screen->body(), ListPage::Body::Error);
    EXPECT_TRUE(screen->errorText().startsWith(QStringLiteral("Failed to load stock: ")));
}

TEST_F(LedgerScreensTest, PaymentsTableTilesChannelsAndSearch)
{
    const auto buyer = addCustomer(QStringLiteral("Meena Stores"));
    const auto seller = addVendor(QStringLiteral("Ravi Farms"));
    const auto rice = addProduct(QStringLiteral("Basmati Rice"));
    // The purchase totals 10 × 10 = 100 with 60 paid, and the sale of 1 × 1234567.5 is paid in
    // full; the amount column shows what was paid, so the purchase row reads 60, not 100.
    const auto bought = purchaseLine(rice, 10, 10);
    db().savePurchaseTransaction(
        purchase(seller, QStringLiteral("PUR-7"), QStringLiteral("2026-01-10"), {bought}, 60), {bought});
    const auto sold = saleLine(rice, 1, 1234567.5);
    db().saveSaleTransaction(
        sale(buyer, QStringLiteral("INV-9"), QStringLiteral("2026-01-09"), {sold}, 1234567.5), {sold});
    auto screen = open<PaymentsScreen>();
    ASSERT_EQ(screen->body(), ListPage::Body::Table);
    const ListTableModel &m = screen->model();
    ASSERT_EQ(m.rowCount(), 2);
    // Newest first: the later-dated purchase comes before the sale. Money paid out carries a minus
    // sign, the channel column shows Cash, an em dash fills the sixth column and the status reads
    // SETTLED.
    EXPECT_EQ(rowTexts(m, 0), (QStringList{"10 Jan 2026", "Ravi Farms", "PUR-7", "-\u20B960.00", "Cash",
                                           "\u2014", "SETTLED"}));
    // Amounts are grouped in the Indian way, three digits and then pairs: 1234567.50 becomes
    // 12,34,567.50.
    EXPECT_EQ(m.cellAt(1, 3).text, QStringLiteral("+\u20B912,34,567.50"));
    // Tile 1 holds the money received from the sale and tile 2 the 60 paid out; tile 0 stays at
    // zero for this data.
    EXPECT_EQ(screen->tile(0)->value(), QStringLiteral("\u20B90.00"));
    EXPECT_EQ(screen->tile(1)->value(), QStringLiteral("\u20B912,34,567.50"));
    EXPECT_EQ(screen->tile(2)->value(), QStringLiteral("\u20B960.00"));
    EXPECT_TRUE(PaymentsLedger::channels().contains(QStringLiteral("Credit Card")));

    // The lower-case search still matches Meena Stores, so matching ignores letter case; flush
    // applies it before the count is read.
    screen->searchField()->setText(QStringLiteral("meena"));
    screen->searchField()->flush();
    EXPECT_EQ(m.rowCount(), 1);
    // The channel filter adds to the search: no Cheque payment exists, so the page switches to its
    // Empty body.
    screen->channelField()->setCurrentText(QStringLiteral("Cheque"));
    EXPECT_EQ(screen->body(), ListPage::Body::Empty);
}

TEST(PaymentsSettledTextTest, OneSignFromTheDirectionAndTheAmount)
{
    // Each case gives the direction, the signed amount and the expected text. The sign is plus
    // when the direction and the amount's sign agree, so a negative inflow or a negative outflow
    // flips it.
    const struct
    {
        bool inflow;
        double amount;
        const char *text;
    } cases[] = {
        {true, 500, "+\u20B9500.00"},
        {false, 500, "-\u20B9500.00"},
        {true, -500, "-\u20B9500.00"}, // a reversal of money received
        {false, -500, "+\u20B9500.00"},
        {true, 0, "+\u20B90.00"},
        {true, 123456789.125, "+\u20B912,34,56,789.13"},
    };
    // The last case pins the rounding: 123456789.125 is exact in binary and rounds half away from
    // zero to .13, grouped as 12,34,56,789. Zero takes a plus, and streaming the amount names the
    // failing case.
    for (const auto &c : cases)
        EXPECT_EQ(PaymentsScreen::settledText(c.inflow, c.amount), QString::fromUtf8(c.text)) << c.amount;
}

// Screenshots of the ledger screens in the shell on a big store, for looking at them: run with
// --gtest_also_run_disabled_tests --gtest_filter='*LedgerShots*', LEDGER_SHOTS=<folder> and
// LEDGER_SHOTS_STORE=<a business.db>, which is copied first.
TEST_F(LedgerScreensTest, DISABLED_LedgerShots)
{
    // Shots go to the temp folder when LEDGER_SHOTS is unset, but a store path must be given.
    const QString out = qEnvironmentVariable("LEDGER_SHOTS", QDir::tempPath());
    const QString store = qEnvironmentVariable("LEDGER_SHOTS_STORE");
    ASSERT_FALSE(store.isEmpty());
    // The open database is dropped first so the copied file is the one read next; QFile::copy does
    // not overwrite an existing file, hence the remove just before it.
    DatabaseHelper::resetForTesting();
    const QString target = QDir(supportDir()).filePath(QStringLiteral("business.db"));
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(store, target));
    AppLook look;
    MainLayout shell;
    shell.resize(1440, 960);
    shell.show();
    // Each shot waits 400 ms so navigation and painting can finish, then saves a grab of the whole
    // shell.
    const auto shoot = [&](const QString &file) {
        QTest::qWait(400);
        ASSERT_TRUE(shell.grab().save(QDir(out).filePath(file)));
    };
    // Returns the first table view under the current screen, used to scroll a list to its end.
    const auto table = [&] { return shell.currentScreen()->findChild<QTableView *>(); };

    shell.navigate(QStringLiteral("/sales"));
    shoot(QStringLiteral("ledger_0_sales.png"));
    table()->scrollToBottom();
    shoot(QStringLiteral("ledger_1_sales_end.png"));
    auto *sales = qobject_cast<BillListScreen *>(shell.currentScreen());
    ASSERT_NE(sales, nullptr);
    // The sales list is searched through its own field and flushed, so the shot shows the narrowed
    // rows.
    sales->searchField()->setText(QStringLiteral("menon"));
    sales->searchField()->flush();
    shoot(QStringLiteral("ledger_2_sales_search.png"));
    shell.navigate(QStringLiteral("/purchases"));
    shoot(QStringLiteral("ledger_3_purchases.png"));
    shell.navigate(QStringLiteral("/payments"));
    shoot(QStringLiteral("ledger_4_payments.png"));
    shell.navigate(QStringLiteral("/stock"));
    shoot(QStringLiteral("ledger_5_stock.png"));
    shell.navigate(QStringLiteral("/reports"));
    auto *reports = qobject_cast<ReportScreen *>(shell.currentScreen());
    ASSERT_NE(reports, nullptr);
    // Shots 0 to 5 are taken above, so the report shots go on from 6: the five reports take 6 to
    // 10, the profit search 11 and the profit end 12.
    int n = 6;
    for (const auto kind :
         {ReportController::Kind::Sales, ReportController::Kind::Purchase, ReportController::Kind::Stock,
          ReportController::Kind::Profit, ReportController::Kind::EditLog}) {
        reports->selectReport(kind);
        shoot(QStringLiteral("ledger_%1_report.png").arg(n++));
    }
    reports->selectReport(ReportController::Kind::Profit);
    reports->searchField()->setText(QStringLiteral("meena"));
    reports->searchField()->flush();
    shoot(QStringLiteral("ledger_%1_profit_search.png").arg(n++));
    // The search is cleared before scrolling, so the last shot shows the end of the full profit
    // list.
    reports->searchField()->setText(QString());
    reports->searchField()->flush();
    // The scroll is skipped when the current screen has no table view.
    if (QTableView *lines = table())
        lines->scrollToBottom();
    shoot(QStringLiteral("ledger_%1_profit_end.png").arg(n));
}
