/*
 * Tests the seller controller against a ledger fixture store. The areas covered are listing
 * sellers, filtering them by status and search text, editing a seller together with its product
 * links through a ProductSelection, purchase statements with per-seller totals, and how failures
 * are reported when the store is locked, read-only or missing tables. Each test creates rows
 * through the fixture helpers and then drives the controller. It checks the controller's own state
 * and also reads the store back through db(). The status filter and search text stay set across
 * loadSellers calls, so a reload applies them again.
 */
#include "controllers/product_controller.h"
#include "controllers/product_selection.h"
#include "controllers/seller_controller.h"
#include "models/party_checks.h"

#include "support/ledger_fixture.h"
#include "support/record_printers.h"
#include "support/store_faults.h"

namespace {

using Ids = std::vector<std::int64_t>;

// One controller is created per test. The helpers build vendors that already carry product links,
// and turn seller rows into a list of names so expectations can be written as plain string lists.
class SellerControllerTest : public LedgerTest
{
protected:
    // Creates the vendor and its product links in one call and returns the stored id from the
    // created model.
    std::int64_t seller(const QString &name, const QString &phone, const QString &email, bool active = true,
                        const Ids &products = {})
    {
        return *db().createVendorWithProducts(
                        VendorModel{.name = name, .phone = phone, .email = email, .isActive = active},
                        products)
                    .id;
    }

    // Keeps the controller's order, so every comparison through this helper also checks the order
    // in which sellers are listed.
    static QStringList names(const std::vector<PartyRow> &sellers)
    {
        QStringList list;
        for (const PartyRow &v : sellers)
            list << v.name;
        return list;
    }

