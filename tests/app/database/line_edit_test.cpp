/*
 * Exercises in-place edits of a sale line and a purchase line against a store built by the
 * LedgerTest fixture. Each test buys stock, saves a bill, and edits one line through
 * updateSaleItemTransaction or updatePurchaseItemTransaction. It then reads stock_batches,
 * stock_movements, fifo_batch_consumption, sale_items and the reloaded bill to check stock, costs
 * and totals. The fixture holds one seller, one buyer and one product, and a counter that gives
 * each sale its own invoice number. Refusals are checked by comparing a whole-store snapshot
 * before and after.
 */
#include "database/ledger/ledger_error.h"
#include "models/model_parsing.h"
#include "support/ledger_fixture.h"

namespace {

class LineEditTest : public LedgerTest
{
protected:
    // Runs the base fixture's SetUp before adding rows, so the seller, the buyer and Oil in ltr
    // exist in every test of this suite.
    void SetUp() override
    {
        LedgerTest::SetUp();
        vendor = addVendor();
        buyer = addCustomer();
        oil = addProduct(QStringLiteral("Oil"), QStringLiteral("ltr"));
    }

    // Sells one line and returns its sale item id.
    std::int64_t sell(double quantity, double rate, double discount = 0.0, double paid = 0.0)
    {
        auto line = saleLine(oil, quantity, rate);
        // The pre-incremented counter gives INV-1, INV-2 and so on, so repeated calls never reuse
        // an invoice number.
        SaleModel bill = sale(buyer, QStringLiteral("INV-%1").arg(++m_invoice), QStringLiteral("2026-01-10"),
                              {line}, paid);
        // The discount is set on the bill model after it is built and before saving, so it is
        // stored with the bill.
        bill.discount = discount;
        db().saveSaleTransaction(bill, {line});
        // The highest sale_items id is taken as the line just written, which holds because each
        // call saves exactly one line.
        return static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM sale_items")));
    }
    double remaining(std::int64_t batch)
    {
        return scalar(QStringLiteral("SELECT remaining_quantity FROM stock_batches WHERE id = ?"), {batch});
    }
    // Movements of one reference_type in insertion order, so tests can pick reverse and apply rows
    // by position.
    Rows movements(const QString &type)
    {
        return db().rawQuery(
            QStringLiteral("SELECT quantity, previous_quantity, new_quantity, batch_id, reference_id "
                           "FROM stock_movements WHERE reference_type = ? ORDER BY id"),
            {type});
    }
    // Returns the LedgerError message, or an empty string when the action goes through; exceptions
    // of any other type pass on to the test.
    QString refusal(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const LedgerError &e) {
            return e.message();
        }
        return {};
    }

    std::int64_t vendor = 0, buyer = 0, oil = 0;
    int m_invoice = 0;
};

} // namespace

