/*
 * Checks ledger invariants under a seeded random walk of purchases, sales, line corrections,
 * payments and sell-what-is-shown steps on three products. A step may be refused with a
 * LedgerError, which is counted, and the invariants must hold either way. checkInvariants compares
 * stock with summed purchase and sale quantities, sale-line costs with their FIFO consumption, and
 * batch remainders with what was consumed from them. The walk stops at the first failing step so
 * later steps don't bury the cause, and it runs once per seed listed in INSTANTIATE_TEST_SUITE_P.
 */
#include "controllers/payment_controller.h"
#include "database/ledger/ledger_error.h"
#include "models/model_parsing.h"
#include "support/ledger_fixture.h"

#include <cmath>
#include <random>

namespace {

// Random purchases, sales, corrections and payments on a small store; after every step the stock of each
// product must equal what was bought minus what was sold, no batch may hold less than nothing, and each
// sale line's cost must be the sum of its batch consumption.
class LedgerPropertyTest : public LedgerTest, public ::testing::WithParamInterface<unsigned>
{
protected:
    // The sums are checked within 1e-9 to absorb float error, but the last loop demands exact
    // equality between getAvailableStockQuantity and the sum over active batches.
    void checkInvariants(int step)
    {
        SCOPED_TRACE(step);
        for (std::int64_t product : m_products) {
            const double bought = scalar(
                QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM purchase_items WHERE product_id = ?"),
                {product});
            const double sold = scalar(
                QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM sale_items WHERE product_id = ?"),
                {product});
            EXPECT_NEAR(db().getAvailableStockQuantity(product), bought - sold, 1e-9)
                << "product " << product;
        }
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM stock_batches WHERE remaining_quantity < 0")),
                  0.0);
        // Counts sale lines whose total_cost differs by more than 1e-9 from their consumption
        // rows; a line with no consumption rows is compared with 0.
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT COUNT(*) FROM sale_items si WHERE ABS(si.total_cost - "
                                  "COALESCE((SELECT SUM(total_cost) "
                                  "FROM fifo_batch_consumption f WHERE f.sale_item_id = si.id), 0)) > 1e-9")),
            0.0);
        // For each batch, original minus remaining must equal the quantity consumed from it.
        EXPECT_EQ(
            scalar(QStringLiteral(
                "SELECT COUNT(*) FROM stock_batches b WHERE ABS(b.original_quantity - b.remaining_quantity - "
                "COALESCE((SELECT SUM(quantity_consumed) FROM fifo_batch_consumption f WHERE f.batch_id = "
                "b.id), 0)) > 1e-9")),
            0.0);
        // The incremental stock check agrees with the full sum over active batches.
        for (std::int64_t product : m_products)
            EXPECT_EQ(db().getAvailableStockQuantity(product),
                      scalar(QStringLiteral("SELECT COALESCE(SUM(remaining_quantity), 0) FROM stock_batches "
                                            "WHERE product_id = ? AND is_active = 1"),
                             {product}));
    }

    // Product ids in creation order, filled by the test body before the first check.
    std::vector<std::int64_t> m_products;
};

} // namespace

