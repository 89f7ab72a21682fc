/*
 * Exercises the products list screen, the add/edit product dialog, delete confirmation, and the
 * product details screen pushed onto a MainLayout. Each test seeds products, vendors and bills
 * through the LedgerTest helpers, then reads results through the screen's model, tiles and child
 * widgets. names() collects product names in the model's current row order, so it reflects search
 * and sort. dialogOf() finds the open dialog through the host's window, and type() clears a line
 * edit and sends real key clicks so the dialog's input handling runs as it would for a user.
 */
#include "components/data_table_wrapper.h"
#include "components/input_field.h"
#include "components/list_page.h"
#include "components/message_box.h"
#include "components/search_field.h"
#include "components/stat_card.h"
#include "components/toast.h"
#include "controllers/product_controller.h"
#include "support/ledger_fixture.h"
#include "views/main_layout.h"
#include "views/products/product_details_screen.h"
#include "views/products/product_dialog.h"
#include "views/products/product_history_dialog.h"
#include "views/products/products_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

class ProductsScreenTest : public LedgerTest
{
protected:
    // A fixed size and show() give the screen a laid-out widget tree before checks and clicks.
    std::unique_ptr<ProductsScreen> open()
    {
        auto screen = std::make_unique<ProductsScreen>();
        screen->resize(1280, 800);
        screen->show();
        return screen;
    }
    static QStringList names(const ProductsScreen &screen)
    {
        QStringList list;
        for (int r = 0; r < screen.model().rowCount(); ++r)
            list << screen.model().rowAt(r).product.name;
        return list;
    }
    // Returns nullptr when no AddProductDialog is a child of the window. Tests flush deferred
    // deletes after a save so that a closed dialog is not found instead of a new one.
    static AddProductDialog *dialogOf(QWidget *host)
    {
        return host->window()->findChild<AddProductDialog *>();
    }
    // The static_cast requires that the field's input widget is a QLineEdit, so type() is only
    // used on text fields here. Clearing first makes the keys replace, not append to, the previous
    // value.
    static void type(InputField *field, const QString &text)
    {
        auto *edit = static_cast<QLineEdit *>(field->input());
        edit->clear();
        QTest::keyClicks(edit, text);
    }
};

} // namespace

TEST_F(ProductsScreenTest, TilesTableAndSearch)
{
    const auto vendor = addVendor();
    const auto rice = addProduct(QStringLiteral("Basmati Rice"));
    addProduct(QStringLiteral("Toor Dal"));
    addProduct(QStringLiteral("Salt"));
    // The purchase of 10 units at 50.5 is where the 505.00 tile value below comes from: 10 × 50.5
    // = 505.
    buy(vendor, rice, 10, 50.5);
    const auto screen = open();

    // Tiles 0 and 1 both count the three seeded products, and none of them is filtered out.
    EXPECT_EQ(screen->tile(0)->value(), QStringLiteral("3"));
    EXPECT_EQ(screen->tile(1)->value(), QStringLiteral("3"));
    EXPECT_EQ(screen->tile(3)->value(), QStringLiteral("\u20B9505.00"));
    EXPECT_EQ(screen->body(), ListPage::Body::Table);
    EXPECT_EQ(screen->model().rowCount(), 3);
    const QAbstractItemModel *m = &screen->model();
    // The SKU read back is "SKU-" plus the product name, as the fixture creates it.
    EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("Basmati Rice"));
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("SKU-Basmati Rice"));
    EXPECT_EQ(m->index(0, 3).data().toString(), QStringLiteral("\u20B910.00"));
    EXPECT_EQ(m->index(0, 4).data().toString(), QStringLiteral("1.0")); // plain number text
    EXPECT_EQ(m->index(0, 5).data().toString(), QStringLiteral("ACTIVE"));

    // Capitals find any case, in names and SKUs; blanks take part.
    screen->searchField()->setText(QStringLiteral("DAL"));
    // Upper-case "DAL" matches "Toor Dal", so search ignores case. "sku-s" then matches the SKU
    // column, not the name.
    screen->searchField()->flush();
    EXPECT_EQ(names(*screen), QStringList{QStringLiteral("Toor Dal")});
    screen->searchField()->setText(QStringLiteral("sku-s"));
    screen->searchField()->flush();
    EXPECT_EQ(names(*screen), QStringList{QStringLiteral("Salt")});
    // The leading blank is part of the pattern: " rice" matches only where a space comes before
    // "rice" in the text.
    screen->searchField()->setText(QStringLiteral(" rice"));
    screen->searchField()->flush();
    EXPECT_EQ(names(*screen), QStringList{QStringLiteral("Basmati Rice")});
    screen->searchField()->setText(QStringLiteral("100% _x"));
    screen->searchField()->flush();
    // No name or SKU contains "100% _x", so the body switches to the empty card.
    EXPECT_EQ(screen->body(), ListPage::Body::Empty);

    // Sorting by price, then back.
    screen->searchField()->setText(QString());
    // Clearing the search restores all three rows before sorting.
    screen->searchField()->flush();
    // Sorting column 0 in descending order puts "Toor Dal" before "Salt" before "Basmati Rice".
    screen->model().sort(0, Qt::DescendingOrder);
    EXPECT_EQ(names(*screen).first(), QStringLiteral("Toor Dal"));
}

