/*
 * Tests the buyer and seller statement screens, both PartyDetailsScreen, together with the dialogs
 * they open for payments, line edits, new bills and the bulk amount. SetUp seeds rice and dal
 * bought from one vendor and two sales to one buyer. Each screen is built for a party id as a
 * child of the shown fixture window and records the routes it requests. Dialogs are looked up
 * under that window after pending deferred deletions run, so a dialog that has closed is no longer
 * found; answer dismisses the current MessageBox through its last button.
 */
#include "components/message_box.h"
#include "components/stat_card.h"
#include "controllers/buyer_controller.h"
#include "controllers/seller_controller.h"
#include "core/current_user.h"
#include "support/ledger_fixture.h"
#include "views/buyers/buyer_details_screen.h"
#include "views/sellers/seller_details_screen.h"
#include "views/shared/add_payment_dialog.h"
#include "views/shared/add_transaction_dialog.h"
#include "views/shared/edit_line_dialog.h"
#include "views/shared/invoice_picker_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class PartyDetailsScreenTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        window.resize(1280, 1000);
        window.show();
        vendor = addVendor();
        buyer = addCustomer();
        rice = addProduct(QStringLiteral("Rice"));
        dal = addProduct(QStringLiteral("Dal"), QStringLiteral("bag"));
        buy(vendor, rice, 100, 40);
        // Dal starts at 50, of which the sales below take 1 and 2, leaving the 47 quoted when a
        // new bill asks for more.
        buy(vendor, dal, 50, 70);
        // An older sale of three lines with 300 paid, and a newer unpaid one whose number is another's id.
        const std::vector<SaleItemModel> three = {saleLine(rice, 2, 100), saleLine(dal, 1, 150),
                                                  saleLine(rice, 1.5, 100)};
        // INV-1 totals 200 + 150 + 150 = 500 with 300 paid; INV-2 is 2 × 100 = 200 and unpaid.
        db().saveSaleTransaction(
            sale(buyer, QStringLiteral("INV-1"), QStringLiteral("2026-03-01"), three, 300), three);
        const std::vector<SaleItemModel> one = {saleLine(dal, 2, 100)};
        db().saveSaleTransaction(sale(buyer, QStringLiteral("INV-2"), QStringLiteral("2026-03-05"), one),
                                 one);
    }
    template<typename Screen> Screen *open(std::int64_t id)
    {
        auto *screen = new Screen(
            id, [this](const QString &route) { routes.push_back(route); }, &window);
        screen->resize(window.size());
        screen->show();
        return screen;
    }
    template<typename Dialog> Dialog *dialog()
    {
        // Flushing DeferredDelete events destroys objects already scheduled for deletion, so
        // findChild sees only dialogs that are still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.findChild<Dialog *>();
    }
    void answer()
    {
        auto *box = dialog<MessageBox>();
        // A failed ASSERT here ends only this helper, not the calling test.
        ASSERT_NE(box, nullptr);
        box->choose(box->buttonTexts().last());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QString cell(const PartyDetailsScreen &screen, int row, int column)
    {
        // Reads the displayed text of a statement cell; columns 6 to 8 hold paid, pending and
        // status.
        return screen.linesModel().cellAt(row, column).text;
    }

    QWidget window;
    std::vector<QString> routes;
    std::int64_t vendor = 0, buyer = 0, rice = 0, dal = 0;
};

} // namespace

