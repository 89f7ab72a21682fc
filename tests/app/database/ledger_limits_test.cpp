/*
 * Exercises the ledger's edge cases through the fixture's database and PaymentController: decimal
 * remainders that must sell down to exactly zero, amounts whose products overflow a double, dates
 * outside the accepted range, and payments that name missing or different bills. Each test builds
 * its own vendor, customer and products, then wraps ledger calls in refusal(), which turns a
 * thrown LedgerError into its message so expected text can be compared directly, an empty string
 * meaning success. Refused calls are then checked against a snapshot() taken beforehand to show
 * that nothing was written.
 */
#include "controllers/payment_controller.h"
#include "database/ledger/ledger_error.h"
#include "models/model_parsing.h"
#include "support/ledger_fixture.h"

#include <QDate>

#include <limits>

// Where real arithmetic and odd input meet the ledger: remainders of decimal quantities, overflowing
// amounts, dates out of range and payments that point nowhere.
namespace {

class LedgerLimitsTest : public LedgerTest
{
protected:
    // Runs the action and returns the LedgerError message if one is thrown, or an empty QString if
    // it completes; exceptions of any other type are not caught here and escape to the test.
    QString refusal(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const LedgerError &e) {
            return e.message();
        }
        return {};
    }
    // Records a one-line sale at a rate of 10 on a fixed date; the same line is passed both inside
    // the sale and as the item list.
    void sell(std::int64_t buyer, std::int64_t product, double quantity, const QString &invoice)
    {
        const auto line = saleLine(product, quantity, 10);
        db().saveSaleTransaction(sale(buyer, invoice, QStringLiteral("2026-02-01"), {line}), {line});
    }
    double stock(std::int64_t product) { return db().getAvailableStockQuantity(product); }
    // Counts batches whose remaining quantity went below zero; scalar() yields a double, so the
    // tests compare the count with 0.0.
    double negativeBatches()
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM stock_batches WHERE remaining_quantity < 0"));
    }
};

// Builds a cash payment against a bill; "Purchase" references are marked "Paid" and every other
// type "Received", and createdBy is fixed at 1.
PaymentModel paymentFor(const QString &type, std::int64_t billId, double amount, const QDateTime &date)
{
    PaymentModel p;
    p.referenceType = type;
    p.referenceId = billId;
    p.paymentType = type == QLatin1String("Purchase") ? QStringLiteral("Paid") : QStringLiteral("Received");
    p.amount = amount;
    p.paymentMethod = QStringLiteral("Cash");
    p.paymentDate = date;
    p.createdBy = 1;
    return p;
}

} // namespace

TEST_F(LedgerLimitsTest, WhatTheScreensShowAsAvailableCanBeSold)
{
    const auto vendor = addVendor();
    const auto buyer = addCustomer();
    struct Case
    {
        const char *name;
        std::vector<double> bought;
        std::vector<double> sold; // the last one takes everything that is left
    };
    // Each case buys the listed batches and then sells amounts that add up to the same decimal
    // total, e.g. 10 bought, then 6.4 and 3.6 sold; in doubles 10 − 6.4 is not exactly 3.6, so the
    // last sale must still be accepted and must leave exactly zero.
    const Case cases[] = {
        {"10 less 6.4 leaves 3.6", {10}, {6.4, 3.6}},
        {"batches of 0.7 and 0.1 sold as 0.8", {0.7, 0.1}, {0.8}},
        {"three sales of one decimal", {5.3}, {1.1, 2.9, 1.3}},
    };
    // Shared across cases so every sale gets a distinct invoice, INV-R1, INV-R2 and so on.
    int invoice = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto product = addProduct(QString::fromLatin1(c.name));
        for (double q : c.bought)
            buy(vendor, product, q, 7);
        for (double q : c.sold) {
            ASSERT_EQ(refusal([&] { sell(buyer, product, q, QStringLiteral("INV-R%1").arg(++invoice)); }),
                      QString());
        }
        EXPECT_EQ(stock(product), 0.0); // nothing left, not a remainder of 1e-16
        EXPECT_EQ(negativeBatches(), 0.0);
    }

    // Taking a corrected line up to everything that is left.
    const auto oil = addProduct(QStringLiteral("Oil"));
    buy(vendor, oil, 10, 7);
    sell(buyer, oil, 6.4, QStringLiteral("INV-OIL"));
    // The sale line just written is the one with the highest id in sale_items.
    const auto line = static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM sale_items")));
    // Corrects the 6.4 line to a quantity of 10, the whole amount bought, which must be accepted
    // and leave no stock.
    EXPECT_EQ(refusal([&] { db().updateSaleItemTransaction(line, 1, 10, 10); }), QString());
    EXPECT_EQ(stock(oil), 0.0);

    // More than a rounding over the stock is still refused.
    const auto salt = addProduct(QStringLiteral("Salt"));
    buy(vendor, salt, 1, 7);
    // 1.000001 exceeds the 1 bought by more than a rounding difference, so it is refused; the
    // message prints both figures with two decimals, which is why both read 1.00.
    EXPECT_EQ(refusal([&] { sell(buyer, salt, 1.000001, QStringLiteral("INV-SALT")); }),
              QStringLiteral(
                  "Insufficient stock for \"Salt\"! Available stock is 1.00 KG, but requested 1.00 KG."));
}

