/*
 * Tests the ledger's dashboard queries. These are period sums of sales, purchases and profit, a
 * per-day chart, stock value, low-stock and overdue counts, sellers' pending balances and the ten
 * latest bill lines. The fixture starts each test with one vendor, one customer and a purchase of
 * 1000 rice at 20; the helpers add dated bills with numbered invoices. Period bounds are date-time
 * texts compared as text, and the overdue count follows a clock set by the test. The last test
 * builds a random history and compares each query with a plain SQL form that either forbids an
 * index or names one.
 */
#include "core/clock.h"
#include "database/ledger/ledger_error.h"
#include "models/model_parsing.h"
#include "support/ledger_fixture.h"

#include <QDate>

#include <random>

namespace {

class DashboardQueriesTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        // The opening purchase makes every rice unit cost 20, which the profit and pending figures
        // below rely on. It is dated well before the test periods.
        LedgerTest::SetUp();
        vendor = addVendor();
        buyer = addCustomer();
        rice = addProduct(QStringLiteral("Rice"));
        buy(vendor, rice, 1000, 20, QStringLiteral("2025-06-01"));
    }

    // A one-line sale of rice at `when` (a date-time text as stored); returns the bill's id.
    std::int64_t sellAt(const QString &when, double quantity, double rate, double paid = 0.0)
    {
        const auto line = saleLine(rice, quantity, rate);
        // The invoice counter is shared with buyAt, so invoice numbers depend on the order of
        // calls across both helpers.
        db().saveSaleTransaction(sale(buyer, QStringLiteral("INV-%1").arg(++invoice), when, {line}, paid),
                                 {line});
        // With a single writer the bill just saved has the largest id.
        return static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM sales")));
    }

    std::int64_t buyAt(const QString &when, const std::vector<PurchaseItemModel> &lines, double paid = 0.0)
    {
        db().savePurchaseTransaction(
            purchase(vendor, QStringLiteral("PUR-%1").arg(++invoice), when, lines, paid), lines);
        return static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM purchases")));
    }

    // Creates a product with a chosen minimum stock level and no stock; the SKU follows the
    // fixture's "SKU-" plus name form.
    std::int64_t addProductWithMinimum(const QString &name, double minimum, bool active = true)
    {
        ProductModel p;
        p.sku = QStringLiteral("SKU-") + name;
        p.name = name;
        p.unit = QStringLiteral("kg");
        p.minimumStockLevel = minimum;
        p.isActive = active;
        return *db().createProduct(p).id;
    }

    std::int64_t vendor = 0;
    std::int64_t buyer = 0;
    std::int64_t rice = 0;
    int invoice = 0;
};

const QString kStart = QStringLiteral("2026-03-01");
// The end stops at whole seconds, so a time later within that last second is greater as text and
// falls outside.
const QString kEnd = QStringLiteral("2026-03-18T23:59:59");

} // namespace

TEST_F(DashboardQueriesTest, PeriodSumsCompareDateTextsWithTheBounds)
{
    sellAt(QStringLiteral("2026-02-28T23:59:59.999"), 1, 1000); // the day before
    sellAt(QStringLiteral("2026-03-01T00:00:00.000"), 1, 100);
    // Only the 100 and 200 sales fall inside. The last-second sale and the purchase of 7000 both
    // compare above the end text.
    sellAt(QStringLiteral("2026-03-18T23:59:58.999"), 1, 200);
    sellAt(QStringLiteral("2026-03-18T23:59:59.500"), 1, 5000); // after the end text
    buyAt(QStringLiteral("2026-03-18T23:59:59.001"), {purchaseLine(rice, 1, 7000)});
    // This bill is 2 × 30 + 1 × 10 = 70, the only purchase inside.
    buyAt(QStringLiteral("2026-03-05T10:00:00.000"), {purchaseLine(rice, 2, 30), purchaseLine(rice, 1, 10)});

    EXPECT_EQ(db().getDashboardSales(kStart, kEnd), 300.0);
    EXPECT_EQ(db().getDashboardPurchases(kStart, kEnd), 70.0);
    // Every unit cost 20: profits 80 and 180.
    EXPECT_EQ(db().getDashboardProfit(kStart, kEnd), 260.0);

    // A range with no bills and a reversed range both give zero sums and an empty chart.
    for (const auto &[start, end] :
         {std::pair{QStringLiteral("2030-01-01"), QStringLiteral("2030-01-31T23:59:59")}, {kEnd, kStart}}) {
        EXPECT_EQ(db().getDashboardSales(start, end), 0.0);
        EXPECT_EQ(db().getDashboardPurchases(start, end), 0.0);
        EXPECT_EQ(db().getDashboardProfit(start, end), 0.0);
        EXPECT_TRUE(db().getDashboardChartData(start, end).empty());
    }
}

