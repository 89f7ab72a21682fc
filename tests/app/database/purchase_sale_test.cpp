/*
 * Tests how the ledger records purchases and sales, using the LedgerTest fixture. A purchase turns
 * its lines into stock batches and movements with a running stock figure. A sale takes stock from
 * the oldest batches first and stores cost and profit. Refused input leaves the store exactly as
 * it was, and stock reads ignore inactive batches and products. Each test builds vendors, buyers
 * and products with fixture helpers, writes through db() and then checks the tables with raw
 * queries, while ledgerMessage turns a refusal into text that can be compared.
 */
#include "database/ledger/ledger_error.h"
#include "models/model_parsing.h"
#include "support/ledger_fixture.h"

#include <cmath>
#include <limits>

namespace {

// Empty subclasses give purchase and sale tests their own suite names while sharing every fixture
// helper.
class PurchaseTest : public LedgerTest
{
};
class SaleTest : public LedgerTest
{
};

// Runs the action and returns the message of a LedgerError or StoreError it throws; store errors
// get a "store: " prefix so the two kinds can be told apart in expectations, and any other
// exception type is not caught here.
QString ledgerMessage(const std::function<void()> &action)
{
    try {
        action();
    } catch (const LedgerError &e) {
        return e.message();
    } catch (const StoreError &e) {
        return QStringLiteral("store: ") + e.message();
    }
    // An empty result means the action finished without throwing; callers treat that as "not
    // refused".
    return {};
}

} // namespace

TEST_F(PurchaseTest, LinesBecomeBatchesAndMovementsWithRunningStock)
{
    const auto vendor = addVendor();
    const auto rice = addProduct(QStringLiteral("Rice"));
    // Three units already on hand, so the first movement of the new purchase starts from 3 rather
    // than 0.
    buy(vendor, rice, 3, 40);

    // Two lines of the same product, 10 at 50 and 5 at 52; the 250 given to purchase() comes back
    // below as the one payment of this bill.
    const auto lines = std::vector{purchaseLine(rice, 10, 50), purchaseLine(rice, 5, 52)};
    db().savePurchaseTransaction(
        purchase(vendor, QStringLiteral("PUR-2"), QStringLiteral("2026-02-01"), lines, 250), lines);

    const auto purchaseId =
        asInt(db().rawQuery(QStringLiteral("SELECT id FROM purchases WHERE invoice_number = 'PUR-2'"))
                  .front()
                  .value(u"id"));
    const Rows items = db().rawQuery(
        QStringLiteral("SELECT id FROM purchase_items WHERE purchase_id = ? ORDER BY id"), {purchaseId});
    // One purchase_items row per line, in line order.
    ASSERT_EQ(items.size(), 2u);
    const Rows batches = db().rawQuery(
        QStringLiteral("SELECT batch_code, original_quantity, remaining_quantity, vendor_id, "
                       "purchase_date, is_active FROM stock_batches WHERE purchase_id = ? ORDER BY id"),
        {purchaseId});
    // Each item gets a batch of its own, so two lines of one product still make two batches.
    ASSERT_EQ(batches.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // The code joins purchase id and item id, so purchase 2 with item 3 would give
        // "BATCH-P2-I3".
        EXPECT_EQ(batches[i].value(u"batch_code"),
                  Value(QStringLiteral("BATCH-P%1-I%2").arg(purchaseId).arg(asInt(items[i].value(u"id")))));
        // A fresh batch has nothing taken from it yet.
        EXPECT_EQ(batches[i].value(u"original_quantity"), batches[i].value(u"remaining_quantity"));
        // The plain date of the bill is stored as a midnight timestamp with milliseconds.
        EXPECT_EQ(batches[i].value(u"purchase_date"), Value(QStringLiteral("2026-02-01T00:00:00.000")));
        EXPECT_EQ(batches[i].value(u"is_active"), Value(std::int64_t{1}));
    }
    const Rows moves =
        db().rawQuery(QStringLiteral("SELECT movement_type, quantity, previous_quantity, new_quantity, "
                                     "reference_type, reference_id, batch_id FROM stock_movements "
                                     "WHERE reference_id = ? AND reference_type = 'purchase' ORDER BY id"),
                      {purchaseId});
    ASSERT_EQ(moves.size(), 2u);
    // Running stock: 3 + 10 = 13 for the first line, then 13 + 5 = 18 for the second, each
    // movement starting where the previous one ended.
    EXPECT_EQ(moves[0].value(u"previous_quantity"), Value(3.0));
    EXPECT_EQ(moves[0].value(u"new_quantity"), Value(13.0));
    EXPECT_EQ(moves[1].value(u"previous_quantity"), Value(13.0));
    EXPECT_EQ(moves[1].value(u"new_quantity"), Value(18.0));
    EXPECT_EQ(moves[1].value(u"movement_type"), Value(QStringLiteral("IN_PURCHASE")));
    // Purchase movements point at the batch they created, unlike the sale movement checked in the
    // FIFO test.
    EXPECT_FALSE(isNull(moves[1].value(u"batch_id")));

    const auto payments = db().getPaymentsByReference(QStringLiteral("Purchase"), purchaseId);
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].paymentType, QStringLiteral("Paid"));
    EXPECT_EQ(payments[0].amount, 250.0);
    EXPECT_EQ(payments[0].notes, QStringLiteral("Initial payment"));
    EXPECT_EQ(payments[0].paymentDate, day(QStringLiteral("2026-02-01")));
    // The bill paid nothing at once has no payment.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM payments")), 1);
    // Available stock is the 3 from the earlier buy plus the 15 just bought.
    EXPECT_EQ(db().getAvailableStockQuantity(rice), 18.0);
}