TEST_F(LedgerLimitsTest, PurchaseLineCutToWhatWasSoldLeavesZeroNotBelow)
{
    const auto vendor = addVendor();
    const auto buyer = addCustomer();
    const auto rice = addProduct(QStringLiteral("Rice"));
    buy(vendor, rice, 3, 7);
    sell(buyer, rice, 0.7, QStringLiteral("INV-1"));
    sell(buyer, rice, 2.2, QStringLiteral("INV-2"));
    const auto purchaseLine =
        static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM purchase_items")));
    // 2.9 were sold; the batch holds 0.09999999999999964 and 2.9 − 3 is −0.10000000000000009.
    EXPECT_EQ(refusal([&] { db().updatePurchaseItemTransaction(purchaseLine, 1, 2.9, 7); }), QString());
    // Cutting the purchase of 3 down to 2.9 must clamp the batch at zero rather than store the
    // small negative difference.
    EXPECT_EQ(negativeBatches(), 0.0);
    EXPECT_EQ(stock(rice), 0.0);
}

TEST_F(LedgerLimitsTest, AmountsThatOverflowAreRefusedAndNothingIsWritten)
{
    const auto vendor = addVendor();
    const auto buyer = addCustomer();
    const auto gold = addProduct(QStringLiteral("Gold"));
    const auto lead = addProduct(QStringLiteral("Lead"));
    buy(vendor, gold, 10, 1e300);
    // A caller may give a finite line total for a line whose rate times quantity is not.
    auto huge = purchaseLine(lead, 1e200, 1e200);
    // Overrides the line total with a finite one so the line saves although 1e200 × 1e200 is
    // infinite in a double.
    huge.totalCost = 1;
    db().savePurchaseTransaction(
        purchase(vendor, QStringLiteral("PUR-H"), QStringLiteral("2026-01-02"), {huge}), {huge});
    sell(buyer, gold, 1, QStringLiteral("INV-G"));
    const auto goldLine = static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM sale_items")));
    // Taken after setup; every refused case below must leave the database exactly equal to this.
    const auto before = snapshot();

    struct Case
    {
        const char *name;
        std::function<void()> action;
        QString message;
    };
    // One case per overflow path, each with its own message; e.g. selling 1e200 of lead, bought at
    // 1e200 each, costs 1e400, which is infinite, and two purchase lines of 1.7e308 add up beyond
    // the largest double.
    const Case cases[] = {
        {"sale line corrected to a rate times quantity that overflows",
         [&] { db().updateSaleItemTransaction(goldLine, 10, 1, 1e308); },
         QStringLiteral("The line total is too large to record")},
        {"sale of a batch whose cost overflows", [&] { sell(buyer, lead, 1e200, QStringLiteral("INV-L")); },
         QStringLiteral("The cost of the line is too large to record")},
        {"purchase line corrected to an infinite cost",
         [&] { db().updatePurchaseItemTransaction(1, 1e200, 1, 1e200); },
         QStringLiteral("The line total is too large to record")},
        {"purchase that makes the stock infinite",
         [&] {
             const auto l = LedgerTest::purchaseLine(lead, 1.7e308, 0);
             db().savePurchaseTransaction(
                 purchase(vendor, QStringLiteral("PUR-X"), QStringLiteral("2026-01-05"), {l, l}), {l, l});
         },
         QStringLiteral("The stock of the product is too large to record")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as std::string so a mismatch prints readable text.
        EXPECT_EQ(refusal(c.action).toStdString(), c.message.toStdString());
        EXPECT_EQ(snapshot(), before);
    }
    // Scans the stored sale figures for anything beyond 1e308, showing no overflowed value reached
    // the table.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM sale_items WHERE ABS(total_amount) > 1e308 OR ABS(profit) > 1e308 "
                  "OR ABS(total_cost) > 1e308")),
              0.0);
    // Messages keep huge numbers short.
    EXPECT_EQ(refusal([&] { sell(buyer, gold, 1e250, QStringLiteral("INV-BIG")); }),
              QStringLiteral(
                  "Insufficient stock for \"Gold\"! Available stock is 9.00 KG, but requested 1e+250 KG."));
}