TEST_F(DashboardQueriesTest, ChartHasOneRowPerDayWithABillOldestFirst)
{
    // Purchases and sales are summed per date and then merged. Two sales on one day add up to 150,
    // a day with only purchases shows 0 for sales, and days without bills do not appear.
    sellAt(QStringLiteral("2026-03-04T09:00:00.000"), 1, 100);
    sellAt(QStringLiteral("2026-03-04T18:30:00.000"), 1, 50);
    buyAt(QStringLiteral("2026-03-04T12:00:00.000"), {purchaseLine(rice, 1, 40)});
    buyAt(QStringLiteral("2026-03-02T12:00:00.000"), {purchaseLine(rice, 1, 25), purchaseLine(rice, 1, 5)});
    sellAt(QStringLiteral("2026-03-10T12:00:00.000"), 1, 70);
    // This sale falls after the end text.
    sellAt(QStringLiteral("2026-03-19T00:00:00.000"), 1, 999); // outside

    const Rows rows = db().getDashboardChartData(kStart, kEnd);
    const Rows expected = {
        {{QStringLiteral("t_date"), QStringLiteral("2026-03-02")},
         {QStringLiteral("p_total"), 30.0},
         {QStringLiteral("s_total"), 0.0}},
        {{QStringLiteral("t_date"), QStringLiteral("2026-03-04")},
         {QStringLiteral("p_total"), 40.0},
         {QStringLiteral("s_total"), 150.0}},
        {{QStringLiteral("t_date"), QStringLiteral("2026-03-10")},
         {QStringLiteral("p_total"), 0.0},
         {QStringLiteral("s_total"), 70.0}},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(DashboardQueriesTest, StockValueCountsActiveBatchesHoldingStock)
{
    // The opening batch holds 1000 at 20; selling all 1000 leaves a batch that counts for nothing.
    EXPECT_EQ(db().getDashboardStockValue(), 1000 * 20.0);
    sellAt(QStringLiteral("2026-03-02T10:00:00.000"), 1000, 30); // rice batch now empty
    EXPECT_EQ(db().getDashboardStockValue(), 0.0);

    const auto dal = addProduct(QStringLiteral("Dal"));
    buy(vendor, dal, 10, 2.5);
    const auto kept = buy(vendor, dal, 4, 100);
    const auto retired = buy(vendor, dal, 3, 1000);
    db().update(QStringLiteral("stock_batches"), {{QStringLiteral("is_active"), std::int64_t{0}}},
                QStringLiteral("id = ?"), {retired});
    // The first two dal batches give 10 × 2.5 + 4 × 100 = 425. The retired batch of 3 × 1000 is
    // left out.
    EXPECT_EQ(db().getDashboardStockValue(), 25.0 + 400.0);
    // A negative remainder is not stock.
    db().update(QStringLiteral("stock_batches"), {{QStringLiteral("remaining_quantity"), -2.0}},
                QStringLiteral("id = ?"), {kept});
    // Setting that batch's remainder to -2 removes it from the sum instead of reducing it.
    EXPECT_EQ(db().getDashboardStockValue(), 25.0);
}

TEST_F(DashboardQueriesTest, LowStockCountsActiveProductsAtOrBelowTheirMinimum)
{
    // Rice: 1000 in stock over a minimum of 1.
    EXPECT_EQ(db().getLowStockCount(), 0);
    addProductWithMinimum(QStringLiteral("Empty, minimum 0"), 0);                  // 0 <= 0
    addProductWithMinimum(QStringLiteral("Inactive and empty"), 5, false);         // never
    const auto atMinimum = addProductWithMinimum(QStringLiteral("At minimum"), 4); // 4 <= 4
    buy(vendor, atMinimum, 4, 10);
    const auto above = addProductWithMinimum(QStringLiteral("Above"), 4);
    buy(vendor, above, 3, 10);
    buy(vendor, above, 2, 10);
    const auto retired = addProductWithMinimum(QStringLiteral("Only retired stock"), 1);
    const auto batch = buy(vendor, retired, 50, 10);
    db().update(QStringLiteral("stock_batches"), {{QStringLiteral("is_active"), std::int64_t{0}}},
                QStringLiteral("id = ?"), {batch});

    // The three low products are the one with minimum 0 and no stock, the one at exactly its
    // minimum, and the one whose stock is only in a retired batch, which counts as 0 ≤ 1. The
    // inactive one is never counted, and 3 + 2 = 5 is above 4.
    EXPECT_EQ(db().getLowStockCount(), 3);
    sellAt(QStringLiteral("2026-03-02T10:00:00.000"), 1000, 30); // rice empties: 0 <= 1
    // Rice's 1000 are all sold, so its stock of 0 is at or below its minimum of 1.
    EXPECT_EQ(db().getLowStockCount(), 4);
}

TEST_F(DashboardQueriesTest, SellerPendingSumsOpenBalancesOfActiveSellers)
{
    const auto second = addVendor(QStringLiteral("Kisan Traders"));
    const auto closed = addVendor(QStringLiteral("Closed Mills"));
    // Each bill has a single line whose amount is the bill total, with the given amount paid.
    auto bill = [&](std::int64_t seller, double total, double paid) {
        const auto lines = std::vector{purchaseLine(rice, 1, total)};
        db().savePurchaseTransaction(purchase(seller, QStringLiteral("PUR-S%1").arg(++invoice),
                                              QStringLiteral("2026-03-02"), lines, paid),
                                     lines);
    };
    bill(second, 500, 100); // 400 owed
    bill(second, 300, 0);   // 300 owed
    bill(closed, 9000, 0);
    VendorModel closedSeller = *db().getVendorById(closed);
    closedSeller.isActive = false;
    // The closed seller's unpaid 9000 stays in the store but leaves the list once the seller is
    // inactive.
    db().updateVendor(closedSeller);
    // The first seller still owes the opening 20,000; an overpaid bill adds nothing.
    bill(vendor, 100, 150);

    const Rows expected = {
        {{QStringLiteral("name"), QStringLiteral("Ravi Farms")}, {QStringLiteral("amount"), 20000.0}},
        {{QStringLiteral("name"), QStringLiteral("Kisan Traders")}, {QStringLiteral("amount"), 700.0}},
    };
    // The fixture vendor owes the unpaid opening 1000 × 20 = 20000, and overpaying a later bill
    // does not lower it. The second seller owes 400 + 300 = 700.
    EXPECT_EQ(db().getDashboardSellerPending(), expected);
}

TEST_F(DashboardQueriesTest, RecentTransactionsListBillLinesNewestFirst)
{
    const auto dal = addProduct(QStringLiteral("Toor Dal"), QStringLiteral("bag"));
    const auto retired = addProduct(QStringLiteral("Old Oil"));
    // Sets packs and amount per pack on a line; the quantity stays as given.
    auto packed = [](PurchaseItemModel line, double packs, double perPack) {
        line.unitQty = packs;
        line.kgPerUnit = perPack;
        return line;
    };
    // The bill is 1000 + 30 + 5 + 12 = 1047 with 100 paid, so it is Partial. Its total still
    // includes the line of the product deactivated afterwards.
    const auto billId =
        buyAt(QStringLiteral("2026-03-10T11:00:00.000"),
              {packed(purchaseLine(dal, 50, 20, QStringLiteral("bag")), 2, 25), purchaseLine(rice, 3, 10),
               purchaseLine(retired, 1, 5), purchaseLine(dal, 1.5, 8)},
              100);
    db().deactivateProduct(retired);
    // 2 × 30 = 60 fully paid makes this sale Paid. Its invoice is INV-2 because buyAt used 1.
    const auto saleId = sellAt(QStringLiteral("2026-03-11T09:00:00.000"), 2, 30, 60);

    const Rows rows = db().getDashboardRecentTransactions();
    // Rows are the sale, then the three purchase lines of active products, then the opening
    // purchase.
    ASSERT_EQ(rows.size(), 5u); // and the opening purchase last
    const Row expectedSale = {{QStringLiteral("date"), QStringLiteral("2026-03-11T09:00:00.000")},
                              {QStringLiteral("type"), QStringLiteral("Sale")},
                              {QStringLiteral("party"), QStringLiteral("Meena Stores")},
                              {QStringLiteral("product"), QStringLiteral("Rice")},
                              {QStringLiteral("quantity"), QStringLiteral("2.0 KG (0.0x0.0)")},
                              {QStringLiteral("amount"), 60.0},
                              {QStringLiteral("status"), QStringLiteral("Paid")},
                              {QStringLiteral("invoice_number"), QStringLiteral("INV-2")},
                              {QStringLiteral("payment_method"), QStringLiteral("Cash")},
                              {QStringLiteral("id"), saleId}};
    EXPECT_EQ(rows[0], expectedSale);
    // The purchase's three lines of active products, each with the bill's total, in bill order.
    const QString quantities[] = {QStringLiteral("50.0 BAG (2.0x25.0)"), QStringLiteral("3.0 KG (0.0x0.0)"),
                                  QStringLiteral("1.5 BAG (0.0x0.0)")};
    for (int i = 0; i < 3; ++i) {
        const Row &row = rows[1 + i];
        EXPECT_EQ(row.value(u"type"), Value(QStringLiteral("Purchase")));
        EXPECT_EQ(row.value(u"party"), Value(QStringLiteral("Ravi Farms")));
        EXPECT_EQ(row.value(u"quantity"), Value(quantities[i]));
        EXPECT_EQ(row.value(u"amount"), Value(1000.0 + 30 + 5 + 12));
        EXPECT_EQ(row.value(u"status"), Value(QStringLiteral("Partial")));
        EXPECT_EQ(row.value(u"id"), Value(billId));
    }
    EXPECT_EQ(rows[2].value(u"product"), Value(QStringLiteral("Rice")));
    EXPECT_EQ(rows[4].value(u"date"), Value(QStringLiteral("2025-06-01T00:00:00.000")));
}

TEST_F(DashboardQueriesTest, RecentTransactionsStopAtTenRows)
{
    // Twelve sales plus the opening purchase make thirteen lines; the newest ten run from day 12
    // down to day 3.
    for (int day = 1; day <= 12; ++day)
        sellAt(QStringLiteral("2026-03-%1T10:00:00.000").arg(day, 2, 10, QLatin1Char('0')), 1, 10);
    const Rows rows = db().getDashboardRecentTransactions();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front().value(u"date"), Value(QStringLiteral("2026-03-12T10:00:00.000")));
    EXPECT_EQ(rows.back().value(u"date"), Value(QStringLiteral("2026-03-03T10:00:00.000")));
}

TEST_F(DashboardQueriesTest, OverdueSalesAreUnpaidAndMoreThanThirtyDaysOldByTheLocalClock)
{
    sellAt(QStringLiteral("2026-01-01T10:00:00.000"), 1, 100);      // long overdue
    sellAt(QStringLiteral("2026-01-01T10:00:00.000"), 1, 100, 100); // paid
    // This sale still owes 60 and sits on the last moment of its day. The sale at the next
    // midnight becomes overdue one day later.
    sellAt(QStringLiteral("2026-02-08T23:59:59.999"), 1, 100, 40);  // partly paid, last moment of its day
    sellAt(QStringLiteral("2026-02-09T00:00:00.000"), 1, 100);      // first moment of the next day
    sellAt(QStringLiteral("2026-03-10T09:00:00.000"), 1, 100);
    // Thirty days after a sale's day it is not yet overdue, on the thirty-first it is, whatever the hour;
    // the local day counts, not the store's UTC one.
    const struct
    {
        QDateTime now;
        std::int64_t overdue;
    } cases[] = {
        {QDateTime(QDate(2026, 3, 10), QTime(0, 0, 1)), 1}, // 2026-02-08 is 30 days back
        {QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59)), 1},
        {QDateTime(QDate(2026, 3, 11), QTime(0, 0, 0)), 2}, // 2026-02-08 is 31 days back
        {QDateTime(QDate(2026, 3, 11), QTime(23, 59, 59)), 2},
        {QDateTime(QDate(2026, 3, 12), QTime(0, 0, 0)), 3},
        {QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59)), 0}, // 2026-01-01 is 30 days back
        {QDateTime(QDate(2026, 2, 1), QTime(0, 0, 0)), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        // The test clock returns the case's local time, and the query reads today's date from it.
        setClockForTesting([now = c.now] { return ClockReading{now}; });
        EXPECT_EQ(db().getDashboardOverdueSalesCount(), c.overdue);
    }
}

