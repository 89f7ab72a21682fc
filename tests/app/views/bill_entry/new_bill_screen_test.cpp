/*
 * Exercises the sale and purchase entry screens through their shared NewBillScreen interface on a
 * LedgerTest store. It covers checked lines, the running summary, invoice numbers, refusals and
 * the records a save writes. SetUp seeds one vendor, one customer, three products and stock bought
 * in before any screen opens. open builds a screen as a child of the fixture window and records
 * each route it asks for; addLine fills product, quantity, rate and discount and returns what
 * addItem returns. Tests then call save or click its button and compare lastMessage, routes,
 * database rows and before-and-after snapshots.
 */
#include "components/data_table_wrapper.h"
#include "components/input_field.h"
#include "controllers/bill_entry_controller.h"
#include "core/current_user.h"
#include "support/ledger_fixture.h"
#include "support/store_faults.h"
#include "views/purchases/new_purchase_screen.h"
#include "views/sales/new_sale_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class NewBillScreenTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        window.resize(1280, 900);
        vendor = addVendor();
        buyer = addCustomer();
        rice = addProduct(QStringLiteral("Rice"));
        dal = addProduct(QStringLiteral("Dal"), QStringLiteral("bag"));
        oil = addProduct(QStringLiteral("Oil"), QStringLiteral("ltr"));
        // Two rice batches so the sale's cost comes from both, oldest first.
        buy(vendor, rice, 4, 50, QStringLiteral("2026-01-01"));
        // Rice stock is 4 + 6 = 10 across the two batches, the figure that the product list and
        // stock chip show.
        buy(vendor, rice, 6, 60, QStringLiteral("2026-01-02"));
        // Dal gets 20 and oil 5, enough for the sale lines the tests add.
        buy(vendor, dal, 20, 80);
        buy(vendor, oil, 5, 100);
    }

    template<typename Screen> Screen *open()
    {
        // The window parents the screen and deletes it; the callback records each requested route
        // in place of navigating.
        auto *screen = new Screen([this](const QString &route) { routes.push_back(route); }, &window);
        screen->resize(window.size());
        window.show();
        screen->show();
        return screen;
    }
    static void pick(NewBillScreen &screen, std::int64_t productId)
    {
        // findData looks the product up by id; an id that isn't listed gives index -1, which
        // clears the selection.
        screen.productField()->setCurrentIndex(
            screen.productField()->findData(QVariant::fromValue(productId)));
    }
    static bool addLine(NewBillScreen &screen, std::int64_t productId, const QString &quantity,
                        const QString &rate, const QString &discount = QStringLiteral("0"))
    {
        pick(screen, productId);
        screen.quantityField()->setText(quantity);
        // The fields take text, so parsing and every check belong to the screen.
        screen.rateField()->setText(rate);
        screen.discountField()->setText(discount);
        return screen.addItem();
    }

    QWidget window;
    std::vector<QString> routes;
    std::int64_t vendor = 0, buyer = 0, rice = 0, dal = 0, oil = 0;
};

} // namespace