TEST_F(PartyDetailsScreenTest, ABuyersStatementShowsEachBillOnceAndTakesAPaymentForAChosenInvoice)
{
    auto *screen = open<BuyerDetailsScreen>(buyer);
    ASSERT_EQ(screen->bodyMessage(), QString());
    // The tiles read a total of 700 (500 + 200), 300 received, 400 pending and two bills.
    EXPECT_EQ(screen->tile(0)->value(), QStringLiteral("\u20B9700.00"));
    EXPECT_EQ(screen->tile(1)->value(), QStringLiteral("\u20B9300.00"));
    EXPECT_EQ(screen->tile(2)->value(), QStringLiteral("\u20B9400.00"));
    EXPECT_EQ(screen->tile(3)->value(), QStringLiteral("2"));
    EXPECT_EQ(screen->summaryValue(QStringLiteral("Received")), QStringLiteral("\u20B9300.00"));

    // Newest sale first; paid, pending and status only on the first line of each sale.
    ASSERT_EQ(screen->linesModel().rowCount(), 4);
    EXPECT_EQ(cell(*screen, 0, 0), QStringLiteral("2026-03-05"));
    EXPECT_EQ(cell(*screen, 0, 8), QStringLiteral("Unpaid"));
    EXPECT_EQ(cell(*screen, 1, 6), QStringLiteral("\u20B9300.00"));
    // INV-1 still owes 500 − 300 = 200.
    EXPECT_EQ(cell(*screen, 1, 7), QStringLiteral("\u20B9200.00"));
    EXPECT_EQ(cell(*screen, 1, 8), QStringLiteral("Partial"));
    for (int row : {2, 3})
        for (int column : {6, 7, 8})
            EXPECT_EQ(cell(*screen, row, column), QString()) << row << ',' << column;
    EXPECT_EQ(screen->paymentsModel().rowCount(), 0); // read once the tab is shown
    // Showing the payments tab loads its one row, the 300 received.
    screen->tabs()->setCurrentIndex(PartyDetailsScreen::Payments);
    ASSERT_EQ(screen->paymentsModel().rowCount(), 1);
    EXPECT_EQ(screen->paymentsModel().cellAt(0, 2).text, QStringLiteral("+\u20B9300.00"));
    EXPECT_EQ(screen->netPaidText(), QStringLiteral("\u20B9300.00"));
    EXPECT_EQ(screen->pendingText(), QStringLiteral("\u20B9400.00"));

    screen->addPayment();
    auto *picker = dialog<InvoicePickerDialog>();
    ASSERT_NE(picker, nullptr);
    // Both sales still owe money, so the picker lists two, with the newer sale first.
    ASSERT_EQ(picker->model().rowCount(), 2);
    EXPECT_EQ(picker->model().cellAt(0, 0).text, QStringLiteral("INV-2"));
    EXPECT_EQ(picker->model().cellAt(0, 1).text, QStringLiteral("Date: 5/3/2026"));
    EXPECT_EQ(picker->model().cellAt(1, 2).text, QStringLiteral("Pending: \u20B9200.00"));
    // Row 1 is INV-1, which owes 200.
    picker->choose(1);
    auto *payment = dialog<AddPaymentDialog>();
    ASSERT_NE(payment, nullptr);
    payment->amountField()->setText(QStringLiteral("200.01"));
    // The refusal also puts up a message box, which answer dismisses before the retry.
    EXPECT_FALSE(payment->save()); // more than INV-1 still owes
    answer();
    payment->amountField()->setText(QStringLiteral("200"));
    ASSERT_TRUE(payment->save());
    answer();

    // Received rises from 300 to 500, and INV-1's status turns to Paid.
    EXPECT_EQ(screen->tile(1)->value(), QStringLiteral("\u20B9500.00"));
    EXPECT_EQ(cell(*screen, 1, 8), QStringLiteral("Paid"));
    EXPECT_EQ(screen->paymentsModel().rowCount(), 2);
    ASSERT_FALSE(screen->recentChangeTexts().isEmpty());
    EXPECT_TRUE(screen->recentChangeTexts().front().contains(QStringLiteral("Payment added")));
    EXPECT_TRUE(screen->recentChangeTexts().front().contains(QStringLiteral("INV-1")));
}

