/*
 * Drives the buyers and sellers list screens and their form dialogs against a ledger store that
 * each test seeds through the LedgerTest helpers and db(). In the tests that check seeded rows,
 * seeding happens before open<Screen>(). Checks then read the screen's model, tiles, search field
 * and filter, and forms are looked up as children of the screen's window after openForm(). open()
 * builds a screen with an optional navigation callback, and fill() writes the three shared party
 * fields by key.
 */
#include "components/data_table_wrapper.h"
#include "components/input_field.h"
#include "components/list_page.h"
#include "components/search_field.h"
#include "components/stat_card.h"
#include "controllers/buyer_controller.h"
#include "controllers/seller_controller.h"
#include "support/ledger_fixture.h"
#include "views/buyers/buyer_form_dialog.h"
#include "views/buyers/buyers_screen.h"
#include "views/sellers/seller_form_dialog.h"
#include "views/sellers/sellers_screen.h"
#include "views/shared/party_form_fields.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>

namespace {

class PartiesScreenTest : public LedgerTest
{
protected:
    // The navigation callback is empty unless a test passes one; the first test passes a lambda
    // that records the route string. Sizing and showing the screen gives the layout real geometry
    // before any click is sent by position.
    template<typename Screen> std::unique_ptr<Screen> open(typename Screen::Navigate navigate = {})
    {
        auto screen = std::make_unique<Screen>(std::move(navigate));
        screen->resize(1280, 800);
        screen->show();
        return screen;
    }
    // Fields are addressed by the keys "name", "phone" and "address", so every later field check
    // must use the same key strings.
    static void fill(PartyFormFields *fields, const QString &name, const QString &phone,
                     const QString &address)
    {
        fields->setText("name", name);
        fields->setText("phone", phone);
        fields->setText("address", address);
    }
};

} // namespace

TEST_F(PartiesScreenTest, BuyersListTheirSalesAndSearchInTheStore)
{
    // The vendor's purchase stocks the product before the sale takes 10 units. The totals expected
    // below follow from these numbers: 10 × 30 = 300 sold, and 300 less the 100 passed to sale()
    // leaves 200.
    const auto vendor = addVendor();
    const auto meena = addCustomer(QStringLiteral("Meena Stores"));
    // The characters % and _ are wildcards in SQL LIKE patterns, so this name gives the list a row
    // whose text holds them.
    addCustomer(QStringLiteral("Ravi 100%_Traders"));
    const auto rice = addProduct(QStringLiteral("Rice"));
    buy(vendor, rice, 20, 10);
    const auto line = saleLine(rice, 10, 30);
    db().saveSaleTransaction(sale(meena, QStringLiteral("INV-1"), QStringLiteral("2026-01-02"), {line}, 100),
                             {line});
    QString navigated;
    const auto screen = open<BuyersScreen>([&navigated](const QString &r) { navigated = r; });

    ASSERT_EQ(screen->body(), ListPage::Body::Table);
    EXPECT_EQ(screen->tile(0)->value(), QStringLiteral("3")); // with the walk-in customer
    EXPECT_EQ(screen->tile(2)->value(), QStringLiteral("\u20B9300.00"));
    EXPECT_EQ(screen->tile(3)->value(), QStringLiteral("\u20B9200.00"));
    EXPECT_EQ(screen->recordsText(), QStringLiteral("Showing 1\u20133 of 3 records"));
    // Row order is not assumed, so the loop finds the sold-to buyer by id. If no row matches,
    // meenaRow stays -1 and the ASSERT below stops the test before any index uses it.
    int meenaRow = -1;
    for (int r = 0; r < screen->model().rowCount(); ++r)
        if (screen->model().rowAt(r).buyer.id == meena)
            meenaRow = r;
    ASSERT_GE(meenaRow, 0);
    // Columns are read by fixed position (2, 4 and 1), so reordering the table's columns would
    // break these checks.
    EXPECT_EQ(screen->model().index(meenaRow, 2).data().toString(), QStringLiteral("\u20B9300.00"));
    EXPECT_EQ(screen->model().index(meenaRow, 4).data().toString(), QStringLiteral("\u20B9200.00"));
    EXPECT_EQ(screen->model().index(meenaRow, 1).data().toString(), QStringLiteral("N/A"));

    // "View" opens the buyer's statement by route.
    ListTable *table = screen->table()->table();
    // Table actions are hit-tested from the viewport, so the click goes to the centre of
    // actionRect for column 6, action 0, and not to a child widget. The route carries the buyer id
    // after the colon.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->actionRect(meenaRow, 6, 0).center());
    EXPECT_EQ(navigated, QStringLiteral("/buyer_details:%1").arg(meena));

    // A search that matches nobody shows the empty card; then a filter replaces the results.
    screen->searchField()->setText(QStringLiteral("zzz"));
    // flush() pushes the typed text to the screen before the body is checked.
    screen->searchField()->flush();
    EXPECT_EQ(screen->body(), ListPage::Body::Empty);
    // Once the filter changes, all three rows come back even though the search box still holds
    // "zzz". The filter does not clear the typed text.
    screen->filter()->setCurrentText(QStringLiteral("Active"));
    EXPECT_EQ(screen->model().rowCount(), 3);
    EXPECT_EQ(screen->searchField()->text(), QStringLiteral("zzz"));
}