TEST_F(LineEditTest, SaleLineIsGivenBackAndTakenAgainOldestFirst)
{
    // Batch a holds 5 at 10 and batch b holds 10 at 12; selling 8 takes all of a and 3 of b,
    // leaving b at 7.
    const auto a = buy(vendor, oil, 5, 10, QStringLiteral("2026-01-01"));
    const auto b = buy(vendor, oil, 10, 12, QStringLiteral("2026-01-03"));
    const auto item = sell(8, 20, /*discount*/ 50);
    ASSERT_EQ(remaining(a), 0.0);
    ASSERT_EQ(remaining(b), 7.0);

    // As the unitQty and kgPerUnit checks below show, this is 2 packs of 3 at rate 20, a quantity
    // of 6. The old 8 go back, taking stock from 7 to 15, and then 6 are taken oldest first: 5
    // from a and 1 from b, so b ends at 9.
    db().updateSaleItemTransaction(item, 2, 3, 20);

    EXPECT_EQ(remaining(a), 0.0);
    EXPECT_EQ(remaining(b), 9.0);
    const Rows consumed = db().rawQuery(
        QStringLiteral("SELECT batch_id, quantity_consumed, total_cost FROM fifo_batch_consumption "
                       "WHERE sale_item_id = ? ORDER BY id"),
        {item});
    ASSERT_EQ(consumed.size(), 2u);
    EXPECT_EQ(consumed[0].value(u"batch_id"), Value(a));
    EXPECT_EQ(consumed[0].value(u"quantity_consumed"), Value(5.0));
    EXPECT_EQ(consumed[1].value(u"quantity_consumed"), Value(1.0));

    const SaleItemModel line = SaleItemModel::fromMap(*db().queryById(QStringLiteral("sale_items"), item));
    EXPECT_EQ(line.quantity, 6.0);
    EXPECT_EQ(line.unitQty, 2.0);
    EXPECT_EQ(line.kgPerUnit, 3.0);
    // Cost is 5×10 + 1×12 = 62, amount is 6×20 = 120, and profit is 120 − 62 = 58.
    EXPECT_EQ(line.totalCost, 62.0);
    EXPECT_EQ(line.totalAmount, 120.0);
    EXPECT_EQ(line.profit, 58.0);

    // There is one reverse row for the whole old quantity and one apply row for the new one; the
    // apply row has no batch_id even though two batches were drawn.
    const Rows reverse = movements(QStringLiteral("sale_edit_reverse"));
    const Rows apply = movements(QStringLiteral("sale_edit_apply"));
    ASSERT_EQ(reverse.size(), 1u);
    ASSERT_EQ(apply.size(), 1u);
    EXPECT_EQ(reverse[0].value(u"quantity"), Value(8.0));
    EXPECT_EQ(reverse[0].value(u"previous_quantity"), Value(7.0));
    EXPECT_EQ(reverse[0].value(u"new_quantity"), Value(15.0));
    EXPECT_EQ(apply[0].value(u"quantity"), Value(6.0));
    EXPECT_EQ(apply[0].value(u"previous_quantity"), Value(15.0));
    EXPECT_EQ(apply[0].value(u"new_quantity"), Value(9.0));
    EXPECT_TRUE(isNull(apply[0].value(u"batch_id")));

    // The bill follows its lines; its own discount is not taken off again.
    const SaleModel bill = db().getSales().front();
    EXPECT_EQ(bill.totalAmount, 120.0);
    EXPECT_EQ(bill.subtotal, 120.0);
    EXPECT_EQ(bill.discount, 50.0);
    // Nothing was paid at sale time, so the whole 120 stays due.
    EXPECT_EQ(bill.balanceAmount, 120.0);
    EXPECT_EQ(bill.paymentStatus, QStringLiteral("Unpaid"));
}

TEST_F(LineEditTest, SameQuantityNewRateTouchesNoStock)
{
    // The quantity stays at 4 (2 packs of 2) while the rate moves from 20 to 25, so the batches
    // and the movement count must match the figures taken before the edit.
    buy(vendor, oil, 10, 10);
    const auto item = sell(4, 20, 0, 100);
    const auto before = db().rawQuery(QStringLiteral("SELECT * FROM stock_batches"));
    const auto moves = scalar(QStringLiteral("SELECT COUNT(*) FROM stock_movements"));

    db().updateSaleItemTransaction(item, 2, 2, 25);

    EXPECT_EQ(db().rawQuery(QStringLiteral("SELECT * FROM stock_batches")), before);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM stock_movements")), moves);
    const SaleItemModel line = SaleItemModel::fromMap(*db().queryById(QStringLiteral("sale_items"), item));
    // Cost stays at 4×10 = 40; the amount becomes 4×25 = 100, giving a profit of 60.
    EXPECT_EQ(line.totalCost, 40.0);
    EXPECT_EQ(line.totalAmount, 100.0);
    EXPECT_EQ(line.profit, 60.0);
    EXPECT_EQ(db().getSales().front().paymentStatus, QStringLiteral("Paid")); // 100 paid of 100
}