TEST_F(PartyDetailsScreenTest, ALineEditIsCheckedAndARefusalKeepsTheStatementOnScreen)
{
    auto *screen = open<BuyerDetailsScreen>(buyer);
    screen->editLine(0); // INV-2: 2 bags of dal
    auto *edit = dialog<EditLineDialog>();
    ASSERT_NE(edit, nullptr);
    const struct
    {
        const char *quantity, *perUnit, *price, *problem;
    } refused[] = {
        {"0", "1", "10", "Qty must be greater than 0."},
        {"2", "nan", "10", "KG must be greater than 0."},
        {"2", "1", "abc", "Price/KG must be valid."},
        {"2", "1", "-1", "Price/KG must be valid."},
    };
    // Checks run quantity first, then the per-unit value, then price; each case breaks only one of
    // them, so each gives its own problem text.
    for (const auto &c : refused) {
        SCOPED_TRACE(c.problem);
        edit->quantityField()->setText(QString::fromLatin1(c.quantity));
        edit->perUnitField()->setText(QString::fromLatin1(c.perUnit));
        edit->priceField()->setText(QString::fromLatin1(c.price));
        EXPECT_FALSE(edit->save());
        EXPECT_EQ(edit->problem(), QString::fromLatin1(c.problem));
    }

    // More dal than the store holds: the ledger refuses, the statement stays and says why.
    edit->quantityField()->setText(QStringLiteral("500"));
    edit->perUnitField()->setText(QStringLiteral("1"));
    edit->priceField()->setText(QStringLiteral("100"));
    // The label follows the fields: 500 × 1 × 100 = 50000.
    EXPECT_EQ(edit->totalAmountLabel()->text(), QStringLiteral("Total Amount: \u20B950000.00"));
    EXPECT_FALSE(edit->save());
    EXPECT_TRUE(screen->lastMessageWasError());
    EXPECT_TRUE(screen->lastMessage().startsWith(QStringLiteral("Failed to update sale item: ")))
        << screen->lastMessage().toStdString();
    EXPECT_EQ(screen->bodyMessage(), QString());
    EXPECT_EQ(screen->linesModel().rowCount(), 4);
    // The same dialog is still open for another try.
    EXPECT_EQ(dialog<EditLineDialog>(), edit);

    edit->quantityField()->setText(QStringLiteral("3"));
    edit->priceField()->setText(QStringLiteral("0")); // a price of 0 is taken
    ASSERT_TRUE(edit->save());
    EXPECT_EQ(screen->lastMessage(), QStringLiteral("Product updated successfully."));
    // Row 0's amount reads 0.00 after the change, and the total falls from 700 to 500.
    EXPECT_EQ(cell(*screen, 0, 5), QStringLiteral("\u20B90.00"));
    EXPECT_EQ(screen->tile(0)->value(), QStringLiteral("\u20B9500.00"));
    ASSERT_FALSE(screen->recentChangeTexts().isEmpty());
    EXPECT_TRUE(screen->recentChangeTexts().front().contains(QStringLiteral("INV-2")));
}

TEST_F(PartyDetailsScreenTest, AddProductRecordsASaleByTheSignedInUserInEachProductsUnit)
{
    auto *screen = open<BuyerDetailsScreen>(buyer);
    screen->addBill();
    auto *add = dialog<AddTransactionDialog>();
    ASSERT_NE(add, nullptr);
    // With no line added, saving is refused.
    EXPECT_FALSE(add->save());
    EXPECT_EQ(add->lastMessage(), QStringLiteral("Please add at least one product"));
    add->productField()->setCurrentIndex(add->productField()->findData(QVariant::fromValue(dal)));
    // 10 units of 5 ask for 50 against the 47 left.
    add->unitsField()->setEditText(QStringLiteral("10"));
    add->perUnitField()->setEditText(QStringLiteral("5"));
    add->priceField()->setText(QStringLiteral("20"));
    EXPECT_FALSE(add->addLine());
    EXPECT_EQ(add->lastMessage(), QStringLiteral("Insufficient stock for \"Dal\"! Maximum available stock is "
                                                 "47.00 BAG, but requested 50.00 BAG."));
    // 10 × 2 = 20 fits in stock, so the infinite price is what refuses now.
    add->perUnitField()->setEditText(QStringLiteral("2"));
    add->priceField()->setText(QStringLiteral("inf"));
    EXPECT_FALSE(add->addLine());
    EXPECT_EQ(add->lastMessage(), QStringLiteral("Please enter valid Qty, Unit, and Price"));
    add->priceField()->setText(QStringLiteral("20"));
    ASSERT_TRUE(add->addLine());
    // 20 at 20 each makes 400.
    EXPECT_EQ(add->subtotalLabel()->text(), QStringLiteral("Subtotal: \u20B9400.00"));
    add->paidField()->setText(QStringLiteral("400.01"));
    // Paid must lie between 0 and the 400 total; values just above or just below that range are
    // refused.
    EXPECT_FALSE(add->save());
    EXPECT_EQ(add->lastMessage(), QStringLiteral("Paid amount cannot exceed total amount."));
    add->paidField()->setText(QStringLiteral("-1"));
    EXPECT_FALSE(add->save());
    EXPECT_EQ(add->lastMessage(), QStringLiteral("Paid amount cannot be less than 0"));
    add->paidField()->setText(QStringLiteral("400"));
    ASSERT_TRUE(add->save());
    EXPECT_FALSE(add->save()); // a second press stores nothing more

    EXPECT_EQ(screen->lastMessage(), QStringLiteral("Sale saved successfully"));
    // The bill count tile goes from 2 to 3.
    EXPECT_EQ(screen->tile(3)->value(), QStringLiteral("3"));
    const auto sales = db().getSales();
    ASSERT_EQ(sales.size(), 3u);
    const auto mine =
        std::find_if(sales.begin(), sales.end(), [](auto &s) { return s.totalAmount == 400.0; });
    ASSERT_NE(mine, sales.end());
    EXPECT_EQ(mine->paymentStatus, QStringLiteral("Paid"));
    EXPECT_EQ(mine->createdBy, current_user::id());
    const auto lines = db().getSaleItemsBySaleId(*mine->id);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().unit, QStringLiteral("BAG"));
    // The stored quantity is units × per-unit, 10 × 2 = 20, in the product's bag unit, and its
    // cost is 20 at the batch rate of 70.
    EXPECT_EQ(lines.front().quantity, 20.0);
    EXPECT_DOUBLE_EQ(lines.front().totalCost, 20 * 70.0);
}