    SellerController controller;
};

// The status filter narrows the list first. The search text is then matched against name, e-mail
// or phone, ignoring case.
TEST_F(SellerControllerTest, StatusFilterComesFirstThenTheSearchInAnyCase)
{
    seller(QStringLiteral("Ravi Farms"), QStringLiteral("98450 11111"), QStringLiteral("ravi@farms.in"));
    seller(QStringLiteral("KISAN Traders"), QStringLiteral("80000 22222"), QStringLiteral("sales@kisan.com"));
    seller(QStringLiteral("Old Kisan Co"), QStringLiteral("70000 33333"), {}, false);
    // This name holds %, _ and a backslash. The search cases below expect these to be matched as
    // plain characters, so a lone "_" finds only this seller and not every name.
    seller(QStringLiteral("\u0936\u094D\u092F\u093E\u092E 50%_\\"), QStringLiteral("60000 44444"), {});
    controller.loadSellers();
    // Both counts cover every seller whatever filter is set; only one of the four is inactive.
    EXPECT_EQ(controller.totalSellers(), 4);
    EXPECT_EQ(controller.activeSellers(), 3);

    // Each case sets both the filter and the query, so no case depends on the one before. The
    // unknown filter lets every status through, and "o" matches the second seller only through the
    // "o" in its e-mail.
    const struct
    {
        const char *filter;
        QString query;
        QStringList expected;
    } cases[] = {
        {"All", {}, {"Ravi Farms", "KISAN Traders", "Old Kisan Co", "\u0936\u094D\u092F\u093E\u092E 50%_\\"}},
        {"All", QStringLiteral("kisan"), {"KISAN Traders", "Old Kisan Co"}},
        {"Active", QStringLiteral("kisan"), {"KISAN Traders"}},
        {"Inactive", QStringLiteral("kisan"), {"Old Kisan Co"}},
        {"Inactive", QStringLiteral("ravi"), {}},
        {"Active", QStringLiteral("FARMS.IN"), {"Ravi Farms"}}, // e-mail
        {"Active", QStringLiteral("00 22"), {"KISAN Traders"}}, // phone
        {"All", QStringLiteral("%_\\"), {"\u0936\u094D\u092F\u093E\u092E 50%_\\"}},
        {"All", QStringLiteral("\u0936\u094D\u092F\u093E\u092E"), {"\u0936\u094D\u092F\u093E\u092E 50%_\\"}},
        {"All", QStringLiteral("_"), {"\u0936\u094D\u092F\u093E\u092E 50%_\\"}},
        {"Somewhere",
         QStringLiteral("o"),
         {"KISAN Traders", "Old Kisan Co"}}, // an unknown filter lets all in
    };
    // fromUtf8 is needed because the filter names are narrow literals while the controller takes
    // QString.
    for (const auto &c : cases) {
        controller.setStatusFilter(QString::fromUtf8(c.filter));
        controller.setSearchQuery(c.query);
        EXPECT_EQ(names(controller.filteredSellers()), c.expected)
            << c.filter << " " << c.query.toStdString();
    }
    // A reload keeps both and applies them again.
    controller.setStatusFilter(QStringLiteral("Active"));
    // The new seller is added after the filter and query are set. The reload must pick it up and
    // must still leave out the inactive seller that matches the search.
    controller.setSearchQuery(QStringLiteral("kisan"));
    seller(QStringLiteral("New Kisan"), {}, {});
    controller.loadSellers();
    EXPECT_EQ(names(controller.filteredSellers()), (QStringList{"KISAN Traders", "New Kisan"}));
}

TEST_F(SellerControllerTest, EditingKeepsTheBulkAmountAndReplacesTheLinks)
{
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    const std::int64_t dal = addProduct(QStringLiteral("Dal"));
    const std::int64_t salt = addProduct(QStringLiteral("Salt"));
    const std::int64_t id = seller(QStringLiteral("Ravi"), {}, {}, true, {rice, dal});
    // copyWith(25000) gives the stored seller a bulk amount of 25000. The form built below never
    // touches this field, so the update has to carry it through.
    db().updateVendor(db().getVendorById(id)->copyWith(25000));

    // The form: the stored seller's fields, a new name, the ticked products.
    controller.loadSellers();
    const VendorModel stored = controller.findSeller(id).value();
    PartyForm form = PartyForm::of(stored);
    form.name = QStringLiteral("Ravi Farms");
    // The lookup returns an optional. It holds a list, possibly empty, when the lookup ran, and
    // nullopt when it failed (see the next test).
    std::optional<Ids> linked = controller.getVendorProductIds(id);
    ASSERT_EQ(linked, (Ids{rice, dal}));
    // The selection starts as rice and dal. Unticking rice and ticking salt leaves dal then salt,
    // the order checked after the save.
    ProductSelection selection(*linked);
    selection.setTicked(rice, false);
    selection.setTicked(salt, true);
    // The seller is built from the edited form together with the stored record. The test expects
    // the name to change while the bulk amount of 25000 is kept.
    ASSERT_TRUE(controller.updateSeller(sellerFromForm(form, stored), selection.ids()));
    EXPECT_EQ(db().getVendorById(id)->name, QStringLiteral("Ravi Farms"));
    EXPECT_EQ(db().getVendorById(id)->bulkAmount, 25000);
    EXPECT_EQ(db().getVendorProductIds(id), (Ids{dal, salt}));
    // allSellers already shows the new name without a loadSellers call, so a successful update
    // refreshes the list.
    EXPECT_EQ(names(controller.allSellers()), QStringList{"Ravi Farms"});

    // Unticking all removes every link; no ids leaves them alone.
    ASSERT_TRUE(controller.updateSeller(*db().getVendorById(id), Ids{}));
    EXPECT_EQ(controller.getVendorProductIds(id), Ids{});
    ASSERT_TRUE(controller.updateSeller(*db().getVendorById(id), Ids{dal}));
    VendorModel renamed = *db().getVendorById(id);
    renamed.name = QStringLiteral("Ravi Farms & Sons");
    // The overload without ids saves the seller fields only, so the single dal link set just
    // before survives.
    ASSERT_TRUE(controller.updateSeller(renamed));
    EXPECT_EQ(db().getVendorProductIds(id), Ids{dal});

    // No seller has id 999. The update fails, and the store's reason is appended to the fixed
    // prefix.
    renamed.id = 999;
    EXPECT_FALSE(controller.updateSeller(renamed, Ids{dal}));
    EXPECT_EQ(controller.error(), QStringLiteral("Failed to update seller: no such seller"));
}

TEST_F(SellerControllerTest, AFailedLinkLookupIsNotAnEmptyListAndSavingWithoutIdsKeepsTheLinks)
{
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    const std::int64_t id = seller(QStringLiteral("Ravi"), {}, {}, true, {rice});
    const std::int64_t none = seller(QStringLiteral("Nobody's"), {}, {});
    // A seller with no links gives an empty list, not nullopt.
    EXPECT_EQ(controller.getVendorProductIds(none), Ids{});

    std::optional<Ids> linked;
    {
        // While this exclusive lock is held the lookup cannot read. The controller reports
        // nullopt, which the form must not mistake for "no links".
        StoreLock lock(StoreLock::Kind::Exclusive);
        linked = controller.getVendorProductIds(id);
    }
    EXPECT_EQ(linked, std::nullopt);
    // The form saves the seller alone.
    VendorModel edited = *db().getVendorById(id);
    edited.phone = QStringLiteral("9845012345");
    // This follows the form's rule: with no known links it saves through the overload without ids,
    // so the rice link stays. Passing an empty list here would erase it.
    ASSERT_TRUE(linked ? controller.updateSeller(edited, *linked) : controller.updateSeller(edited));
    EXPECT_EQ(db().getVendorProductIds(id), Ids{rice});
    EXPECT_EQ(db().getVendorById(id)->phone, QStringLiteral("9845012345"));
}

TEST_F(SellerControllerTest, SelectAllTakesEveryActiveProductOnceWhateverTheSearchShows)
{
    const std::int64_t rice = addProduct(QStringLiteral("Basmati Rice"));
    const std::int64_t dal = addProduct(QStringLiteral("Toor Dal"));
    const std::int64_t salt = addProduct(QStringLiteral("Salt"));
    // The deactivated product must appear neither in the active list nor in selectAll.
    db().deactivateProduct(addProduct(QStringLiteral("Old")));
    ProductController products;
    const std::vector<ProductRow> active = products.getActiveProducts();

    // "dal" shows one product; "sku-s" matches Salt's SKU.
    std::vector<std::int64_t> shown;
    for (const ProductRow &p : active) {
        if (ProductSelection::matches(p, QStringLiteral("DAL")))
            shown.push_back(p.id);
    }
    EXPECT_EQ(shown, Ids{dal});
    // active[2] is the third product added, so the active list comes in creation order here. The
    // fixture's SKU is "SKU-" followed by the name, so "sku-s" matches through the SKU. An empty
    // query matches every product.
    EXPECT_TRUE(ProductSelection::matches(active[2], QStringLiteral("sku-s")));
    EXPECT_TRUE(ProductSelection::matches(active[2], QString()));

    // Ticking dal twice keeps a single entry. selectAll then appends the active products not yet
    // ticked, here only rice, after salt and dal.
    ProductSelection selection(Ids{salt});
    selection.setTicked(dal, true);
    selection.setTicked(dal, true);
    selection.selectAll(active);
    EXPECT_EQ(selection.ids(), (Ids{salt, dal, rice}));
    EXPECT_EQ(selection.count(), 3);
    selection.clear();
    EXPECT_EQ(selection.count(), 0);

    // Saved as a new seller's list; a repeated id in a list given by hand does not break the save.
    ASSERT_TRUE(
        controller.addSeller(VendorModel{.name = QStringLiteral("All Goods")}, Ids{rice, dal, rice, salt}));
    // The repeated rice id is stored once, and the links come back in first-seen order.
    EXPECT_EQ(db().getVendorProductIds(controller.allSellers().back().id), (Ids{rice, dal, salt}));
}

TEST_F(SellerControllerTest, ListsSellersWithPurchaseTotalsAndAStatement)
{
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    const std::int64_t ravi = seller(QStringLiteral("Ravi"), {}, {}, true, {rice});
    const std::int64_t idle = seller(QStringLiteral("Idle"), {}, {});
    controller.loadSellers();
    controller.getSeller(ravi);
    ASSERT_TRUE(controller.selectedSeller());

    // 10 units at 40 make a line and bill total of 400, and the bill is saved with 100 paid. The
    // statement therefore shows one bill line and one payment of 100.
    const auto lines = std::vector{purchaseLine(rice, 10, 40)};
    ASSERT_TRUE(controller.createPurchase(
        purchase(ravi, QStringLiteral("PUR-1"), QStringLiteral("2026-01-05T10:00:00"), lines, 100), lines));
    // statement() is called again on each use, so the lambda sees the state after the item update
    // below.
    const auto firstLines = [&] { return controller.statement().lines(std::nullopt)->lines; };
    EXPECT_EQ(controller.statement().totals().bills, 1);
    ASSERT_EQ(firstLines().size(), 1u);
    EXPECT_EQ(firstLines()[0].lineTotal, 400);
    EXPECT_EQ(firstLines()[0].billTotal, 400);
    ASSERT_EQ(controller.assignedProducts().size(), 1u);
    const auto payments = *controller.statement().payments(std::nullopt);
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].payment.amount, 100);

    // The arguments are 2 packs of 6 at 40, so the quantity becomes 2 × 6 = 12 and the bill total
    // becomes 12 × 40 = 480.
    EXPECT_TRUE(controller.updatePurchaseItem(firstLines()[0].lineId, 2, 6, 40));
    EXPECT_EQ(firstLines()[0].quantity, 12);

    controller.loadSellers();
    // A PartySummary holds id, billed, paid and balance: 480 - 100 = 380. The seller with no bills
    // still appears with zeros, and totals() uses id 0 for the sum over all sellers.
    EXPECT_EQ(controller.sellersSummary().find(ravi), (PartySummary{ravi, 480, 100, 380}));
    EXPECT_EQ(controller.sellersSummary().find(idle), (PartySummary{idle, 0, 0, 0}));
    EXPECT_EQ(controller.sellersSummary().totals(), (PartySummary{0, 480, 100, 380}));
    EXPECT_TRUE(controller.error().isEmpty());
}