TEST_P(LedgerPropertyTest, StockCostAndConsumptionStayConsistent)
{
    // Seeded from the parameter so a failing seed replays exactly the same steps.
    std::mt19937 rng(GetParam());
    // Uniform integer from 0 to n − 1 inclusive.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Multiples of 0.5 up to max; e.g. max 10 gives 1 + pick(20), from 1 to 20, halved to 0.5
    // through 10.
    auto halfUnits = [&](int max) { return (1 + pick(max * 2)) / 2.0; };
    // One decimal leaves remainders such as 3.5999999999999996 that the screens show as 3.60.
    auto tenths = [&](int max) { return (1 + pick(max * 10)) / 10.0; };

    for (const char *name : {"Rice", "Dal", "Oil"})
        m_products.push_back(addProduct(QString::fromLatin1(name)));
    const std::int64_t vendors[] = {addVendor(QStringLiteral("V1")), addVendor(QStringLiteral("V2"))};
    const std::int64_t buyers[] = {addCustomer(QStringLiteral("B1")), addCustomer(QStringLiteral("B2"))};
    PaymentController payments;
    int invoice = 0;
    int refused = 0;

    for (int step = 0; step < 150; ++step) {
        // Month 01–03 and day 01–28, zero-padded, so every generated date exists.
        const QString date = QStringLiteral("2026-%1-%2")
                                 .arg(1 + pick(3), 2, 10, QLatin1Char('0'))
                                 .arg(1 + pick(28), 2, 10, QLatin1Char('0'));
        // 0–2 buys, 3–6 sells, 7 corrects a sale line, 8 corrects a purchase line, and 9 either
        // sells the shown stock or, on the other half, adds a payment.
        const int op = pick(10);
        try {
            if (op < 3) {
                std::vector<PurchaseItemModel> lines;
                for (int i = 0, n = 1 + pick(3); i < n; ++i)
                    lines.push_back(purchaseLine(m_products[pick(3)], pick(2) ? halfUnits(10) : tenths(10),
                                                 5 + pick(20)));
                // The last argument is either 0 or 10.
                db().savePurchaseTransaction(purchase(vendors[pick(2)],
                                                      QStringLiteral("PUR-%1").arg(++invoice), date, lines,
                                                      pick(2) * 10.0),
                                             lines);
            } else if (op < 7) {
                std::vector<SaleItemModel> lines;
                for (int i = 0, n = 1 + pick(3); i < n; ++i)
                    lines.push_back(saleLine(m_products[pick(3)], pick(2) ? halfUnits(6) : tenths(6), 30));
                db().saveSaleTransaction(sale(buyers[pick(2)], QStringLiteral("INV-%1").arg(++invoice), date,
                                              lines, pick(2) * 20.0),
                                         lines);
            } else if (op == 7) {
                const double items = scalar(QStringLiteral("SELECT COUNT(*) FROM sale_items"));
                // Picks a line id between 1 and the current row count.
                if (items > 0)
                    db().updateSaleItemTransaction(1 + pick(static_cast<int>(items)), 1 + pick(3),
                                                   halfUnits(3), 25 + pick(10));
            } else if (op == 8) {
                const double items = scalar(QStringLiteral("SELECT COUNT(*) FROM purchase_items"));
                if (items > 0)
                    db().updatePurchaseItemTransaction(1 + pick(static_cast<int>(items)), 1 + pick(3),
                                                       halfUnits(4), 5 + pick(20));
            } else if (op == 9 && pick(2)) {
                // Selling what the screens show as available always succeeds and leaves nothing.
                const std::int64_t product = m_products[pick(3)];
                // Rounded to two decimals as the screens display it, so the quantity sold may sit
                // slightly above or below the exact remainder; what is left must stay under half a
                // hundredth.
                const double shown = std::round(db().getAvailableStockQuantity(product) * 100) / 100;
                if (shown > 0) {
                    const auto line = saleLine(product, shown, 30);
                    // Caught here so a refusal is reported as a failure instead of being counted
                    // with the expected refusals.
                    try {
                        db().saveSaleTransaction(
                            sale(buyers[pick(2)], QStringLiteral("INV-%1").arg(++invoice), date, {line}),
                            {line});
                    } catch (const LedgerError &e) {
                        ADD_FAILURE() << "selling the shown stock " << shown << " was refused: " << e.what();
                    }
                    EXPECT_LT(db().getAvailableStockQuantity(product), 0.005);
                }
            } else {
                const double sales = scalar(QStringLiteral("SELECT COUNT(*) FROM sales"));
                if (sales > 0) {
                    const auto saleId = 1 + pick(static_cast<int>(sales));
                    PaymentModel p;
                    p.referenceType = QStringLiteral("Sale");
                    p.referenceId = saleId;
                    p.paymentType = QStringLiteral("Received");
                    p.amount = 1 + pick(100);
                    p.paymentMethod = QStringLiteral("Cash");
                    p.createdBy = 1;
                    // The second argument is the bill's total, read from its sales row.
                    ASSERT_TRUE(payments.addPayment(
                        p, scalar(QStringLiteral("SELECT total_amount FROM sales WHERE id = ?"), {saleId})));
                    const SaleModel bill = db().getSales().front();
                    Q_UNUSED(bill);
                }
            }
        } catch (const LedgerError &) {
            ++refused; // short stock or an edit below what was sold: nothing changes
        }
        // Runs after refused steps as well, so a refusal that left partial changes is caught.
        checkInvariants(step);
        if (HasFailure())
            return;
    }
    EXPECT_GT(refused, 0); // the walk reached the refusals too
}

// Four seeds, each run as a separate test instance.
INSTANTIATE_TEST_SUITE_P(Seeds, LedgerPropertyTest, ::testing::Values(1u, 7u, 42u, 2026u));