TEST_F(NewBillScreenTest, ASaleOfThreeLinesIsCheckedSummedAndRecordedWithItsCostAndPayment)
{
    auto *screen = open<NewSaleScreen>();
    // One entry per seeded product.
    ASSERT_EQ(screen->productField()->count(), 3);
    screen->partyField()->setCurrentIndex(screen->partyField()->findData(QVariant::fromValue(buyer)));
    pick(*screen, rice);
    EXPECT_EQ(screen->productField()->currentText(), QStringLiteral("Rice (Stock: 10.0 kg)"));
    EXPECT_EQ(screen->unitField()->currentText(), QStringLiteral("KG"));
    EXPECT_TRUE(screen->stockChip()->text().contains(QStringLiteral("Available Stock: 10.0 KG")));
    EXPECT_TRUE(screen->invoiceField()->text().startsWith(QStringLiteral("INV-")));

    // Checks in order; each refusal leaves the lines as they were.
    const struct
    {
        const char *quantity, *rate, *discount, *message;
    } refused[] = {
        {"0", "abc", "0", "Please enter a valid positive quantity"},
        {"nan", "10", "0", "Please enter a valid positive quantity"},
        {"2", "-1", "0", "Please enter a valid selling rate"},
        {"2", "inf", "0", "Please enter a valid selling rate"},
        {"2", "10", "-5", "Please enter a valid discount of 0 or more"},
    };
    // Quantity is checked before the rate, so the first case reports the quantity although its
    // rate is also unreadable; NaN and infinity are refused just like out-of-range values.
    for (const auto &c : refused) {
        SCOPED_TRACE(c.message);
        EXPECT_FALSE(addLine(*screen, rice, QString::fromLatin1(c.quantity), QString::fromLatin1(c.rate),
                             QString::fromLatin1(c.discount)));
        EXPECT_EQ(screen->lastMessage(), QString::fromLatin1(c.message));
    }
    EXPECT_TRUE(screen->lines().empty());

    ASSERT_TRUE(addLine(*screen, rice, QStringLiteral("6"), QStringLiteral("100")));
    // A successful add resets the quantity to 1 for the next line.
    EXPECT_EQ(screen->quantityField()->text(), QStringLiteral("1"));
    // The stock check counts what the bill already holds: 6 on the earlier line plus 5 requested
    // is 11, above the 10 available.
    EXPECT_FALSE(addLine(*screen, rice, QStringLiteral("5"), QStringLiteral("100")));
    EXPECT_EQ(screen->lastMessage(), QStringLiteral("Insufficient stock! Available: 10.0, Requested: 11.0"));
    EXPECT_EQ(screen->lastMessageKind(), Toast::Kind::Error);
    ASSERT_TRUE(addLine(*screen, dal, QStringLiteral("3"), QStringLiteral("100"), QStringLiteral("400")));
    // 2.5 × 33.4 = 83.5, the third part of the total.
    ASSERT_TRUE(addLine(*screen, oil, QStringLiteral("2.5"), QStringLiteral("33.4")));
    ASSERT_EQ(screen->lines().size(), 3u);
    EXPECT_EQ(screen->lines()[1].total(), 0.0); // 3 × 100 − 400 is not −100
    EXPECT_EQ(screen->lines()[1].unit, QStringLiteral("BAG"));

    screen->orderDiscountField()->setText(QStringLiteral("0.5"));
    screen->paidField()->setText(QStringLiteral("200"));
    // Summary 0 is the sum of the lines, 1 subtracts the 0.5 order discount, and 2 also subtracts
    // the 200 paid: 683.50, 683.00 and 483.00.
    EXPECT_EQ(screen->summaryText(0), QStringLiteral("\u20B9683.50")); // 600 + 0 + 83.5
    EXPECT_EQ(screen->summaryText(1), QStringLiteral("\u20B9683.00"));
    EXPECT_EQ(screen->summaryText(2), QStringLiteral("\u20B9483.00"));

    screen->paidField()->setText(QStringLiteral("-1"));
    // A negative paid amount and an infinite order discount are each refused, and neither refusal
    // writes a sale.
    EXPECT_FALSE(screen->save());
    EXPECT_EQ(screen->lastMessage(), QStringLiteral("Please enter a valid paid amount of 0 or more"));
    screen->paidField()->setText(QStringLiteral("200"));
    screen->orderDiscountField()->setText(QStringLiteral("inf"));
    EXPECT_FALSE(screen->save());
    EXPECT_EQ(screen->lastMessage(), QStringLiteral("Please enter a valid order discount of 0 or more"));
    EXPECT_TRUE(db().getSales().empty());

    screen->orderDiscountField()->setText(QStringLiteral("0.5"));
    screen->notesField()->setPlainText(QStringLiteral("  deliver by noon  "));
    const QString invoice = screen->invoiceField()->text();
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->save()); // a second press stores nothing more
    EXPECT_EQ(screen->lastMessage(), QStringLiteral("Sale %1 recorded successfully!").arg(invoice));
    // The successful save asks for the sales list exactly once.
    EXPECT_EQ(routes, std::vector<QString>{QStringLiteral("/sales")});

    const auto sales = db().getSales();
    ASSERT_EQ(sales.size(), 1u);
    const SaleModel &sale = sales.front();
    EXPECT_EQ(sale.invoiceNumber, invoice);
    EXPECT_EQ(sale.customerId, buyer);
    EXPECT_DOUBLE_EQ(sale.totalAmount, 683.0);
    EXPECT_EQ(sale.paidAmount, 200.0);
    EXPECT_DOUBLE_EQ(sale.balanceAmount, 483.0);
    EXPECT_EQ(sale.paymentStatus, QStringLiteral("Partial"));
    // Notes are stored trimmed.
    EXPECT_EQ(sale.notes, QStringLiteral("deliver by noon"));
    EXPECT_EQ(sale.createdBy, current_user::id());
    const auto lines = db().getSaleItemsBySaleId(*sale.id);
    ASSERT_EQ(lines.size(), 3u);
    const auto riceLine =
        std::find_if(lines.begin(), lines.end(), [&](auto &l) { return l.productId == rice; });
    ASSERT_NE(riceLine, lines.end());
    EXPECT_DOUBLE_EQ(riceLine->totalCost, 4 * 50 + 2 * 60); // FIFO: the older batch first
    // Rice draws on two batches and dal and oil on one each, which gives four consumption rows.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fifo_batch_consumption")), 4.0);
    // The 200 paid appears as received payments that refer to this sale.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(amount) FROM payments WHERE reference_type = 'Sale' AND "
                                    "reference_id = ? AND payment_type = 'Received'"),
                     {*sale.id}),
              200.0);
}