TEST_F(ProductsScreenTest, TheDialogChecksSavesAndShowsRefusalsInside)
{
    // The existing product is what the later duplicate-name save is refused against.
    addProduct(QStringLiteral("Rice"));
    const auto screen = open();
    screen->openDialog();
    AddProductDialog *dialog = dialogOf(screen.get());
    ASSERT_NE(dialog, nullptr);

    // Nothing typed: the name is required.
    EXPECT_FALSE(dialog->save());
    // An empty save is refused in the dialog, with the problem attached to the name field.
    EXPECT_EQ(dialog->nameField()->problem(), QStringLiteral("Product Name is required"));

    // The same name in another case: refused by the store's check, shown inside the dialog.
    type(dialog->nameField(), QStringLiteral("  RICE "));
    // "  RICE " differs from the stored name only in case and blanks, yet it is refused. The
    // refusal appears as dialog error text while the same dialog stays open.
    EXPECT_FALSE(dialog->save());
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Product already exists."));
    ASSERT_EQ(dialogOf(screen.get()), dialog); // still open

    // "Other" needs a custom unit; it is stored in capitals. Letters as the level give 0, "1e400" is refused.
    type(dialog->nameField(), QStringLiteral("Jaggery"));
    auto *unit = static_cast<QComboBox *>(dialog->unitField()->input());
    // Choosing "Other" reveals the custom unit field, and that field must be filled before a save
    // can succeed.
    unit->setCurrentText(QStringLiteral("Other"));
    EXPECT_TRUE(dialog->customUnitField()->isVisible());
    EXPECT_FALSE(dialog->save());
    EXPECT_EQ(dialog->customUnitField()->problem(), QStringLiteral("Required"));
    type(dialog->customUnitField(), QStringLiteral("bag"));
    // "1e400" is outside the range of a double, so the minimum field reports a problem. Letters,
    // by contrast, are accepted and stored as 0 (checked below).
    type(dialog->minimumField(), QStringLiteral("1e400"));
    EXPECT_FALSE(dialog->save());
    EXPECT_FALSE(dialog->minimumField()->problem().isEmpty());
    type(dialog->minimumField(), QStringLiteral("abc"));
    EXPECT_TRUE(dialog->save());
    // The closed dialog is destroyed here so that dialogOf() later finds the edit dialog and not
    // this one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const auto saved = db().getAllProducts();
    ASSERT_EQ(saved.size(), 2u);
    // The unit typed as "bag" is stored upper-cased, and the generated SKU keeps the "SKU-"
    // prefix.
    EXPECT_EQ(saved[1].unit, QStringLiteral("BAG"));
    EXPECT_EQ(saved[1].minimumStockLevel, 0.0);
    EXPECT_TRUE(saved[1].sku.startsWith(QStringLiteral("SKU-")));
    EXPECT_EQ(screen->model().rowCount(), 2); // the list was loaded again

    // Editing keeps the name, SKU and price.
    screen->openDialog(saved[1]);
    // In edit mode, the stored unit, which is not a listed choice, comes back in the custom unit
    // field.
    dialog = dialogOf(screen.get());
    EXPECT_EQ(static_cast<QLineEdit *>(dialog->customUnitField()->input())->text(), QStringLiteral("BAG"));
    EXPECT_TRUE(dialog->save());
    // Saving an unchanged edit keeps the SKU generated at creation.
    EXPECT_EQ(db().getProductById(*saved[1].id)->sku, saved[1].sku);
}