namespace {

// Reference forms that read the whole history, to show the faster forms give the same rows.
const char *kPlainRecent =
    "SELECT date, type, party, product, quantity, amount, status, invoice_number, payment_method, id FROM ("
    "SELECT b.purchase_date AS date, 'Purchase' AS type, t.name AS party, pr.name AS product, "
    "i.quantity || ' ' || UPPER(pr.unit) || ' (' || i.unit_qty || 'x' || i.kg_per_unit || ')' AS quantity, "
    "b.total_amount AS amount, b.payment_status AS status, b.invoice_number, b.payment_method, b.id, i.id AS "
    "line_id "
    "FROM purchases b NOT INDEXED JOIN vendors t ON t.id = b.vendor_id JOIN purchase_items i ON "
    "i.purchase_id = b.id "
    "JOIN products pr ON pr.id = i.product_id WHERE pr.is_active = 1 "
    "UNION ALL "
    "SELECT b.sale_date, 'Sale', t.name, pr.name, "
    "i.quantity || ' ' || UPPER(pr.unit) || ' (' || i.unit_qty || 'x' || i.kg_per_unit || ')', "
    "b.total_amount, b.payment_status, b.invoice_number, b.payment_method, b.id, i.id "
    "FROM sales b NOT INDEXED JOIN customers t ON t.id = b.customer_id JOIN sale_items i ON i.sale_id = b.id "
    "JOIN products pr ON pr.id = i.product_id WHERE pr.is_active = 1"
    ") ORDER BY date DESC, type DESC, id DESC, line_id ASC LIMIT 10";
// NOT INDEXED makes SQLite scan the table in rowid order, the order the faster form must add in to
// get the same floating sum.
const char *kPlainStockValue =
    "SELECT SUM(remaining_quantity * purchase_rate) FROM stock_batches NOT INDEXED "
    "WHERE remaining_quantity > 0 AND is_active = 1";
// The LEFT JOIN keeps products with no active batch, and COALESCE turns their missing sum into 0.
const char *kPlainLowStock =
    "SELECT COUNT(*) FROM (SELECT p.id FROM products p LEFT JOIN stock_batches b NOT INDEXED "
    "ON b.product_id = p.id AND b.is_active = 1 WHERE p.is_active = 1 GROUP BY p.id "
    "HAVING COALESCE(SUM(b.remaining_quantity), 0) <= p.minimum_stock_level)";
// Today's local date is bound: the store's date('now') is UTC.
const char *kPlainOverdue = "SELECT COUNT(*) FROM sales NOT INDEXED "
                            "WHERE balance_amount > 0 AND date(sale_date, '+30 days') < ?";
// The period sums as the date indexes of the schema read them.
const char *kPlainSales = "SELECT COALESCE(SUM(total_amount), 0.0) FROM sales INDEXED BY idx_sales_date "
                          "WHERE sale_date >= ?1 AND sale_date <= ?2";
const char *kPlainPurchases =
    "SELECT COALESCE(SUM(total_amount), 0.0) FROM purchases INDEXED BY idx_purchases_date "
    "WHERE purchase_date >= ?1 AND purchase_date <= ?2";
// Profit comes from the stored per-line profit of sales whose date lies within the bounds.
const char *kPlainProfit =
    "SELECT COALESCE(SUM(si.profit), 0.0) FROM sale_items si INDEXED BY idx_sale_items_sale "
    "JOIN sales s INDEXED BY idx_sales_date ON s.id = si.sale_id "
    "WHERE s.sale_date >= ?1 AND s.sale_date <= ?2";
// Each side is grouped by day and then merged, so a day with both purchases and sales gets one
// row.
const char *kPlainChart =
    "SELECT t_date, SUM(p_total) AS p_total, SUM(s_total) AS s_total FROM ("
    "SELECT date(purchase_date) AS t_date, SUM(total_amount) AS p_total, 0.0 AS s_total "
    "FROM purchases INDEXED BY idx_purchases_date WHERE purchase_date >= ?1 AND purchase_date <= ?2 "
    "GROUP BY date(purchase_date) UNION ALL "
    "SELECT date(sale_date), 0.0, SUM(total_amount) FROM sales INDEXED BY idx_sales_date "
    "WHERE sale_date >= ?1 AND sale_date <= ?2 GROUP BY date(sale_date)) GROUP BY t_date ORDER BY t_date";

} // namespace