TEST_F(PurchaseTest, ReadsAndInactiveStock)
{
    const auto vendor = addVendor();
    const auto other = addVendor(QStringLiteral("Other"));
    const auto dal = addProduct(QStringLiteral("Dal"));
    buy(vendor, dal, 4, 10, QStringLiteral("2026-01-01"));
    buy(vendor, dal, 6, 11, QStringLiteral("2026-01-05"));
    // A vendor with no purchases gives an empty list rather than an error.
    EXPECT_TRUE(db().getPurchasesByVendor(other).empty());
    const auto purchases = db().getPurchasesByVendor(vendor);
    ASSERT_EQ(purchases.size(), 2u);
    EXPECT_EQ(purchases[0].purchaseDate, day(QStringLiteral("2026-01-05"))); // newest first
    // purchases[1] is the older bill, which buy() wrote with a single line.
    EXPECT_EQ(db().getPurchaseItemsByPurchaseId(*purchases[1].id).size(), 1u);

    // update() without a condition marks every batch inactive, and available stock counts active
    // batches only.
    db().update(QStringLiteral("stock_batches"), {{QStringLiteral("is_active"), std::int64_t{0}}});
    EXPECT_EQ(db().getAvailableStockQuantity(dal), 0.0);
    // An unknown product id reads as zero stock instead of throwing.
    EXPECT_EQ(db().getAvailableStockQuantity(9999), 0.0);
}