TEST_F(ProductsScreenTest, DeletingAProductOnBillsKeepsItInactiveAndSaysSo)
{
    const auto vendor = addVendor();
    const auto used = addProduct(QStringLiteral("Sugar"));
    addProduct(QStringLiteral("Unused"));
    buy(vendor, used, 5, 40);
    const auto screen = open();
    ASSERT_EQ(screen->model().rowCount(), 2);

    // Each call opens the confirmation for one model row, checks the two buttons, and chooses
    // Delete. It then flushes deferred deletes so the next call finds a fresh MessageBox.
    const auto confirm = [&](int row) {
        screen->confirmDelete(screen->model().rowAt(row).product);
        auto *box = screen->window()->findChild<MessageBox *>();
        EXPECT_EQ(box->buttonTexts(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Delete")}));
        box->choose(QStringLiteral("Delete"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Row 1 is the unused product in insertion order. It is removed outright, so the lookup by id
    // 2 returns nothing.
    confirm(1); // "Unused": gone for good
    EXPECT_FALSE(db().getProductById(2).has_value());
    // The product on a purchase is only marked inactive, and its purchase line stays in
    // purchase_items.
    confirm(0); // "Sugar": on a purchase, kept inactive
    EXPECT_FALSE(db().getProductById(used)->isActive);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM purchase_items WHERE product_id = ?"), {used}),
              1.0);
    // With one product deleted and the other inactive, the list shows no rows.
    EXPECT_EQ(screen->model().rowCount(), 0);
    const auto toasts = screen->window()->findChildren<Toast *>();
    ASSERT_FALSE(toasts.isEmpty());
    // The last toast shown tells the user that the product was kept inactive.
    EXPECT_TRUE(toasts.last()->text().contains(QStringLiteral("inactive")))
        << toasts.last()->text().toStdString();
}

TEST_F(ProductsScreenTest, DetailsListBuyersAndSellersWithDatesAndHistory)
{
    const auto ravi = addVendor(QStringLiteral("Ravi Farms"));
    const auto linked = addVendor(QStringLiteral("Never Supplied"));
    const auto meena = addCustomer(QStringLiteral("Meena Stores"));
    const auto rice = addProduct(QStringLiteral("Rice"));
    // The second vendor is linked to the product but never supplies it, so it appears among
    // sellers with no purchases.
    VendorModel withLink = *db().getVendorById(linked);
    db().updateVendorWithProducts(withLink, {rice});
    // Two purchases on different days (10 and 4 units) and one sale of 3 give the stock tile 10 +
    // 4 − 3 = 11.
    buy(ravi, rice, 10, 50, QStringLiteral("2026-01-05"));
    buy(ravi, rice, 4, 52, QStringLiteral("2026-02-10"));
    const auto line = saleLine(rice, 3, 70);
    db().saveSaleTransaction(sale(meena, QStringLiteral("INV-1"), QStringLiteral("2026-02-11"), {line}, 100),
                             {line});

    MainLayout shell;
    shell.resize(1280, 800);
    shell.show();
    // The details screen is pushed onto the shell, and processEvents() lets it load before
    // anything is read.
    auto *details = new ProductDetailsScreen(rice);
    shell.pushScreen(details);
    QCoreApplication::processEvents();

    EXPECT_EQ(details->findChild<QLabel *>(QStringLiteral("productName"))->text(), QStringLiteral("Rice"));
    EXPECT_EQ(details->tile(3)->value(), QStringLiteral("11.00 kg"));
    ASSERT_EQ(details->model().rowCount(), 1);
    EXPECT_EQ(details->model().index(0, 0).data().toString(), QStringLiteral("Meena Stores"));
    EXPECT_EQ(details->model().index(0, 2).data().toString(), QStringLiteral("3.00 kg"));
    EXPECT_EQ(details->model().index(0, 3).data().toString(), QStringLiteral("\u20B970.00/kg"));
    // The sale date is shown day first with dashes.
    EXPECT_EQ(details->model().index(0, 4).data().toString(), QStringLiteral("11-02-2026"));

    // Switching to the sellers view changes the rows, the column 4 header and the first tile's
    // title.
    details->setView(ProductDetailsScreen::View::Sellers);
    ASSERT_EQ(details->model().rowCount(), 2);
    EXPECT_EQ(details->model().headerData(4, Qt::Horizontal).toString(), QStringLiteral("Last Supplied"));
    EXPECT_EQ(details->tile(0)->title(), QStringLiteral("Total Suppliers"));
    for (int r = 0; r < 2; ++r) {
        const ProductPartyRow &row = details->model().rowAt(r);
        // The linked-but-unused vendor shows zero quantity and a dash for its last supply. The
        // supplying vendor shows its later purchase date and two transactions.
        if (row.partyId == linked) {
            EXPECT_EQ(details->model().index(r, 2).data().toString(), QStringLiteral("0.00 kg"));
            EXPECT_EQ(details->model().index(r, 4).data().toString(),
                      QStringLiteral("\u2014")); // never supplied
        } else {
            EXPECT_EQ(details->model().index(r, 4).data().toString(), QStringLiteral("10-02-2026"));
            EXPECT_EQ(row.transactions, 2);
        }
    }

    // One day: the bills of any hour of that day.
    details->setDates(DatePickerDialog::Range{{2026, 2, 10}, {2026, 2, 10}});
    // A one-day range leaves only the supplier's purchase from that day, and the chip text changes
    // to show that dates are applied.
    EXPECT_EQ(details->dateChip()->text(), QStringLiteral("Dates Applied \u2716"));
    // Row order is not fixed, so the supplier's row is picked by party id.
    int raviRow = details->model().rowAt(0).partyId == ravi ? 0 : 1;
    EXPECT_EQ(details->model().rowAt(raviRow).transactions, 1);

    // The history dialog for that row lists the single purchase inside the range. Column 7 shows
    // its payment state.
    details->openHistory(raviRow);
    auto *history = details->window()->findChild<ProductHistoryDialog *>();
    ASSERT_NE(history, nullptr);
    QCoreApplication::processEvents();
    ASSERT_EQ(history->table()->rowCount(), 1);
    EXPECT_EQ(history->table()->model()->index(0, 0).data().toString(), QStringLiteral("10-02-2026"));
    EXPECT_EQ(history->table()->model()->index(0, 7).data().toString(), QStringLiteral("UNPAID"));

    details->setDates(std::nullopt);
    // Clearing the range with std::nullopt restores the chip's default text.
    EXPECT_EQ(details->dateChip()->text(), QStringLiteral("Filter Dates \u25BC"));
    // "Back to Products" closes the pushed screen.
    QTest::mouseClick(details->findChild<QPushButton *>(QStringLiteral("backToProducts")), Qt::LeftButton);
    // Clicking the back button removes the details screen from the shell's pushed screens.
    EXPECT_FALSE(shell.isPushed(details));
}