TEST_F(PartiesScreenTest, TheBuyerFormChecksAndSavesOrShowsTheRefusal)
{
    // openForm() with no argument opens an empty form, which is then found among the window's
    // children.
    const auto screen = open<BuyersScreen>();
    screen->openForm();
    auto *form = screen->window()->findChild<BuyerFormDialog *>();
    ASSERT_NE(form, nullptr);
    // The name mixes embedded quotes and non-ASCII characters, so the check at the end shows they
    // reach the store unchanged.
    fill(form->fields(), QStringLiteral("Shree \"Ganesh\" Kirana \u0917\u0923\u0947\u0936"),
         QStringLiteral("98765 4321"), QStringLiteral("MG"));
    // "98765 4321" has nine digits and "MG" has two characters, so both checks fail. Both problems
    // are reported after a single save, so validation does not stop at the first bad field.
    EXPECT_FALSE(form->save());
    EXPECT_EQ(form->fields()->field("phone")->problem(),
              QStringLiteral("Enter a valid 10-digit phone number"));
    EXPECT_EQ(form->fields()->field("address")->problem(),
              QStringLiteral("Address must be at least 3 characters"));
    // This phone number, with its country prefix, spaces and brackets, passes the same check that
    // refused the nine-digit number.
    form->fields()->setText("phone", QStringLiteral("+91 (98765) 43210"));
    form->fields()->setText("address", QStringLiteral("MG Road"));
    form->fields()->setText("email", QStringLiteral("shop@kirana.co.in"));
    EXPECT_TRUE(form->save());
    EXPECT_TRUE(form->isSavedShown());
    // The new buyer is expected to be the last entry in getAllCustomers().
    const auto buyers = db().getAllCustomers();
    EXPECT_EQ(buyers.back().name, QStringLiteral("Shree \"Ganesh\" Kirana \u0917\u0923\u0947\u0936"));
    // Two rows (the walk-in customer plus the new one) show that the list is reloaded after a
    // successful save.
    EXPECT_EQ(screen->model().rowCount(), 2);
}

TEST_F(PartiesScreenTest, SellersFilterInMemoryAndTheFormKeepsLinksItCouldNotRead)
{
    // The first vendor gets an upper-case email and a bulk amount of 5000 through db() directly.
    // The inactive vendor has no product links.
    const auto a = addVendor(QStringLiteral("Agro Farms"));
    const auto rice = addProduct(QStringLiteral("Rice"));
    const auto dal = addProduct(QStringLiteral("Dal"));
    VendorModel agro = *db().getVendorById(a);
    agro.email = QStringLiteral("AGRO@mail.in");
    agro.bulkAmount = 5000;
    db().updateVendorWithProducts(agro, {rice});
    VendorModel idle;
    idle.name = QStringLiteral("Idle Traders");
    idle.isActive = false;
    db().createVendorWithProducts(idle, {});
    const auto screen = open<SellersScreen>();
    // Before the filter is used, the inactive vendor is listed too.
    ASSERT_EQ(screen->model().rowCount(), 2);

    // The "Active" filter drops the inactive vendor. The lower-case "agro@" then still matches the
    // upper-case email, so the email search ignores case.
    screen->filter()->setCurrentText(QStringLiteral("Active"));
    screen->searchField()->setText(QStringLiteral("agro@"));
    screen->searchField()->flush();
    ASSERT_EQ(screen->model().rowCount(), 1);
    EXPECT_EQ(screen->model().rowAt(0).seller.name, QStringLiteral("Agro Farms"));

    // Editing: the linked product is ticked; "Select All" with a search selects every product once.
    screen->openForm(screen->controller().findSeller(screen->model().rowAt(0).seller.id));
    // The form is opened with the seller that the controller looks up by the id of the only
    // remaining row.
    auto *form = screen->window()->findChild<SellerFormDialog *>();
    ASSERT_NE(form, nullptr);
    QCoreApplication::processEvents(); // the products load once the form is shown
    EXPECT_TRUE(form->selection().contains(rice));
    EXPECT_EQ(form->selectedText(), QStringLiteral("Select products added from product menu (1 selected)"));
    // With "da" typed, only the second product stays in the visible list.
    form->productSearch()->setText(QStringLiteral("da"));
    EXPECT_EQ(form->productList()->count(), 1);
    // selectAll() is called twice to show that a second call does not undo the first. The linked
    // product, hidden by the search, stays selected, and the visible product is added exactly
    // once.
    form->selectAll();
    form->selectAll();
    EXPECT_EQ(form->selection().ids(), (std::vector<std::int64_t>{rice, dal}));
    // Name, phone and address are rewritten with valid values; the phone is ten plain digits.
    fill(form->fields(), QStringLiteral("Agro Farms"), QStringLiteral("9876543210"),
         QStringLiteral("Market Yard"));
    EXPECT_TRUE(form->save()) << form->errorText().toStdString();
    EXPECT_EQ(db().getVendorProductIds(a), (std::vector<std::int64_t>{rice, dal}));
    // The bulk amount was set through db() and not through the form, yet it survives the form's
    // save.
    EXPECT_EQ(db().getVendorById(a)->bulkAmount, 5000.0);

    // When the links cannot be read, saving leaves them alone.
    db().rawQuery(QStringLiteral("DROP TABLE vendor_products"));
    // The form is opened while the link table is missing. The last SellerFormDialog is taken
    // because the earlier dialog may still be a child of the window.
    screen->openForm(*db().getVendorById(a));
    auto forms = screen->window()->findChildren<SellerFormDialog *>();
    form = forms.last();
    // The table is recreated before processEvents(), so the form's deferred product load meets a
    // table without the expected columns.
    db().rawQuery(QStringLiteral("CREATE TABLE vendor_products (x)")); // a table the lookup cannot read
    QCoreApplication::processEvents();
    // When the load fails, linksKnown() is false and an error is shown, but saving still succeeds
    // and the vendor row keeps its name.
    EXPECT_FALSE(form->linksKnown());
    EXPECT_FALSE(form->errorText().isEmpty());
    EXPECT_TRUE(form->save()) << form->errorText().toStdString();
    EXPECT_EQ(db().getVendorById(a)->name, QStringLiteral("Agro Farms"));
}
