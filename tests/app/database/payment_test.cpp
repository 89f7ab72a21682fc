/*
 * Drives PaymentController and the helper's party queries against sale bills. It checks the bill's
 * paid amount, balance and status as recomputed from its payments after adds and corrections. It
 * also covers error text and an untouched store when a write fails, the tolerance of the
 * pending-amount rule, payments and products listed per party, and which fields a correction
 * leaves as they were.
 */
#include "controllers/payment_controller.h"
#include "support/ledger_fixture.h"

#include <QSignalSpy>

namespace {

class PaymentTest : public LedgerTest
{
protected:
    // A received UPI payment against a sale, dated through the fixture's day() helper.
    PaymentModel payment(std::int64_t saleId, double amount,
                         const QString &date = QStringLiteral("2026-02-01"))
    {
        PaymentModel p;
        p.referenceType = QStringLiteral("Sale");
        p.referenceId = saleId;
        p.paymentType = QStringLiteral("Received");
        p.amount = amount;
        p.paymentMethod = QStringLiteral("UPI");
        p.paymentDate = day(date);
        p.createdBy = 1;
        return p;
    }
    // Buys 100 units at 5 first so the sale of 10 has stock. A rate of total / 10 makes the bill's
    // total equal total, and the new sale is read back as the first entry getSales returns.
    std::int64_t saleOf(double total, double paid)
    {
        const auto vendor = addVendor();
        const auto buyer = addCustomer();
        const auto rice = addProduct(QStringLiteral("Rice"));
        buy(vendor, rice, 100, 5);
        auto line = saleLine(rice, 10, total / 10);
        db().saveSaleTransaction(
            sale(buyer, QStringLiteral("INV-P"), QStringLiteral("2026-01-15"), {line}, paid), {line});
        return *db().getSales().front().id;
    }
    SaleModel bill(std::int64_t id)
    {
        return SaleModel::fromMap(*db().queryById(QStringLiteral("sales"), id));
    }
};

} // namespace

// Starting at 300 paid of 1000, +200 gives 500 paid, 500 owed and Partial, and +500 gives 1000 and
// Paid. A further +250 gives 1250 paid with the balance held at 0 and still Paid.
TEST_F(PaymentTest, StatusFollowsTheSumOfPayments)
{
    const auto saleId = saleOf(1000, 300);
    PaymentController controller;
    QSignalSpy spy(&controller, &ChangeNotifier::changed);

    struct Step
    {
        double amount;
        double paid;
        double balance;
        const char *status;
    };
    for (const Step &s :
         {Step{200, 500, 500, "Partial"}, Step{500, 1000, 0, "Paid"}, Step{250, 1250, 0, "Paid"}}) {
        ASSERT_TRUE(controller.addPayment(payment(saleId, s.amount), 1000))
            << controller.error().toStdString();
        const SaleModel b = bill(saleId);
        EXPECT_EQ(b.paidAmount, s.paid);
        EXPECT_EQ(b.balanceAmount, s.balance);
        EXPECT_EQ(b.paymentStatus, QString::fromLatin1(s.status));
    }
    EXPECT_FALSE(controller.isBusy());
    // Three operations so far, each turning busy on and off.
    EXPECT_GE(spy.count(), 6); // busy on and off for every operation
    // The sale's initial payment plus the three added.
    ASSERT_EQ(controller.payments().size(), 4u);

    // Correcting the initial payment to a reversal brings the bill back to owing.
    PaymentModel first = controller.payments().back();
    ASSERT_EQ(first.notes, QStringLiteral("Initial payment"));
    first.amount = -1000;
    ASSERT_TRUE(controller.updatePayment(first, 1000));
    EXPECT_EQ(bill(saleId).paidAmount, -50.0); // -1000 + 200 + 500 + 250
    // A paid sum below zero gives Unpaid, and the balance is the total minus it: 1000 - (-50) =
    // 1050.
    EXPECT_EQ(bill(saleId).balanceAmount, 1050.0);
    EXPECT_EQ(bill(saleId).paymentStatus, QStringLiteral("Unpaid"));
}