TEST_F(NewBillScreenTest, InvoiceNumbersAreFreeOrRefusedBeforeAnythingIsWritten)
{
    auto *screen = open<NewPurchaseScreen>();
    // The purchase screen preselects the first product, starts the rate at 0.00 and has no stock
    // chip.
    EXPECT_EQ(screen->productField()->currentText(), QStringLiteral("Rice"));
    EXPECT_EQ(screen->rateField()->text(), QStringLiteral("0.00"));
    EXPECT_EQ(screen->stockChip(), nullptr);
    const QString suggested = screen->invoiceField()->text();
    ASSERT_TRUE(suggested.startsWith(QStringLiteral("PUR-")));
    // 10 × 90 = 900, the total that later picks this purchase out of the list.
    ASSERT_TRUE(addLine(*screen, oil, QStringLiteral("10"), QStringLiteral("90")));

    // Another bill takes the number first: a typed number is refused, the suggested one steps on.
    db().savePurchaseTransaction(purchase(vendor, QStringLiteral("PUR-TAKEN"), QStringLiteral("2026-02-01"),
                                          {purchaseLine(oil, 1, 1)}),
                                 {purchaseLine(oil, 1, 1)});
    db().savePurchaseTransaction(
        purchase(vendor, suggested, QStringLiteral("2026-02-01"), {purchaseLine(oil, 1, 1)}),
        {purchaseLine(oil, 1, 1)});
    // Compared after the refusal to show that nothing was written.
    const auto before = snapshot();
    screen->invoiceField()->setText(QStringLiteral("PUR-TAKEN"));
    EXPECT_FALSE(screen->save());
    EXPECT_EQ(screen->lastMessage(), QStringLiteral("Invoice number \"PUR-TAKEN\" is already used by another "
                                                    "purchase. Enter a different number."));
    EXPECT_EQ(snapshot(), before);
    // A refusal leaves the save button enabled.
    EXPECT_TRUE(screen->saveButton()->isEnabled());

    screen->invoiceField()->setText(suggested);
    // The suggested number is now taken as well, yet this save succeeds under a different number
    // of the same length, whereas the typed taken number was refused.
    ASSERT_TRUE(screen->save()) << screen->lastMessage().toStdString();
    const auto purchases = db().getPurchases();
    const auto mine = std::find_if(purchases.begin(), purchases.end(),
                                   [](const PurchaseModel &p) { return p.totalAmount == 900.0; });
    ASSERT_NE(mine, purchases.end());
    EXPECT_NE(mine->invoiceNumber, suggested);
    EXPECT_EQ(mine->invoiceNumber.size(), suggested.size());
    // No paid amount was entered, so the status is Pending.
    EXPECT_EQ(mine->paymentStatus, QStringLiteral("Pending"));
    EXPECT_EQ(screen->lastMessage(),
              QStringLiteral("Purchase %1 saved successfully!").arg(mine->invoiceNumber));
    EXPECT_EQ(routes.back(), QStringLiteral("/purchases"));

    // An empty field: the prefix and the full milliseconds.
    auto *again = open<NewPurchaseScreen>();
    ASSERT_TRUE(addLine(*again, oil, QStringLiteral("1"), QStringLiteral("1")));
    // Whitespace counts as empty; 17 is the four-character prefix plus thirteen digits.
    again->invoiceField()->setText(QStringLiteral("  "));
    ASSERT_TRUE(again->save());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM purchases WHERE length(invoice_number) = 17 AND "
                                    "invoice_number LIKE 'PUR-%'")),
              1.0);
}