TEST_F(SellerControllerTest, WritesARefusingStoreRejectsChangeNothing)
{
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    const std::int64_t id = seller(QStringLiteral("Ravi"), {}, {}, true, {rice});
    VendorModel edited = *db().getVendorById(id);
    edited.name = QStringLiteral("Ravi Farms");
    // This snapshot is taken once and compared after each round, so any partial write in either
    // round shows up.
    const std::vector<Rows> before = snapshot();
    // The first round holds a store lock, so writes meet "database is locked". The second round
    // switches the store to read-only, which is not undone, so it has to come last.
    for (const bool readOnly : {false, true}) {
        std::optional<StoreLock> lock;
        if (readOnly)
            makeStoreReadOnly();
        else
            lock.emplace();
        const QString reason = readOnly ? QStringLiteral("attempt to write a readonly database")
                                        : QStringLiteral("database is locked");
        EXPECT_FALSE(controller.addSeller(VendorModel{.name = QStringLiteral("New")}, {rice}));
        EXPECT_EQ(controller.error(), QStringLiteral("Failed to add seller: ") + reason);
        EXPECT_FALSE(controller.updateSeller(edited, Ids{}));
        EXPECT_EQ(controller.error(), QStringLiteral("Failed to update seller: ") + reason);
        EXPECT_FALSE(controller.updateSeller(edited));
        EXPECT_EQ(controller.error(), QStringLiteral("Failed to update seller: ") + reason);
        // A failed write must not leave the controller in its loading state.
        EXPECT_FALSE(controller.isLoading());
        // The lock is released before the comparison, so the snapshot reads the store freely.
        lock.reset();
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(SellerControllerTest, AFailedSummaryKeepsThePreviousOneWhileOtherFailuresSayWhat)
{
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    const std::int64_t ravi = seller(QStringLiteral("Ravi"), {}, {}, true, {rice});
    // This single bill of 10 units at 40 gives the seller the total of 400 that is later kept.
    buy(ravi, rice, 10, 40);
    controller.setSearchQuery(QStringLiteral("ra"));
    controller.loadSellers();
    // Foreign keys are switched off so the purchases table can be dropped while other rows refer
    // to it.
    db().rawQuery(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db().rawQuery(QStringLiteral("DROP TABLE purchases"));

    // The seller list still loads, but the summary query fails. The controller only logs that
    // failure, leaves error() empty and keeps the summary from the earlier load.
    controller.loadSellers();
    EXPECT_TRUE(controller.error().isEmpty()); // the summary only logs
    EXPECT_EQ(controller.sellersSummary().find(ravi).total, 400);
    EXPECT_EQ(controller.filteredSellers().size(), 1u);
    // Unlike the summary, a failed purchase load is reported through error() with its own prefix.
    controller.loadSellerPurchases(ravi);
    EXPECT_EQ(controller.error(),
              QStringLiteral("Failed to load seller purchases: no such table: purchases"));

    // With the vendors table gone, every seller read fails, and each failure carries the prefix of
    // the call that ran.
    db().rawQuery(QStringLiteral("DROP TABLE vendors"));
    const struct
    {
        std::function<void()> operation;
        const char *message;
    } cases[] = {
        {[&] { controller.loadSellers(); }, "Failed to load sellers: no such table: vendors"},
        {[&] { controller.getSeller(ravi); }, "Failed to get seller: no such table: vendors"},
        {[&] { EXPECT_FALSE(controller.findSeller(ravi)); }, "Failed to get seller: no such table: vendors"},
    };
    for (const auto &c : cases) {
        c.operation();
        EXPECT_EQ(controller.error(), QString::fromUtf8(c.message));
    }
    // The failed getSeller clears the selected seller, whereas the failed list load keeps the rows
    // already shown.
    EXPECT_FALSE(controller.selectedSeller());
    EXPECT_EQ(controller.filteredSellers().size(), 1u); // what was shown stays
}

} // namespace
