/*
 * Tests AddPaymentDialog against a sale seeded in SetUp, covering both recording new payments and
 * correcting an existing one. Message boxes open under the test window. answer() picks the last
 * button and flushes deferred deletes so the next box() call finds the new box, not the old one.
 * bill() re-reads the sale row so paid amounts reflect what was stored.
 */
#include "components/message_box.h"
#include "controllers/payment_controller.h"
#include "support/ledger_fixture.h"
#include "views/shared/add_payment_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

class AddPaymentDialogTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        window.resize(1000, 800);
        window.show();
        const auto vendor = addVendor();
        const auto buyer = addCustomer();
        const auto rice = addProduct(QStringLiteral("Rice"));
        buy(vendor, rice, 100, 5);
        const auto line = saleLine(rice, 10, 100);
        db().saveSaleTransaction(
            sale(buyer, QStringLiteral("INV-1"), QStringLiteral("2026-01-15"), {line}, 300), {line});
        saleId = *db().getSales().front().id;
    }
    MessageBox *box() { return window.findChild<MessageBox *>(); }
    void answer()
    {
        ASSERT_NE(box(), nullptr);
        // The box is deleted later, so deferred deletes are flushed here. Without that, findChild
        // could still return the answered box.
        box()->choose(box()->buttonTexts().last());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    SaleModel bill() { return SaleModel::fromMap(*db().queryById(QStringLiteral("sales"), saleId)); }

    QWidget window;
    std::int64_t saleId = 0;
};

} // namespace

TEST_F(AddPaymentDialogTest, NewPaymentsAreCheckedAgainstWhatIsOwedAndSavedOnce)
{
    // With 1000 owed and 300 already paid, the dialog allows at most 700, as the over-limit
    // message below shows.
    auto *dialog = new AddPaymentDialog(&window, {QStringLiteral("Sale"), saleId, 1000, 300});
    dialog->open();
    QSignalSpy accepted(dialog, &OverlayDialog::accepted);

    // Empty, non-numeric, negative, infinite, not-a-number and zero inputs all get the same
    // message, and save() returns false.
    for (const char *bad : {"", "abc", "-5", "inf", "nan", "0"}) {
        SCOPED_TRACE(bad);
        dialog->amountField()->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(dialog->save());
        ASSERT_NE(box(), nullptr);
        EXPECT_EQ(box()->text(), QStringLiteral("Please enter a valid amount greater than 0."));
        answer();
    }
    // 700.002 is refused even though it displays as 700.00, so the limit is compared without
    // rounding to two places.
    dialog->amountField()->setText(QStringLiteral("700.002"));
    EXPECT_FALSE(dialog->save());
    EXPECT_EQ(box()->text(),
              QStringLiteral("The pending amount is \u20B9700.00. Please enter an amount equal to or "
                             "lower than that."));
    answer();

    dialog->amountField()->setText(QStringLiteral("200"));
    dialog->referenceField()->setText(QStringLiteral("  UTR123 "));
    // The first save succeeds. A second one while it is still in progress returns false, so
    // accepted fires only once.
    EXPECT_TRUE(dialog->save());
    EXPECT_FALSE(dialog->save()); // a second press while the first is saved
    EXPECT_EQ(box()->text(), QStringLiteral("Payment of \u20B9200.00 was recorded successfully."));
    answer();
    EXPECT_EQ(accepted.size(), 1);
    EXPECT_EQ(bill().paidAmount, 500.0);
    const auto payments = db().getPaymentsByReference(QStringLiteral("Sale"), saleId);
    ASSERT_EQ(payments.size(), 2u);
    // The reference is saved trimmed.
    EXPECT_EQ(payments.front().referenceNumber, QStringLiteral("UTR123"));
    EXPECT_EQ(payments.front().notes, std::nullopt); // empty notes stored as null
}

TEST_F(AddPaymentDialogTest, ACorrectionKeepsWhatWasNotChanged)
{
    // The initial payment is turned into a reversal of -300 through the controller, so the dialog
    // opens on a negative payment with a method, reference and notes set.
    PaymentModel odd = db().getPaymentsByReference(QStringLiteral("Sale"), saleId).front();
    odd.paymentMethod = QStringLiteral("UPI / Online");
    odd.referenceNumber = QStringLiteral("REF-9");
    odd.notes = QStringLiteral("first instalment");
    odd.amount = -300;
    PaymentController controller;
    ASSERT_TRUE(controller.updatePayment(odd, 1000));

    auto *dialog = new AddPaymentDialog(&window, {QStringLiteral("Sale"), saleId, 1000, std::nullopt}, odd);
    dialog->open();
    // The field shows the magnitude, without the minus sign.
    EXPECT_EQ(dialog->amountField()->text(), QStringLiteral("300.0"));
    EXPECT_EQ(dialog->methodField()->currentText(), QStringLiteral("UPI / Online"));
    EXPECT_EQ(dialog->methodField()->count(), 6);
    EXPECT_EQ(dialog->referenceField()->text(), QStringLiteral("REF-9"));
    EXPECT_EQ(dialog->notesField()->toPlainText(), QStringLiteral("first instalment"));
    dialog->amountField()->setText(QStringLiteral("250"));
    EXPECT_TRUE(dialog->save());
    EXPECT_EQ(box()->text(), QStringLiteral("Payment details have been updated successfully."));
    answer();
    const PaymentModel after = db().getPaymentsByReference(QStringLiteral("Sale"), saleId).front();
    // Entering 250 keeps the negative sign and leaves untouched fields as they were. Since this is
    // the sale's only payment, paidAmount becomes -250.
    EXPECT_EQ(after.amount, -250.0); // still a reversal
    EXPECT_EQ(after.paymentMethod, QStringLiteral("UPI / Online"));
    EXPECT_EQ(after.referenceNumber, QStringLiteral("REF-9"));
    EXPECT_EQ(after.notes, QStringLiteral("first instalment"));
    EXPECT_EQ(bill().paidAmount, -250.0);
}