TEST_F(PaymentTest, FailuresAreReportedAndChangeNothing)
{
    const auto saleId = saleOf(500, 0);
    PaymentController controller;
    const auto before = snapshot();

    PaymentModel ghost = payment(saleId, 10);
    // An id with no stored payment.
    ghost.id = 4242;
    EXPECT_FALSE(controller.updatePayment(ghost, 500));
    EXPECT_EQ(controller.error(), QStringLiteral("Failed to update payment: Payment not found"));

    PaymentModel broken = payment(saleId, 10);
    broken.paymentMethod = QString(); // stored as empty text: allowed
    broken.createdBy = 999;           // no such user
    // The unknown user fails on the foreign key, and the snapshot shows no row was written or
    // changed.
    EXPECT_FALSE(controller.addPayment(broken, 500));
    EXPECT_EQ(controller.error(), QStringLiteral("Failed to add payment: FOREIGN KEY constraint failed"));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PaymentTest, PendingAmountRule)
{
    struct Case
    {
        double amount, total, paid;
        std::optional<QString> problem;
    };
    const QString over =
        QStringLiteral("The pending amount is \u20B9700.00. Please enter an amount equal to or lower "
                       "than that.");
    // 700.0009 over a pending 700 passes and 700.002 fails, so the allowed excess lies between
    // those two. When paid already exceeds the total, the pending amount is shown as 0.00 rather
    // than below zero.
    for (const Case &c : {Case{700.0009, 1000, 300, std::nullopt}, Case{700.002, 1000, 300, over},
                          Case{700, 1000, 300, std::nullopt},
                          Case{1, 100, 150,
                               QStringLiteral("The pending amount is \u20B90.00. Please enter an amount "
                                              "equal to or lower than that.")}}) {
        EXPECT_EQ(PaymentController::pendingAmountProblem(c.amount, c.total, c.paid), c.problem) << c.amount;
    }
}

TEST_F(PaymentTest, PartyQueriesJoinTheirBills)
{
    const auto saleId = saleOf(800, 100);
    PaymentController controller;
    // The sale's initial payment and this one, dated 2026-01-20, make two rows for the buyer.
    ASSERT_TRUE(controller.addPayment(payment(saleId, 50, QStringLiteral("2026-01-20")), 800));
    const auto buyer = db().getSales().front().customerId;
    const Rows rows = db().getPaymentsByCustomerId(buyer);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value(u"payment_date"),
              Value(QStringLiteral("2026-01-20T00:00:00.000"))); // newest first
    EXPECT_EQ(rows[0].value(u"sale_id"), Value(saleId));
    EXPECT_EQ(rows[0].value(u"total_amount"), Value(800.0));
    // Vendor id 1 is expected to have no payment rows.
    EXPECT_TRUE(db().getPaymentsByVendorId(1).empty());

    // One row per product line of the buyer's sales, carrying the sale's total and status.
    const Rows bought = db().getBuyerProductsBought(buyer);
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0].value(u"product_name"), Value(QStringLiteral("Rice")));
    EXPECT_EQ(bought[0].value(u"sale_total"), Value(800.0));
    EXPECT_EQ(bought[0].value(u"payment_status"), Value(QStringLiteral("Partial")));
}

TEST_F(PaymentTest, TheBillsOwnTotalDecidesAndACorrectionKeepsWhoRecordedIt)
{
    const auto saleId = saleOf(1000, 0);
    PaymentController controller;
    // A screen still showing an older total of 400 must not make a payment of 400 settle the bill.
    ASSERT_TRUE(controller.addPayment(payment(saleId, 400), 400));
    // The stored total of 1000 is what counts: 400 paid leaves 600.
    EXPECT_EQ(bill(saleId).balanceAmount, 600.0);
    EXPECT_EQ(bill(saleId).paymentStatus, QStringLiteral("Partial"));

    PaymentModel stored = controller.payments().front();
    const QDateTime recordedAt = stored.createdAt;
    PaymentModel corrected = stored;
    corrected.amount = 1000;
    corrected.referenceNumber = QStringLiteral("UTR-77");
    corrected.createdBy = 99;                                    // not a column a correction writes
    corrected.createdAt = QDateTime(QDate(2030, 1, 1), QTime()); // nor this
    // A total of 1 is passed, yet the bill is judged against its stored 1000, which the corrected
    // 1000 now covers.
    ASSERT_TRUE(controller.updatePayment(corrected, 1)) << controller.error().toStdString();
    const PaymentModel after = controller.payments().front();
    EXPECT_EQ(after.amount, 1000.0);
    EXPECT_EQ(after.referenceNumber, QStringLiteral("UTR-77"));
    EXPECT_EQ(after.createdBy, stored.createdBy);
    EXPECT_EQ(after.createdAt, recordedAt);
    EXPECT_EQ(bill(saleId).paymentStatus, QStringLiteral("Paid"));
}