TEST_F(NewBillScreenTest, AStoreThatTurnsReadOnlyBeforeSavingKeepsTheFormAndWritesNothing)
{
    auto *screen = open<NewSaleScreen>();
    ASSERT_TRUE(addLine(*screen, dal, QStringLiteral("2"), QStringLiteral("120")));
    screen->paidField()->setText(QStringLiteral("240"));
    const auto before = snapshot();
    // The line and payment are already entered when the store turns read-only, so the failure
    // comes from the write itself.
    makeStoreReadOnly();
    EXPECT_FALSE(screen->save());
    EXPECT_TRUE(screen->lastMessage().startsWith(QStringLiteral("Failed to save sale: ")));
    EXPECT_EQ(screen->lastMessageKind(), Toast::Kind::Error);
    // The failed save keeps the form as it was: its line stays, the button stays enabled, no route
    // is requested and the store is unchanged.
    EXPECT_EQ(screen->lines().size(), 1u);
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    EXPECT_TRUE(routes.empty());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(NewBillScreenTest, WithoutPartiesOrLinesNothingIsSaved)
{
    auto *screen = open<NewSaleScreen>();
    // A customer is preselected and there are no lines, so the line check is the one that refuses.
    EXPECT_FALSE(screen->save());
    EXPECT_EQ(screen->lastMessage(), QStringLiteral("Please add at least one line item to the sale"));
    screen->partyField()->setCurrentIndex(-1);
    // Clearing the customer changes the message, so the customer is checked before the lines.
    EXPECT_FALSE(screen->save());
    EXPECT_EQ(screen->lastMessage(), QStringLiteral("Please select a customer"));
    // The party field also shows its own problem text beside the screen message.
    EXPECT_EQ(screen->partyInput()->problem(), QStringLiteral("Customer required"));
    // "&" in a label or button is shown, not taken as a shortcut mark.
    auto *notes = qobject_cast<InputField *>(screen->notesField()->parentWidget());
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->findChild<QLabel *>(QStringLiteral("fieldLabel"))->text(),
              QStringLiteral("Notes && Terms"));
    EXPECT_EQ(notes->label(), QStringLiteral("Notes & Terms"));
    EXPECT_EQ(screen->saveButton()->text(), QStringLiteral("Record && Finalize Sale"));
    // Cancel asks only for the sales list.
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
    EXPECT_EQ(routes, std::vector<QString>{QStringLiteral("/sales")});
}
