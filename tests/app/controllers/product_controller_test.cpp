/*
 * Checks ProductController against the store. It covers loading active products with their
 * low-stock count, stock value and loading notifications, and refusing a name already held by an
 * active product on add or update. It also covers deleting a product or keeping it inactive when
 * bills refer to it, and the supplier, buyer and history listings with their totals. Last come the
 * messages given when writes or reads fail. Each test gets a fresh controller from the fixture and
 * reads results back through its accessors, with error() holding the latest failure text.
 */
#include "controllers/product_controller.h"

#include "support/ledger_fixture.h"
#include "support/record_printers.h"
#include "support/store_faults.h"

namespace {

using Outcome = ProductController::DeleteResult::Outcome;

class ProductControllerTest : public LedgerTest
{
protected:
    // Builds an unsaved product with unit KG and minimum stock 1; callers give each one a distinct
    // SKU, so only the name decides whether it is accepted.
    static ProductModel named(const QString &name, const QString &sku)
    {
        return ProductModel{.sku = sku, .name = name, .unit = QStringLiteral("KG"), .minimumStockLevel = 1};
    }

    static QStringList names(const std::vector<ProductRow> &products)
    {
        QStringList list;
        for (const ProductRow &p : products)
            list << p.name;
        return list;
    }

    // One controller per test, so lists and error text never carry over between tests.
    ProductController controller;
};

TEST_F(ProductControllerTest, LoadsActiveProductsWithLowStockAndValuationAndNotifiesAroundEachOperation)
{
    const std::int64_t rice = addProduct(QStringLiteral("Rice")); // minimum 1
    const std::int64_t dal = addProduct(QStringLiteral("Dal"));
    const std::int64_t old = addProduct(QStringLiteral("Old Salt"));
    // The deactivated product is left out of the listing and the active count.
    db().deactivateProduct(old);
    // Rice ends with 0.5 in stock, below its minimum of 1, so it alone is low; the valuation is
    // 0.5 × 40 + 20 × 90.25 = 1825.
    buy(addVendor(), rice, 0.5, 40);
    buy(addVendor(QStringLiteral("Other")), dal, 20, 90.25);

    LoadingRecorder recorder(controller);
    controller.loadProducts();
    // A plain load reports loading once at its start and once at its end.
    EXPECT_EQ(recorder.states(), (std::vector<bool>{true, false}));
    EXPECT_EQ(names(controller.products()), (QStringList{"Rice", "Dal"}));
    EXPECT_EQ(controller.activeProducts(), 2);
    EXPECT_EQ(controller.lowStockCount(), 1); // rice: 0.5 of at least 1
    EXPECT_EQ(controller.stockValuation(), 0.5 * 40 + 20 * 90.25);
    EXPECT_TRUE(controller.error().isEmpty());

    // An operation that runs another stays loading until it ends.
    recorder.clear();
    EXPECT_TRUE(controller.addProduct(named(QStringLiteral("Salt"), QStringLiteral("SKU-3"))));
    // Adding reports loading three times before a single end, so a nested step reporting loading
    // again does not end it early; the new product then comes last among active products.
    EXPECT_EQ(recorder.states(), (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(names(controller.getActiveProducts()), (QStringList{"Rice", "Dal", "Salt"}));
}

TEST_F(ProductControllerTest, AnActiveProductsNameIsTakenWhateverItsCaseOrBlanks)
{
    // The cases start with Basmati Rice active and Old Dal inactive. They are tried in turn, so an
    // accepted name blocks its repeats later in the list.
    ASSERT_TRUE(controller.addProduct(named(QStringLiteral("Basmati Rice"), QStringLiteral("SKU-1"))));
    const std::int64_t rice = controller.products().back().id;
    ASSERT_TRUE(controller.addProduct(named(QStringLiteral("Old Dal"), QStringLiteral("SKU-2"))));
    db().deactivateProduct(controller.products().back().id);
    const QString longName = QString(10000, QChar(0x0915)); // 10,000 Devanagari letters

    const struct
    {
        QString name;
        bool accepted;
    } cases[] = {
        {QStringLiteral("basmati rice"), false},
        {QStringLiteral("  BASMATI RICE  "), false},
        {QStringLiteral("Old Dal"), true}, // the earlier one is inactive
        {QStringLiteral("Basmati"), true},
        {QStringLiteral("Dal 50% \"Gold\" _x_ \\"), true},
        {QStringLiteral("Dal 5_% \"Gold\" _x_ \\"), true}, // not a pattern of the one before
        {QStringLiteral("dal 50% \"GOLD\" _X_ \\"), false},
        {QStringLiteral("\u091A\u093E\u0935\u0932 (\u0938\u094B\u0928\u093E)"), true},
        {QStringLiteral("\u091A\u093E\u0935\u0932 (\u0938\u094B\u0928\u093E) "), false},
        {longName, true},
        {longName, false},
    };
    // Every attempt gets a fresh SKU, starting at SKU-11, so a refusal can only come from the
    // name.
    int sku = 10;
    // Names compare trimmed and without regard to case, Devanagari with a trailing space included.
    // Basmati is a different whole name. Dal 5_% passes after Dal 50% because _ and % are matched
    // as characters. The 10,000-letter name is accepted once and refused the second time.
    for (const auto &c : cases) {
        const std::size_t before = controller.products().size();
        const bool added = controller.addProduct(named(c.name, QStringLiteral("SKU-%1").arg(++sku)));
        EXPECT_EQ(added, c.accepted) << c.name.left(40).toStdString();
        if (c.accepted) {
            // Accepted names are stored exactly as given, not trimmed.
            EXPECT_EQ(controller.products().back().name, c.name) << c.name.left(40).toStdString();
            EXPECT_TRUE(controller.error().isEmpty());
        } else {
            EXPECT_EQ(controller.error(), QStringLiteral("Product already exists."));
            EXPECT_EQ(controller.products().size(), before);
        }
    }

    // On edit the product's own name is its own; another active product's is not.
    ProductModel edited = controller.findProduct(rice).value();
    // The product may keep its own name with a trailing blank, and it is saved with the blank.
    // BASMATI is then refused because the earlier case Basmati is an active product.
    edited.name = QStringLiteral("Basmati Rice ");
    edited.minimumStockLevel = 25;
    EXPECT_TRUE(controller.updateProduct(edited));
    EXPECT_EQ(db().getProductById(rice)->minimumStockLevel, 25);
    edited.name = QStringLiteral("BASMATI");
    EXPECT_FALSE(controller.updateProduct(edited));
    EXPECT_EQ(controller.error(), QStringLiteral("Product already exists."));
    EXPECT_EQ(db().getProductById(rice)->name, QStringLiteral("Basmati Rice "));
    // The refusal stays on screen until a load succeeds.
    controller.loadProducts();
    EXPECT_TRUE(controller.error().isEmpty());

    // An unknown id fails with the store's reason after the fixed prefix.
    edited.id = 999;
    edited.name = QStringLiteral("Gone");
    EXPECT_FALSE(controller.updateProduct(edited));
    EXPECT_EQ(controller.error(), QStringLiteral("Failed to update product: no such product"));
}

TEST_F(ProductControllerTest, DeletionSaysWhetherTheProductWentOrWasKeptInactive)
{
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    const std::int64_t dal = addProduct(QStringLiteral("Dal \"Gold\""));
    const std::int64_t vendor = addVendor();
    // Dal has a bill pointing at it and rice has none, which decides the two outcomes below.
    buy(vendor, dal, 10, 40); // bought, never sold
    controller.loadProducts();

    const ProductController::DeleteResult kept = controller.deleteProduct(dal);
    EXPECT_EQ(kept.outcome, Outcome::Deactivated);
    // The name is quoted as stored, its inner quotes included, with no escaping.
    EXPECT_EQ(kept.message,
              QStringLiteral("Product \"Dal \"Gold\"\" is kept as inactive because bills refer to it"));
    // Keeping a product inactive still counts as success.
    EXPECT_TRUE(kept.succeeded());
    // Its purchase line, batch and movement stay with the bill.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM purchase_items WHERE product_id = ?"), {dal}), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM stock_batches WHERE product_id = ?"), {dal}), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE product_id = ?"), {dal}), 1);
    // The inactive product leaves the listing, leaving only Rice.
    EXPECT_EQ(names(controller.products()), QStringList{"Rice"});

    const ProductController::DeleteResult gone = controller.deleteProduct(rice);
    EXPECT_EQ(gone.outcome, Outcome::Deleted);
    EXPECT_EQ(gone.message, QStringLiteral("Product \"Rice\" deleted successfully"));
    // Rice had no bills, so its row is removed outright and a lookup finds nothing.
    EXPECT_FALSE(db().getProductById(rice));
    EXPECT_TRUE(controller.products().empty());

    // A second delete of the same id fails, and the same message is left in error().
    const ProductController::DeleteResult missing = controller.deleteProduct(rice);
    EXPECT_EQ(missing.outcome, Outcome::Failed);
    EXPECT_EQ(missing.message, QStringLiteral("Failed to delete product: no such product"));
    EXPECT_EQ(controller.error(), missing.message);
}

TEST_F(ProductControllerTest, DetailsListingsFillTheirTotalsAndStock)
{
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    const std::int64_t dal = addProduct(QStringLiteral("Dal"));
    const std::int64_t farm = addVendor(QStringLiteral("Ravi Farms"));
    // Linked is tied to rice when created but never buys it.
    const std::int64_t linked = *db().createVendorWithProducts(VendorModel{.name = "Linked"}, {rice}).id;
    buy(farm, rice, 30, 40, QStringLiteral("2026-01-05"));
    buy(farm, rice, 10, 44, QStringLiteral("2026-02-05"));
    buy(linked, dal, 5, 90, QStringLiteral("2026-03-01")); // the linked seller's latest purchase: not rice
    const std::int64_t meena = addCustomer(QStringLiteral("Meena"));
    db().saveSaleTransaction(
        sale(meena, QStringLiteral("INV-1"), QStringLiteral("2026-02-10"), {saleLine(rice, 4, 55)}),
        {saleLine(rice, 4, 55)});

    // getProduct fills selectedProduct rather than returning it; an unknown id later clears it.
    controller.getProduct(rice);
    ASSERT_TRUE(controller.selectedProduct());
    EXPECT_EQ(controller.selectedProduct()->name, QStringLiteral("Rice"));

    controller.loadProductSuppliers(rice);
    ASSERT_EQ(controller.productSuppliers().size(), 2u);
    // The farm's two rice purchases sum to 30 + 10 = 40, the latest on 5 February, shown with a
    // midnight time part.
    EXPECT_EQ(controller.productSuppliers()[0].totalQuantity, 40);
    EXPECT_EQ(controller.productSuppliers()[0].lastDate, QStringLiteral("2026-02-05T00:00:00.000"));
    EXPECT_EQ(controller.productSuppliers()[1],
              (ProductPartyRow{linked, QStringLiteral("Linked"), QString(), 0, 0, std::nullopt, 0}));
    // The listed totals cover the current listing, 40 in two purchases, while available stock is
    // bought less sold, 40 − 4 = 36.
    EXPECT_EQ(controller.listedQuantity(), 40);
    EXPECT_EQ(controller.listedTransactions(), 2);
    EXPECT_EQ(controller.availableStock(), 36);

    // Buyers from 1 February whose names match MEE: Meena's sale on 10 February at 55 a unit. The
    // totals now describe this listing, and a start of 11 February leaves nothing and zeroes them.
    controller.loadProductBuyers(rice, QStringLiteral("2026-02-01"), QStringLiteral("MEE"));
    ASSERT_EQ(controller.productBuyers().size(), 1u);
    EXPECT_EQ(controller.productBuyers()[0].averageRate, 55);
    EXPECT_EQ(controller.listedQuantity(), 4);
    EXPECT_EQ(controller.listedTransactions(), 1);
    controller.loadProductBuyers(rice, QStringLiteral("2026-02-11"));
    EXPECT_TRUE(controller.productBuyers().empty());
    EXPECT_EQ(controller.listedQuantity(), 0);

    // An end date of 31 January keeps only the January purchase at 40; the buyer history's line
    // total is 4 × 55 = 220.
    controller.loadSupplierProductHistory(rice, farm, {}, QStringLiteral("2026-01-31"));
    ASSERT_EQ(controller.supplierHistory().size(), 1u);
    EXPECT_EQ(controller.supplierHistory()[0].rate, 40);
    controller.loadBuyerProductHistory(rice, meena);
    ASSERT_EQ(controller.buyerHistory().size(), 1u);
    EXPECT_EQ(controller.buyerHistory()[0].lineTotal, 220);
    EXPECT_TRUE(controller.error().isEmpty());

    controller.getProduct(999);
    EXPECT_FALSE(controller.selectedProduct());
}

TEST_F(ProductControllerTest, AStoreThatRefusesWritesChangesNothingAndSaysWhy)
{
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    const std::int64_t dal = addProduct(QStringLiteral("Dal"));
    buy(addVendor(), dal, 10, 40);
    controller.loadProducts();
    ProductModel edited = *db().getProductById(rice);
    edited.name = QStringLiteral("Brown Rice");

    const struct
    {
        const char *name;
        std::function<bool()> operation;
        const char *prefix;
    } operations[] = {
        {"add", [&] { return controller.addProduct(named(QStringLiteral("Salt"), QStringLiteral("S"))); },
         "Failed to add product: "},
        {"update", [&] { return controller.updateProduct(edited); }, "Failed to update product: "},
        {"delete unused", [&] { return controller.deleteProduct(rice).succeeded(); },
         "Failed to delete product: "},
        {"deactivate", [&] { return controller.deleteProduct(dal).succeeded(); },
         "Failed to delete product: "},
    };
    // The store's contents before any attempt; both passes must leave them unchanged.
    const std::vector<Rows> before = snapshot();
    // The locked pass runs first and the read-only pass second, since no call here undoes
    // makeStoreReadOnly and the locked pass must see its own error.
    for (const bool readOnly : {false, true}) {
        std::optional<StoreLock> lock;
        if (readOnly)
            makeStoreReadOnly();
        else
            lock.emplace();
        // The expected reasons are the store's own messages, added after each operation's fixed
        // prefix.
        const char *reason = readOnly ? "attempt to write a readonly database" : "database is locked";
        for (const auto &op : operations) {
            EXPECT_FALSE(op.operation()) << op.name;
            EXPECT_EQ(controller.error(), QString::fromUtf8(op.prefix) + QString::fromUtf8(reason))
                << op.name;
            EXPECT_FALSE(controller.isLoading());
        }
        lock.reset();
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(ProductControllerTest, FailedLoadsGiveTheirOwnMessages)
{
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    // A selection and a loaded list are set up first, to see which of them survive the failures.
    controller.getProduct(rice);
    controller.loadProducts();
    // Foreign keys are turned off so that tables other tables refer to can be dropped.
    db().rawQuery(QStringLiteral("PRAGMA foreign_keys = OFF"));
    for (const char *table : {"products", "purchase_items", "sale_items"})
        db().rawQuery(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));

    const struct
    {
        std::function<void()> operation;
        const char *message;
    } cases[] = {
        {[&] { controller.loadProducts(); }, "Failed to load products: no such table: products"},
        {[&] { EXPECT_TRUE(controller.getActiveProducts().empty()); },
         "Failed to load active products: no such table: products"},
        {[&] { controller.getProduct(rice); }, "Failed to get product: no such table: products"},
        {[&] { EXPECT_FALSE(controller.findProduct(rice)); },
         "Failed to get product: no such table: products"},
        {[&] { controller.loadProductSuppliers(rice); },
         "Failed to load suppliers: no such table: purchase_items"},
        {[&] { controller.loadProductBuyers(rice); }, "Failed to load buyers: no such table: sale_items"},
        {[&] { controller.loadSupplierProductHistory(rice, 1); },
         "Failed to load supplier history: no such table: purchase_items"},
        {[&] { controller.loadBuyerProductHistory(rice, 1); },
         "Failed to load buyer history: no such table: sale_items"},
    };
    // Each failure replaces error() with its own prefix and the store's message, so the text tells
    // which call failed.
    for (const auto &c : cases) {
        c.operation();
        EXPECT_EQ(controller.error(), QString::fromUtf8(c.message));
    }
    // What was loaded before stays, but the selected product is gone with its failure.
    EXPECT_EQ(controller.products().size(), 1u);
    EXPECT_FALSE(controller.selectedProduct());
}

} // namespace
