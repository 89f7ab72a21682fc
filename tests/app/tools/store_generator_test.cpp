/*
 * Tests the store generator, which builds a whole store in a folder from options. Here that is a
 * one-month shop with a fixed seed. The fixture generates into subfolders of a temporary directory
 * and resets DatabaseHelper after each run before the new store is queried. The tests check that
 * table counts match the returned summary, and that stock, cost and payment totals agree across
 * tables. They also check that the same seed gives the same rows, and that a folder already
 * holding a store is refused and left untouched.
 */
#include "models/model_parsing.h"
#include "store_generator.h"
#include "support/ledger_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A small shop over one month: few products sell often, so batches run out and are bought again.
StoreGenerator::Options smallShop()
{
    StoreGenerator::Options options;
    options.months = 1;
    // A fixed seed makes generation repeatable, which SameSeedGivesTheSameStore relies on.
    options.seed = 7;
    options.products = 120;
    options.salesPerDay = 60;
    // lastDay is the end of a 31-day month and months is 1, so the span is that whole month. The
    // progress checks and firstDay below assume this.
    options.lastDay = QDate(2026, 3, 31);
    return options;
}

class StoreGeneratorTest : public LedgerTest
{
protected:
    QString folder(const QString &name) const { return QDir(m_out.path()).filePath(name); }

    StoreGenerator::Summary generate(const QString &name)
    {
        const StoreGenerator::Summary summary = StoreGenerator::generateStore(folder(name), smallShop());
        DatabaseHelper::resetForTesting(); // the support folder now points at the new store
        return summary;
    }

    QTemporaryDir m_out;
};

} // namespace

TEST_F(StoreGeneratorTest, OneMonthStoreIsConsistentAndMatchesItsSummary)
{
    int progressCalls = 0;
    // The callback runs once per generated day, and each call reports the full span of 31 days.
    const StoreGenerator::Summary summary = StoreGenerator::generateStore(
        folder(QStringLiteral("shop")), smallShop(), [&](const StoreGenerator::Progress &p) {
            ++progressCalls;
            EXPECT_EQ(p.days, 31);
        });
    DatabaseHelper::resetForTesting();
    EXPECT_EQ(progressCalls, 31);
    EXPECT_EQ(summary.path,
              QDir(folder(QStringLiteral("shop"))).absoluteFilePath(QStringLiteral("business.db")));
    EXPECT_EQ(summary.firstDay, QDate(2026, 3, 1));
    // The seed marker file is not left in the output folder.
    EXPECT_FALSE(QDir(folder(QStringLiteral("shop"))).exists(QStringLiteral(".ledgerbay-seed")));

    const StoreGenerator::Counts &c = summary.counts;
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM products")), c.products);
    EXPECT_EQ(c.products, 120);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sales")), c.sales);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sale_items")), c.saleLines);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM purchases")), c.purchases);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM stock_batches")), c.purchaseLines);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM payments")), c.payments);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM stock_batches WHERE remaining_quantity > 0")),
              summary.batchesHoldingStock);
    // The paths that move stock back and forth were taken: corrections, later payments, used-up batches.
    EXPECT_GT(c.sales, 1500);
    EXPECT_GT(c.saleCorrections, 0);
    EXPECT_GT(c.purchaseCorrections, 0);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM payments WHERE notes IS NULL")), 0);
    // Used-up batches outnumber those still holding stock, which shows batches ran out and were
    // bought again.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM stock_batches WHERE remaining_quantity = 0")),
              summary.batchesHoldingStock);

    for (const Row &row : db().rawQuery(QStringLiteral("SELECT id FROM products"))) {
        const std::int64_t product = asInt(row.value(u"id"));
        const double bought = scalar(
            QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM purchase_items WHERE product_id = ?"),
            {product});
        const double sold =
            scalar(QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM sale_items WHERE product_id = ?"),
                   {product});
        // Available stock equals bought minus sold for each product; for example, 50 bought and 30
        // sold must leave 20.
        EXPECT_EQ(db().getAvailableStockQuantity(product), bought - sold) << "product " << product;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM stock_batches WHERE remaining_quantity < 0")), 0);
    // Each sale line's cost equals the sum of its FIFO consumption rows within 1e-6. COALESCE
    // makes a line with no consumption rows compare against 0.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM sale_items si WHERE ABS(si.total_cost - COALESCE((SELECT "
                  "SUM(total_cost) FROM fifo_batch_consumption f WHERE f.sale_item_id = si.id), 0)) > 1e-6")),
              0);
    // Every bill's paid amount is the sum of its payments.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM sales s WHERE ABS(s.paid_amount - COALESCE((SELECT SUM(amount) "
                  "FROM payments p WHERE p.reference_type = 'Sale' AND p.reference_id = s.id), 0)) > 1e-6")),
              0);
    EXPECT_EQ(
        scalar(QStringLiteral(
            "SELECT COUNT(*) FROM purchases b WHERE ABS(b.paid_amount - COALESCE((SELECT SUM(amount) "
            "FROM payments p WHERE p.reference_type = 'Purchase' AND p.reference_id = b.id), 0)) > 1e-6")),
        0);
    // Bills follow the calendar: a later bill never has an earlier date.
    EXPECT_EQ(
        scalar(QStringLiteral(
            "SELECT COUNT(*) FROM sales a JOIN sales b ON b.id = a.id + 1 WHERE b.sale_date < a.sale_date")),
        0);
    // Every sale falls inside the generated month.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sales WHERE sale_date NOT LIKE '2026-03-%'")), 0);
}

TEST_F(StoreGeneratorTest, SameSeedGivesTheSameStore)
{
    generate(QStringLiteral("a"));
    // The snapshot is taken before the reset, while the first store is still the open one.
    const std::vector<Rows> first = snapshot();
    DatabaseHelper::resetForTesting();
    generate(QStringLiteral("b"));
    // Two runs in different folders with the same options give identical table contents.
    EXPECT_TRUE(snapshot() == first);
}

TEST_F(StoreGeneratorTest, RefusesAFolderThatHoldsAStore)
{
    QDir().mkpath(folder(QStringLiteral("taken")));
    QFile existing(QDir(folder(QStringLiteral("taken"))).filePath(QStringLiteral("business.db")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("not ours");
    existing.close();

    // The folder already holds a business.db that the generator did not make, so generateStore
    // throws std::runtime_error.
    EXPECT_THROW(StoreGenerator::generateStore(folder(QStringLiteral("taken")), smallShop()),
                 std::runtime_error);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    // The file's contents are unchanged after the refusal.
    EXPECT_EQ(existing.readAll(), QByteArray("not ours"));
}