TEST_F(DashboardQueriesTest, FastFormsMatchThePlainDefinitionsOnAMixedHistory)
{
    // A fixed seed makes the same history on every run.
    std::mt19937 random(7);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<std::int64_t> products = {rice};
    for (int i = 0; i < 12; ++i)
        products.push_back(addProductWithMinimum(QStringLiteral("P%1").arg(i), pick(30)));
    const std::vector<std::int64_t> parties = {buyer, addCustomer(QStringLiteral("Second")),
                                               addCustomer(QStringLiteral("Third"))};
    // Dates are set relative to today, so the 10, 100 and 1000 day periods below all hold bills,
    // and the overdue count is above zero.
    const QDate today = QDate::currentDate();

    // All 400 rounds run in one transaction. Stock reads inside it still see the writes of earlier
    // rounds.
    db().transaction([&](Executor &) {
        for (int n = 0; n < 400; ++n) {
            // Few distinct dates, so many bills share one; some lie in the future, some years back.
            const QString when =
                today.addDays(30 - pick(40) * 20).toString(Qt::ISODate) +
                (pick(3) == 0 ? QStringLiteral("T00:00:00.000")
                              : QStringLiteral("T10:%1:00.000").arg(pick(3), 2, 10, QLatin1Char('0')));
            std::vector<PurchaseItemModel> lines;
            for (int l = pick(3); l >= 0; --l) {
                auto line = purchaseLine(products[pick(static_cast<int>(products.size()))], 1 + pick(20),
                                         0.1 * (1 + pick(300)));
                line.unitQty = pick(4);
                line.kgPerUnit = 0.25 * pick(5);
                lines.push_back(line);
            }
            // Paid is 0 or 1, leaving almost every bill with a balance.
            buyAt(when, lines, pick(2) ? 0.0 : 1.0);
            std::vector<SaleItemModel> saleLines;
            for (int l = pick(3); l >= 0; --l) {
                const auto product = products[pick(static_cast<int>(products.size()))];
                const double stock = db().getAvailableStockQuantity(product);
                // Now and then a line takes all that is left, so exhausted batches pile up.
                if (stock > 1)
                    saleLines.push_back(
                        saleLine(product, pick(5) == 0 ? stock : 1 + pick(static_cast<int>(stock / 3) + 1),
                                 0.3 * (1 + pick(100))));
            }
            // A sale may be refused when two of its lines draw on one product's stock; that round
            // then simply has no sale.
            try {
                if (!saleLines.empty())
                    db().saveSaleTransaction(sale(parties[pick(3)], QStringLiteral("INV-M%1").arg(n), when,
                                                  saleLines, pick(3) == 0 ? 0.0 : 1.0),
                                             saleLines);
            } catch (const LedgerError &) {
                // two lines of one product asked for more than its stock
            }
            // Index 1 onward skips rice, so rice always stays active.
            if (pick(25) == 0)
                db().deactivateProduct(products[1 + pick(static_cast<int>(products.size()) - 1)]);
        }
        // Retire a few batches, some still holding stock.
        for (int i = 0; i < 20; ++i)
            db().update(QStringLiteral("stock_batches"), {{QStringLiteral("is_active"), std::int64_t{0}}},
                        QStringLiteral("id = ?"), {static_cast<std::int64_t>(1 + pick(300))});
    });
    // These guards ensure the history really has many exhausted batches and enough batches still
    // holding stock.
    ASSERT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM stock_batches WHERE remaining_quantity = 0")), 50);
    ASSERT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM stock_batches WHERE remaining_quantity > 0")), 20);

    // The plain form sorts newest first, sales before purchases at the same date, then bill id
    // descending and lines in id order, and keeps ten.
    EXPECT_EQ(db().getDashboardRecentTransactions(), db().rawQuery(QString::fromLatin1(kPlainRecent)));
    // The same batches in the same order: the same sum to the last bit.
    EXPECT_EQ(Value(db().getDashboardStockValue()),
              db().rawQuery(QString::fromLatin1(kPlainStockValue)).front().cells().front().second);
    EXPECT_EQ(db().getLowStockCount(),
              asInt(db().rawQuery(QString::fromLatin1(kPlainLowStock)).front().cells().front().second));
    // Today's local date is bound in, matching the clock the ledger reads rather than the store's
    // UTC date.
    const auto overdue =
        asInt(db().rawQuery(QString::fromLatin1(kPlainOverdue), {nowLocal().date().toString(Qt::ISODate)})
                  .front()
                  .cells()
                  .front()
                  .second);
    EXPECT_GT(overdue, 0);
    EXPECT_EQ(db().getDashboardOverdueSalesCount(), overdue);

    auto plain = [&](const char *sql, const QString &start, const QString &end) {
        return db().rawQuery(QString::fromLatin1(sql), {start, end}).front().cells().front().second;
    };
    // The end is today at the last whole second, so a bill dated today at 10:00 counts.
    for (const int days : {10, 100, 1000}) {
        const QString start = today.addDays(-days).toString(Qt::ISODate);
        const QString end = today.toString(Qt::ISODate) + QStringLiteral("T23:59:59");
        SCOPED_TRACE(start.toStdString());
        EXPECT_EQ(Value(db().getDashboardSales(start, end)), plain(kPlainSales, start, end));
        EXPECT_EQ(Value(db().getDashboardPurchases(start, end)), plain(kPlainPurchases, start, end));
        EXPECT_EQ(Value(db().getDashboardProfit(start, end)), plain(kPlainProfit, start, end));
        const Rows chart = db().getDashboardChartData(start, end);
        EXPECT_FALSE(chart.empty());
        EXPECT_EQ(chart, db().rawQuery(QString::fromLatin1(kPlainChart), {start, end}));
    }
}