TEST_F(SaleTest, FifoWalkThroughTwoBatches)
{
    const auto vendor = addVendor();
    const auto buyer = addCustomer();
    const auto oil = addProduct(QStringLiteral("Oil"), QStringLiteral("ltr"));
    // Batch a, 5 at 10, is older than batch b, 10 at 12, so the sale has to use a up first.
    const auto a = buy(vendor, oil, 5, 10, QStringLiteral("2026-01-01"));
    const auto b = buy(vendor, oil, 10, 12, QStringLiteral("2026-01-03"));

    // 8 at 20 gives a line total of 160, which the profit below is measured against.
    auto line = saleLine(oil, 8, 20);
    ASSERT_EQ(line.totalAmount, 160.0);
    db().saveSaleTransaction(sale(buyer, QStringLiteral("INV-1"), QStringLiteral("2026-01-04"), {line}),
                             {line});

    // One consumption row per batch touched: all 5 of a at 10 = 50, then the remaining 3 from b at
    // 12 = 36.
    const Rows consumed =
        db().rawQuery(QStringLiteral("SELECT batch_id, quantity_consumed, purchase_rate, total_cost "
                                     "FROM fifo_batch_consumption ORDER BY id"));
    ASSERT_EQ(consumed.size(), 2u);
    EXPECT_EQ(consumed[0], (Row{{QStringLiteral("batch_id"), a},
                                {QStringLiteral("quantity_consumed"), 5.0},
                                {QStringLiteral("purchase_rate"), 10.0},
                                {QStringLiteral("total_cost"), 50.0}}));
    EXPECT_EQ(consumed[1], (Row{{QStringLiteral("batch_id"), b},
                                {QStringLiteral("quantity_consumed"), 3.0},
                                {QStringLiteral("purchase_rate"), 12.0},
                                {QStringLiteral("total_cost"), 36.0}}));
    const SaleItemModel stored = db().getSaleItemsBySaleId(*db().getSales().front().id).front();
    // Line cost is the sum of the consumption costs, 50 + 36 = 86, and profit is 160 − 86 = 74.
    EXPECT_EQ(stored.totalCost, 86.0);
    EXPECT_EQ(stored.profit, 74.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT remaining_quantity FROM stock_batches WHERE id = ?"), {a}), 0.0);
    // A batch emptied by a sale keeps is_active = 1; only the remaining quantity drops to zero.
    EXPECT_EQ(scalar(QStringLiteral("SELECT is_active FROM stock_batches WHERE id = ?"), {a}), 1.0);
    // Batch b keeps 10 − 3 = 7.
    EXPECT_EQ(scalar(QStringLiteral("SELECT remaining_quantity FROM stock_batches WHERE id = ?"), {b}), 7.0);

    const Row move =
        db().rawQuery(QStringLiteral("SELECT * FROM stock_movements WHERE movement_type = 'OUT_SALE'"))
            .front();
    // The sale writes one movement for the whole line, so it names no batch even though it took
    // from two; stock goes from 5 + 10 = 15 to 7.
    EXPECT_TRUE(isNull(move.value(u"batch_id")));
    EXPECT_EQ(move.value(u"previous_quantity"), Value(15.0));
    EXPECT_EQ(move.value(u"new_quantity"), Value(7.0));
    EXPECT_EQ(move.value(u"reference_type"), Value(QStringLiteral("sale")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM payments")), 0); // nothing received at once
}

TEST_F(SaleTest, EqualDatesUseTheEarlierBatchAndExactStockEmptiesAll)
{
    const auto vendor = addVendor();
    const auto buyer = addCustomer();
    const auto salt = addProduct(QStringLiteral("Salt"));
    // Both batches share a date, so order of entry decides which goes first.
    const auto first = buy(vendor, salt, 2, 5, QStringLiteral("2026-03-01"));
    const auto second = buy(vendor, salt, 2, 7, QStringLiteral("2026-03-01"));
    // An older purchase entered later still goes first.
    const auto older = buy(vendor, salt, 1, 3, QStringLiteral("2026-02-01"));

    // Two units: the older batch gives its 1 and the first of the equal-dated batches gives 1,
    // leaving first at 1 and second untouched at 2.
    auto one = saleLine(salt, 2, 9);
    // 100 received at once becomes a "Received" payment against the sale.
    db().saveSaleTransaction(sale(buyer, QStringLiteral("INV-A"), QStringLiteral("2026-03-02"), {one}, 100),
                             {one});
    EXPECT_EQ(scalar(QStringLiteral("SELECT remaining_quantity FROM stock_batches WHERE id = ?"), {older}),
              0.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT remaining_quantity FROM stock_batches WHERE id = ?"), {first}),
              1.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT remaining_quantity FROM stock_batches WHERE id = ?"), {second}),
              2.0);
    const auto received = db().getPaymentsByReference(QStringLiteral("Sale"), *db().getSales().front().id);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].paymentType, QStringLiteral("Received"));
    EXPECT_EQ(received[0].amount, 100.0);

    // Exactly the 3 units left (1 in first, 2 in second), so the sale must empty every batch
    // without a shortage error.
    auto rest = saleLine(salt, 3, 9);
    db().saveSaleTransaction(sale(buyer, QStringLiteral("INV-B"), QStringLiteral("2026-03-03"), {rest}),
                             {rest});
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(remaining_quantity) FROM stock_batches")), 0.0);
    EXPECT_EQ(db().getAvailableStockQuantity(salt), 0.0);
}

TEST_F(SaleTest, ShortStockIsRefusedWithTheExactMessagesAndNothingStored)
{
    const auto vendor = addVendor();
    const auto buyer = addCustomer();
    const auto sugar = addProduct(QStringLiteral("Sugar"));
    buy(vendor, sugar, 10, 40);
    // The whole store is captured so that any write left behind by a refused sale would show up at
    // the end.
    const auto before = snapshot();

    // 10.5 asked against 10 on hand fails the first check; quantities are printed with two
    // decimals and the unit.
    const auto tooMuch = saleLine(sugar, 10.5, 45);
    EXPECT_EQ(ledgerMessage([&] {
                  db().saveSaleTransaction(
                      sale(buyer, QStringLiteral("INV-X"), QStringLiteral("2026-01-02"), {tooMuch}),
                      {tooMuch});
              }),
              QStringLiteral(
                  "Insufficient stock for \"Sugar\"! Available stock is 10.00 KG, but requested 10.50 KG."));

    // Each line passes the first check alone; the second runs out once the first has taken its share.
    const auto six = saleLine(sugar, 6, 45);
    // Here the refusal comes from the second line after the first took 6, leaving 10 − 6 = 4, and
    // the message text has its own wording, checked word for word.
    EXPECT_EQ(
        ledgerMessage([&] {
            db().saveSaleTransaction(
                sale(buyer, QStringLiteral("INV-Y"), QStringLiteral("2026-01-02"), {six, six}, 50),
                {six, six});
        }),
        QStringLiteral("Insufficient stock for \"Sugar\"! Available stock is 4.00 KG, requested 6.00 KG."));
    // Neither refused sale left anything, including the first line of the two-line sale that did
    // have stock.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SaleTest, BadInputIsRefusedBeforeAnythingIsWritten)
{
    const auto vendor = addVendor();
    const auto buyer = addCustomer();
    const auto tea = addProduct(QStringLiteral("Tea"));
    buy(vendor, tea, 10, 100);
    // A sale and a purchase with these invoice numbers exist so that reusing them later trips the
    // unique constraints.
    db().saveSaleTransaction(
        sale(buyer, QStringLiteral("INV-USED"), QStringLiteral("2026-01-02"), {saleLine(tea, 1, 120)}),
        {saleLine(tea, 1, 120)});
    db().savePurchaseTransaction(
        purchase(vendor, QStringLiteral("PUR-USED"), QStringLiteral("2026-01-02"), {purchaseLine(tea, 1, 1)}),
        {purchaseLine(tea, 1, 1)});
    const auto before = snapshot();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // One refused input: a label for the trace, the action that must throw, and the message it
    // must give.
    struct Case
    {
        const char *name;
        std::function<void()> action;
        QString message; // empty: any refusal
    };
    // Builds an action selling one line; a customer of 0 falls back to the fixture buyer, and the
    // invoice defaults to an unused one. The inner lambda copies its arguments because it runs in
    // the loop, after this call has returned.
    auto saleWith = [&](SaleItemModel line, std::int64_t customer = 0,
                        QString invoice = QStringLiteral("INV-NEW")) {
        return [=, this] {
            db().saveSaleTransaction(
                sale(customer ? customer : buyer, invoice, QStringLiteral("2026-01-03"), {line}), {line});
        };
    };
    // Same as saleWith for purchases, with 0 falling back to the fixture vendor.
    auto purchaseWith = [&](PurchaseItemModel line, std::int64_t seller = 0,
                            QString invoice = QStringLiteral("PUR-NEW")) {
        return [=, this] {
            db().savePurchaseTransaction(
                purchase(seller ? seller : vendor, invoice, QStringLiteral("2026-01-03"), {line}), {line});
        };
    };
    // Line numbers in the messages count from 1. Unique-constraint failures come from the store as
    // StoreError, hence the "store: " prefix. Cases with an empty message only need some refusal.
    const Case cases[] = {
        {"sale quantity NaN", saleWith(saleLine(tea, nan, 1)),
         QStringLiteral("Invalid quantity in line 1: nan is not a number")},
        {"sale quantity negative", saleWith(saleLine(tea, -2, 1)),
         QStringLiteral("Invalid quantity in line 1: -2 is negative")},
        {"sale rate infinite", saleWith(saleLine(tea, 1, inf)), {}},
        {"sale rate negative", saleWith(saleLine(tea, 1, -5)), {}},
        {"sale of unknown product", saleWith(saleLine(4242, 1, 1)),
         QStringLiteral("Product 4242 in line 1 does not exist")},
        {"sale to unknown buyer", saleWith(saleLine(tea, 1, 1), 777),
         QStringLiteral("Buyer 777 does not exist")},
        {"sale invoice already used", saleWith(saleLine(tea, 1, 1), 0, QStringLiteral("INV-USED")),
         QStringLiteral("store: UNIQUE constraint failed: sales.invoice_number")},
        {"sale without lines",
         [&] {
             db().saveSaleTransaction(sale(buyer, QStringLiteral("INV-E"), QStringLiteral("2026-01-03"), {}),
                                      {});
         },
         QStringLiteral("A sale needs at least one line")},
        {"purchase quantity infinite", purchaseWith(purchaseLine(tea, inf, 1)), {}},
        {"purchase rate NaN", purchaseWith(purchaseLine(tea, 1, nan)), {}},
        {"purchase quantity negative", purchaseWith(purchaseLine(tea, -1, 1)), {}},
        {"purchase of unknown product", purchaseWith(purchaseLine(99, 1, 1)),
         QStringLiteral("Product 99 in line 1 does not exist")},
        {"purchase from unknown seller", purchaseWith(purchaseLine(tea, 1, 1), 555),
         QStringLiteral("Seller 555 does not exist")},
        {"purchase invoice already used",
         purchaseWith(purchaseLine(tea, 1, 1), 0, QStringLiteral("PUR-USED")),
         QStringLiteral("store: UNIQUE constraint failed: purchases.invoice_number")},
        {"purchase without lines",
         [&] {
             db().savePurchaseTransaction(
                 purchase(vendor, QStringLiteral("PUR-E"), QStringLiteral("2026-01-03"), {}), {});
         },
         QStringLiteral("A purchase needs at least one line")},
    };
    // Every case must throw, give its message when one is set, and leave the store as it was
    // before the loop.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = ledgerMessage(c.action);
        EXPECT_FALSE(message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(message.toStdString(), c.message.toStdString());
        }
        EXPECT_EQ(snapshot(), before);
    }
}

// Checks the stock summary: one row per active product, including products that were never
// stocked.
TEST_F(SaleTest, StockDetailsPerActiveProduct)
{
    const auto vendor = addVendor();
    const auto buyer = addCustomer();
    const auto a = addProduct(QStringLiteral("A"));
    const auto empty = addProduct(QStringLiteral("Empty"));
    const auto gone = addProduct(QStringLiteral("Gone"));
    buy(vendor, a, 4, 10);
    buy(vendor, a, 6, 15);
    buy(vendor, gone, 6, 15);
    // A deactivated product drops out of the details even though it still holds 6 in stock.
    db().deactivateProduct(gone);
    // Selling 4 uses up the whole first batch (4 at 10) and leaves the 6 at 15. That gives 6
    // units, a value of 6 × 15 = 90 and an average rate of 15.
    auto line = saleLine(a, 4, 20);
    db().saveSaleTransaction(sale(buyer, QStringLiteral("INV-1"), QStringLiteral("2026-01-02"), {line}),
                             {line});

    std::map<std::int64_t, Row> byId;
    for (const Row &row : db().getStockDetails())
        byId[asInt(row.value(u"product_id"))] = row;
    // Only "A" and "Empty" are listed.
    EXPECT_EQ(byId.size(), 2u);
    EXPECT_FALSE(byId.contains(gone));
    EXPECT_EQ(asDouble(byId[a].value(u"current_quantity")), 6.0);
    EXPECT_EQ(asDouble(byId[a].value(u"stock_value")), 90.0);
    EXPECT_EQ(asDouble(byId[a].value(u"average_purchase_rate")), 15.0);
    // A product with no batches is listed with zero quantity and a zero average rate rather than a
    // missing value.
    EXPECT_EQ(asDouble(byId[empty].value(u"current_quantity")), 0.0);
    EXPECT_EQ(asDouble(byId[empty].value(u"average_purchase_rate")), 0.0);
    EXPECT_EQ(byId[a].value(u"product_name"), Value(QStringLiteral("A")));
}