TEST_F(PartyDetailsScreenTest, ASellersBulkAmountIsCheckedAndKeepsItsProductLinks)
{
    SellerController links;
    auto seller = *links.findSeller(vendor);
    seller.bulkAmount = 1000;
    // Gives the vendor a bulk amount of 1000 and links both products before the screen opens.
    ASSERT_TRUE(links.updateSeller(seller, std::vector<std::int64_t>{rice, dal}));

    auto *screen = open<SellerDetailsScreen>(vendor);
    // Purchases total 100 × 40 + 50 × 70 = 7500.
    EXPECT_EQ(screen->tile(0)->value(), QStringLiteral("\u20B97500.00"));
    EXPECT_EQ(screen->bulkText(0), QStringLiteral("\u20B91000.00"));
    // The third bulk figure is the bulk amount minus purchases: 1000 − 7500 = −6500.
    EXPECT_EQ(screen->bulkText(2), QStringLiteral("\u20B9-6500.00"));
    EXPECT_EQ(screen->assignedText(),
              QStringLiteral("Assigned Products: 2 product(s) selected from product menu"));
    EXPECT_EQ(screen->linesModel().rowCount(), 2);

    screen->editBulkAmount();
    auto *bulk = dialog<OverlayDialog>();
    ASSERT_NE(bulk, nullptr);
    auto *field = bulk->findChild<QLineEdit *>(QStringLiteral("bulkAmount"));
    auto *save = bulk->findChild<QPushButton *>(QStringLiteral("save"));
    // Each bad entry keeps the overlay open and shows its problem in one of the overlay's labels.
    for (const auto &[text, problem] : {std::pair{"", "Please enter an amount"},
                                        {"12a", "Invalid number"},
                                        {"-5", "Bulk amount cannot be negative."}}) {
        field->setText(QString::fromLatin1(text));
        save->click();
        // dialog flushes deletions first, so a non-null result means the overlay really stayed
        // open.
        EXPECT_NE(dialog<OverlayDialog>(), nullptr) << text;
        bool shown = false;
        for (auto *label : bulk->findChildren<QLabel *>())
            shown = shown || label->text() == QString::fromLatin1(problem);
        EXPECT_TRUE(shown) << problem;
    }
    field->setText(QStringLiteral("9000"));
    save->click();
    EXPECT_EQ(screen->lastMessage(), QStringLiteral("Bulk amount updated successfully."));
    // With 9000 entered: 9000 − 7500 = 1500.
    EXPECT_EQ(screen->bulkText(2), QStringLiteral("\u20B91500.00"));
    // Updating the amount keeps both product links, in the same order.
    EXPECT_EQ(links.getVendorProductIds(vendor), (std::vector<std::int64_t>{rice, dal}));
    ASSERT_FALSE(screen->recentChangeTexts().isEmpty());
    EXPECT_TRUE(screen->recentChangeTexts().front().contains(QStringLiteral("Bulk amount changed")));
}

TEST_F(PartyDetailsScreenTest, AnUnknownPartyIsNotFoundAndBackLeadsToTheList)
{
    // No party has this id, so the screen shows a not-found message in place of a statement.
    auto *screen = open<BuyerDetailsScreen>(4242);
    EXPECT_EQ(screen->bodyMessage(), QStringLiteral("Buyer not found"));
    auto *seller = open<SellerDetailsScreen>(4242);
    EXPECT_EQ(seller->bodyMessage(), QStringLiteral("Seller not found"));
    // Back from the not-found seller asks for the seller list.
    seller->findChild<QPushButton *>(QStringLiteral("messageBack"))->click();
    EXPECT_EQ(routes, std::vector<QString>{QStringLiteral("/sellers")});
}