TEST_F(LineEditTest, RefusalsChangeNothing)
{
    // 7 bought and 4 sold leave 3 in stock; every case below must throw and leave the snapshot
    // unchanged.
    buy(vendor, oil, 7, 10);
    const auto item = sell(4, 20);
    const auto before = snapshot();
    struct Case
    {
        const char *name;
        std::function<void()> action;
        QString message;
    };
    const Case cases[] = {
        {"more than stock plus the line", [&] { db().updateSaleItemTransaction(item, 8, 1, 20); },
         QStringLiteral(
             "Insufficient stock for \"Oil\"! Available stock is 7.00 KG (current stock: 3.00 + 4.00 in "
             "this transaction). Cannot set quantity to 8.00 KG.")},
        {"unknown sale line", [&] { db().updateSaleItemTransaction(999, 1, 1, 1); },
         QStringLiteral("Sale item not found")},
        {"unknown purchase line", [&] { db().updatePurchaseItemTransaction(999, 1, 1, 1); },
         QStringLiteral("Purchase item not found")},
        {"purchase line below what was sold", [&] { db().updatePurchaseItemTransaction(1, 1, 3, 10); },
         QStringLiteral(
             "Cannot set the quantity of \"Oil\" to 3.00 KG: 4.00 KG of this purchase line has already "
             "been sold.")},
        {"negative packs", [&] { db().updateSaleItemTransaction(item, -1, 2, 20); },
         QStringLiteral("Invalid number of packs: -1 is negative")},
        {"rate not a number", [&] { db().updatePurchaseItemTransaction(1, 1, 1, std::nan("")); },
         QStringLiteral("Invalid purchase rate: nan is not a number")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Messages are compared as std::string so that a mismatch prints as readable text.
        EXPECT_EQ(refusal(c.action).toStdString(), c.message.toStdString());
        EXPECT_EQ(snapshot(), before);
    }
    // Down to exactly what was sold is allowed and leaves the batch empty, never negative.
    db().updatePurchaseItemTransaction(1, 1, 4, 10);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT remaining_quantity FROM stock_batches WHERE purchase_item_id = 1")),
        0.0);
}

TEST_F(LineEditTest, PurchaseLineMovesItsBatchAndRecomputesTheBill)
{
    // One purchase of 10 at 10 with 30 paid, a discount of 50, tax of 5 and an additional cost of
    // 15.
    auto line = purchaseLine(oil, 10, 10);
    PurchaseModel bill = purchase(vendor, QStringLiteral("PUR-1"), QStringLiteral("2026-01-01"), {line}, 30);
    bill.discount = 50;
    bill.tax = 5;
    bill.additionalCost = 15;
    db().savePurchaseTransaction(bill, {line});
    const auto itemId = static_cast<std::int64_t>(scalar(QStringLiteral("SELECT id FROM purchase_items")));

    db().updatePurchaseItemTransaction(itemId, 4, 3, 10); // 10 -> 12 at the same rate
    EXPECT_EQ(scalar(QStringLiteral("SELECT original_quantity FROM stock_batches")), 12.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT remaining_quantity FROM stock_batches")), 12.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT total_cost FROM stock_batches")), 100.0); // left as it was
    const Rows edits = movements(QStringLiteral("purchase_edit"));
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].value(u"quantity"), Value(2.0));
    EXPECT_EQ(edits[0].value(u"previous_quantity"), Value(10.0));
    EXPECT_EQ(edits[0].value(u"new_quantity"), Value(12.0));

    // Changing only the rate rewrites purchase_rate on the batch but adds no movement, because the
    // quantity is unchanged.
    db().updatePurchaseItemTransaction(itemId, 4, 3, 11); // the rate alone
    EXPECT_EQ(scalar(QStringLiteral("SELECT purchase_rate FROM stock_batches")), 11.0);
    EXPECT_EQ(movements(QStringLiteral("purchase_edit")).size(), 1u);

    const PurchaseModel stored = db().getPurchases().front();
    // Subtotal is 12×11 = 132, total is 132 − 50 + 5 + 15 = 102, and balance is 102 − 30 = 72;
    // part is paid, so the status is Partial.
    EXPECT_EQ(stored.subtotal, 132.0);
    EXPECT_EQ(stored.totalAmount, 132.0 - 50 + 5 + 15);
    EXPECT_EQ(stored.balanceAmount, 102.0 - 30);
    EXPECT_EQ(stored.paymentStatus, QStringLiteral("Partial"));
}