TEST_F(LedgerLimitsTest, DatesOutsideTheLedgersRangeAreRefused)
{
    const auto vendor = addVendor();
    const auto buyer = addCustomer();
    const auto tea = addProduct(QStringLiteral("Tea"));
    buy(vendor, tea, 10, 5);
    const auto before = snapshot();
    // Shared tail of both the purchase and the sale date messages.
    const QString range = QStringLiteral("it must be a date between 01 Jan 2000 and 31 Dec 2100");
    struct Case
    {
        const char *name;
        QDateTime date;
        bool accepted;
    };
    // Each limit is checked on both sides: the last minute of 1999 and the first instant of 2101
    // are refused, while midnight on 1 Jan 2000 and 23:59:59 on 31 Dec 2100 are accepted.
    const Case cases[] = {
        {"invalid", QDateTime(), false},
        {"year 10000", QDateTime(QDate(10000, 1, 1), QTime(0, 0)), false},
        {"year -44", QDateTime(QDate(-44, 3, 15), QTime(0, 0)), false},
        {"the day before 2000", QDateTime(QDate(1999, 12, 31), QTime(23, 59)), false},
        {"the day after 2100", QDateTime(QDate(2101, 1, 1), QTime(0, 0)), false},
        {"first day", QDateTime(QDate(2000, 1, 1), QTime(0, 0)), true},
        {"last day, late", QDateTime(QDate(2100, 12, 31), QTime(23, 59, 59)), true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto pl = purchaseLine(tea, 1, 5);
        auto p = purchase(vendor, QStringLiteral("PUR-D%1").arg(++n), QStringLiteral("2026-01-01"), {pl});
        // Replaces the date parsed from the string with the case's QDateTime, including an invalid
        // one.
        p.purchaseDate = c.date;
        auto sl = saleLine(tea, 1, 9);
        auto s = sale(buyer, QStringLiteral("INV-D%1").arg(n), QStringLiteral("2026-01-01"), {sl});
        s.saleDate = c.date;
        const QString purchaseRefusal = refusal([&] { db().savePurchaseTransaction(p, {pl}); });
        const QString saleRefusal = refusal([&] { db().saveSaleTransaction(s, {sl}); });
        if (c.accepted) {
            EXPECT_EQ(purchaseRefusal, QString());
            EXPECT_EQ(saleRefusal, QString());
        } else {
            EXPECT_EQ(purchaseRefusal, QStringLiteral("Invalid purchase date: ") + range);
            EXPECT_EQ(saleRefusal, QStringLiteral("Invalid sale date: ") + range);
            // The snapshot stays valid for every refused case because they all come before the
            // accepted ones, which do write.
            EXPECT_EQ(snapshot(), before);
        }
    }

    PaymentController controller;
    // The most recent sale, written by the last accepted case.
    const auto saleId = static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM sales")));
    const auto all = snapshot();
    // A default QDateTime is invalid; the controller prefixes the ledger's message with "Failed to
    // add payment: ".
    EXPECT_FALSE(controller.addPayment(paymentFor(QStringLiteral("Sale"), saleId, 1, QDateTime()), 9));
    EXPECT_EQ(controller.error(), QStringLiteral("Failed to add payment: Invalid payment date: ") + range);
    EXPECT_EQ(snapshot(), all);
}

TEST_F(LedgerLimitsTest, PaymentsMustPointAtTheirOwnExistingBill)
{
    const auto vendor = addVendor();
    const auto buyer = addCustomer();
    const auto tea = addProduct(QStringLiteral("Tea"));
    buy(vendor, tea, 10, 5);
    sell(buyer, tea, 4, QStringLiteral("INV-A")); // total 40
    sell(buyer, tea, 2, QStringLiteral("INV-B")); // total 20
    const QDateTime when(QDate(2026, 2, 2), QTime(10, 0));
    PaymentController controller;
    // Pays 15 against sale id 1; the second argument is the bill's total.
    ASSERT_TRUE(controller.addPayment(paymentFor(QStringLiteral("Sale"), 1, 15, when), 40));
    const auto before = snapshot();

    // Orphans of the two bill types are refused; other reference types stay allowed.
    EXPECT_FALSE(controller.addPayment(paymentFor(QStringLiteral("Sale"), 999, 5, when), 5));
    EXPECT_EQ(controller.error(), QStringLiteral("Failed to add payment: Sale 999 does not exist"));
    EXPECT_FALSE(controller.addPayment(paymentFor(QStringLiteral("Purchase"), 999, 5, when), 5));
    EXPECT_EQ(controller.error(), QStringLiteral("Failed to add payment: Purchase 999 does not exist"));
    EXPECT_EQ(snapshot(), before);

    // A correction may not move the payment to another bill: both bills would keep stale figures.
    PaymentModel moved = controller.payments().front();
    moved.referenceId = 2;
    EXPECT_FALSE(controller.updatePayment(moved, 20));
    EXPECT_EQ(controller.error(),
              QStringLiteral("Failed to update payment: A payment cannot be moved to another bill"));
    EXPECT_EQ(snapshot(), before);

    // A reference type other than Sale or Purchase is not checked against an existing bill, so id
    // 77 is accepted.
    EXPECT_TRUE(controller.addPayment(paymentFor(QStringLiteral("Advance"), 77, 5, when), 0))
        << controller.error().toStdString();
}

// asDouble returns the 7.5 fallback for text that is not a finite number, including an overflowing
// 1e400 and the empty string, and trims surrounding spaces for valid text.
TEST(LenientReaders, TextsThatNameNoNumberGiveTheFallback)
{
    for (const char *text : {"nan", "NaN", "inf", "-inf", "Infinity", "1e400", "abc", ""})
        EXPECT_EQ(asDouble(Value(QString::fromLatin1(text)), 7.5), 7.5) << text;
    EXPECT_EQ(asDouble(Value(QStringLiteral(" 2.5 ")), 7.5), 2.5);
}
