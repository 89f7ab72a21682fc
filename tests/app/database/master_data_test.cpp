/*
 * Checks the master-data operations of DatabaseHelper against a fresh temporary store in each
 * test: products, sellers with their product lists, and buyers. Products and sellers are made
 * through the helper's own create calls, while purchase bills and lines are written straight into
 * their tables with insert, using fixed figures to compare against. The tests cover deactivation
 * versus refused deletion, unique SKUs, all-or-nothing writes of a seller's list, remaking a
 * dropped link table, buyer search, and a seller's supplied lines. Each failure is expected as a
 * StoreError and followed by checks that nothing changed.
 */
#include "database/database_helper.h"
#include "models/model_parsing.h"
#include "models/purchase_item_model.h"
#include "models/purchase_model.h"
#include "support/temp_store.h"

#include <gtest/gtest.h>

namespace {

using Ids = std::vector<std::int64_t>;

// A fixed local time fed through setClockForTesting, so that a deactivation's updatedAt can be
// compared exactly.
const QDateTime kNow(QDate(2026, 2, 1), QTime(10, 0), Qt::LocalTime);

class MasterDataTest : public TempStoreTest
{
protected:
    // The store opens afresh in every test, so the instance is looked up each time.
    static DatabaseHelper &db() { return DatabaseHelper::instance(); }

    // Every product gets the unit kg; the id on the model that createProduct returns is
    // dereferenced directly, so it is expected to be set.
    std::int64_t addProduct(const QString &sku, const QString &name)
    {
        return *db().createProduct(ProductModel{.sku = sku, .name = name, .unit = QStringLiteral("kg")}).id;
    }

    // Creates the seller and its product links in one call; the links follow the order of
    // productIds.
    std::int64_t addVendor(const QString &name, const Ids &productIds = {})
    {
        return *db().createVendorWithProducts(VendorModel{.name = name}, productIds).id;
    }

    // Writes a purchase row directly with 10 paid, a balance of total − 10 (400 gives 390) and
    // status Partial, without using savePurchaseTransaction.
    std::int64_t addPurchase(std::int64_t vendorId, const QString &invoice, const QDateTime &date,
                             double total)
    {
        const PurchaseModel purchase{.invoiceNumber = invoice,
                                     .vendorId = vendorId,
                                     .purchaseDate = date,
                                     .totalAmount = total,
                                     .paidAmount = 10,
                                     .balanceAmount = total - 10,
                                     .paymentStatus = QStringLiteral("Partial"),
                                     .paymentMethod = QStringLiteral("Cash"),
                                     .createdBy = 1};
        return db().insert(QStringLiteral("purchases"), purchase.toMap());
    }

    // Every line is 2 packs at rate 40: a quantity of 10 gives kgPerUnit 5 and totalCost 400, and
    // 7.5 gives 3.75 and 300.
    std::int64_t addPurchaseLine(std::int64_t purchaseId, std::int64_t productId, double quantity)
    {
        const PurchaseItemModel line{.purchaseId = purchaseId,
                                     .productId = productId,
                                     .unitQty = 2,
                                     .kgPerUnit = quantity / 2,
                                     .quantity = quantity,
                                     .unit = QStringLiteral("kg"),
                                     .purchaseRate = 40,
                                     .totalCost = quantity * 40};
        return db().insert(QStringLiteral("purchase_items"), line.toMap());
    }

    std::int64_t count(const QString &table)
    {
        // The table name is joined into the SQL text, and the tests pass only fixed names; the
        // count is read back through the alias n.
        return asInt(db().rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).front().value(u"n"));
    }

    // Keeps the input order, so comparisons with Ids also check the order the store returns.
    static Ids idsOf(const std::vector<ProductModel> &products)
    {
        Ids ids;
        for (const ProductModel &p : products)
            ids.push_back(*p.id);
        return ids;
    }
};

TEST_F(MasterDataTest, DeactivationHidesAProductWhileDeletionIsRefusedUntilNothingRefersToIt)
{
    const std::int64_t rice = addProduct(QStringLiteral("SKU-1"), QStringLiteral("Rice"));
    const std::int64_t dal = addProduct(QStringLiteral("SKU-2"), QStringLiteral("Dal"));
    const std::int64_t vendor = addVendor(QStringLiteral("Kisan Traders"), {rice, dal});

    // The clock is set before deactivating so that updatedAt comes out as kNow.
    setClockForTesting([] { return ClockReading{kNow, 0}; });
    // Deactivation reports one changed row; the product then drops out of the active list and the
    // seller's assigned list, while getProductById still finds it.
    EXPECT_EQ(db().deactivateProduct(rice), 1);
    EXPECT_EQ(idsOf(db().getAllProducts()), Ids{dal});
    EXPECT_EQ(idsOf(db().getVendorAssignedProducts(vendor)), Ids{dal});
    const std::optional<ProductModel> deactivated = db().getProductById(rice);
    ASSERT_TRUE(deactivated);
    EXPECT_FALSE(deactivated->isActive);
    EXPECT_EQ(deactivated->updatedAt, kNow);
    // An unknown id changes no row and returns 0 rather than throwing.
    EXPECT_EQ(db().deactivateProduct(999), 0);

    // A purchase line keeps the product: SQLite refuses the removal.
    const std::int64_t purchase = addPurchase(vendor, QStringLiteral("PUR-1"), kNow, 400);
    const std::int64_t line = addPurchaseLine(purchase, dal, 10);
    // The failed delete leaves both the product and the seller's link to it in place.
    EXPECT_THROW(db().deleteProduct(dal), StoreError);
    EXPECT_TRUE(db().getProductById(dal));
    EXPECT_EQ(db().getVendorProductIds(vendor), (Ids{rice, dal}));

    // Without it the product goes, and its place in the seller's list with it.
    db().remove(QStringLiteral("purchase_items"), QStringLiteral("id = ?"), {line});
    // With no purchase line left, the delete returns 1 and the seller's link to dal goes with it;
    // a second delete finds nothing and returns 0.
    EXPECT_EQ(db().deleteProduct(dal), 1);
    EXPECT_FALSE(db().getProductById(dal));
    EXPECT_EQ(db().getVendorProductIds(vendor), Ids{rice});
    EXPECT_EQ(db().deleteProduct(dal), 0);
}

TEST_F(MasterDataTest, DuplicateSkuReachesTheCallerAndChangesNothing)
{
    const std::int64_t rice = addProduct(QStringLiteral("SKU-1"), QStringLiteral("Rice"));
    const std::int64_t dal = addProduct(QStringLiteral("SKU-2"), QStringLiteral("Dal"));

    // A second SKU-1 throws StoreError, and the product count stays at 2.
    EXPECT_THROW(
        db().createProduct(ProductModel{.sku = QStringLiteral("SKU-1"), .name = QStringLiteral("Copy")}),
        StoreError);
    EXPECT_EQ(count(QStringLiteral("products")), 2);

    ProductModel renamed = *db().getProductById(dal);
    renamed.sku = QStringLiteral("SKU-1");
    renamed.name = QStringLiteral("Moong Dal");
    // A clash on update throws and keeps neither the new SKU nor the new name.
    EXPECT_THROW(db().updateProduct(renamed), StoreError);
    EXPECT_EQ(db().getProductById(dal)->sku, QStringLiteral("SKU-2"));
    EXPECT_EQ(db().getProductById(dal)->name, QStringLiteral("Dal"));
    EXPECT_EQ(db().getProductById(rice)->name, QStringLiteral("Rice"));

    renamed.sku = QStringLiteral("SKU-3");
    EXPECT_EQ(db().updateProduct(renamed), 1);
    EXPECT_EQ(*db().getProductById(dal), renamed);
    // Updating an id that matches no row returns 0 and does not create one.
    renamed.id = 999;
    EXPECT_EQ(db().updateProduct(renamed), 0);
    EXPECT_FALSE(db().getProductById(999));
}

TEST_F(MasterDataTest, CreatingASellerWithItsListIsOneTransaction)
{
    const std::int64_t rice = addProduct(QStringLiteral("SKU-1"), QStringLiteral("Rice"));
    const std::int64_t dal = addProduct(QStringLiteral("SKU-2"), QStringLiteral("Dal"));

    // Links are given as dal then rice and are read back in that order.
    const VendorModel created = db().createVendorWithProducts(
        VendorModel{.name = QStringLiteral("Kisan Traders"), .phone = QStringLiteral("98450")}, {dal, rice});
    ASSERT_TRUE(created.id);
    EXPECT_EQ(db().getVendorById(*created.id), created);
    EXPECT_EQ(db().getVendorProductIds(*created.id), (Ids{dal, rice}));
    // All links from one call share a single created_at.
    EXPECT_EQ(
        asInt(db().rawQuery(QStringLiteral("SELECT COUNT(DISTINCT created_at) AS n FROM vendor_products"))
                  .front()
                  .value(u"n")),
        1);
    // The assigned products come by name.
    EXPECT_EQ(idsOf(db().getVendorAssignedProducts(*created.id)), (Ids{dal, rice}));

    // A repeated product and an unknown product id each make the whole call fail. The seller row
    // is not kept either, so the counts stay at one seller and two links.
    const Ids badLists[] = {{rice, rice}, {rice, 999}};
    for (const Ids &list : badLists) {
        EXPECT_THROW(db().createVendorWithProducts(VendorModel{.name = QStringLiteral("Broken")}, list),
                     StoreError);
        EXPECT_EQ(count(QStringLiteral("vendors")), 1);
        EXPECT_EQ(count(QStringLiteral("vendor_products")), 2);
    }
}

TEST_F(MasterDataTest, UpdatingASellerWithItsListReplacesTheListOrNothing)
{
    const std::int64_t rice = addProduct(QStringLiteral("SKU-1"), QStringLiteral("Rice"));
    const std::int64_t dal = addProduct(QStringLiteral("SKU-2"), QStringLiteral("Dal"));
    const std::int64_t salt = addProduct(QStringLiteral("SKU-3"), QStringLiteral("Salt"));
    // A second seller also linked to rice shows that clearing one seller's list leaves other
    // sellers' links alone.
    const std::int64_t other = addVendor(QStringLiteral("Other"), {rice});
    VendorModel vendor =
        db().createVendorWithProducts(VendorModel{.name = QStringLiteral("Kisan Traders")}, {rice, dal});

    vendor.name = QStringLiteral("Kisan Traders & Sons");
    // The old list of rice and dal is replaced, not merged, giving salt then rice in the given
    // order.
    EXPECT_EQ(db().updateVendorWithProducts(vendor, {salt, rice}), 1);
    EXPECT_EQ(db().getVendorById(*vendor.id)->name, vendor.name);
    EXPECT_EQ(db().getVendorProductIds(*vendor.id), (Ids{salt, rice}));

    // A duplicate or unknown product fails the call and also drops the rename made in the same
    // call.
    const Ids badLists[] = {{dal, dal}, {dal, 999}};
    for (const Ids &list : badLists) {
        VendorModel renamed = vendor;
        renamed.name = QStringLiteral("Never saved");
        EXPECT_THROW(db().updateVendorWithProducts(renamed, list), StoreError);
        EXPECT_EQ(db().getVendorById(*vendor.id)->name, vendor.name);
        EXPECT_EQ(db().getVendorProductIds(*vendor.id), (Ids{salt, rice}));
    }

    // An empty list clears every link of this seller and still counts as one updated row.
    EXPECT_EQ(db().updateVendorWithProducts(vendor, {}), 1);
    EXPECT_EQ(db().getVendorProductIds(*vendor.id), Ids{});
    EXPECT_EQ(db().getVendorProductIds(other), Ids{rice});

    // No such seller, or none given: nothing is written.
    VendorModel missing = vendor;
    missing.id = 999;
    // An id that matches no seller and a seller with no id both return 0. Only the other seller's
    // rice link remains, so the link count is 1.
    EXPECT_EQ(db().updateVendorWithProducts(missing, {dal}), 0);
    missing.id.reset();
    EXPECT_EQ(db().updateVendorWithProducts(missing, {dal}), 0);
    EXPECT_EQ(db().updateVendor(missing), 0);
    EXPECT_EQ(count(QStringLiteral("vendor_products")), 1);

    // updateVendor leaves the list alone.
    db().updateVendorWithProducts(vendor, {dal});
    // bulkAmount changes through updateVendor while the list just set to dal stays as it is.
    vendor.bulkAmount = 1500;
    EXPECT_EQ(db().updateVendor(vendor), 1);
    EXPECT_EQ(db().getVendorById(*vendor.id)->bulkAmount, 1500);
    EXPECT_EQ(db().getVendorProductIds(*vendor.id), Ids{dal});
}

TEST_F(MasterDataTest, ALostVendorProductsTableIsMadeAgain)
{
    const std::int64_t rice = addProduct(QStringLiteral("SKU-1"), QStringLiteral("Rice"));
    // The link table is dropped directly through rawQuery, outside any helper call.
    db().rawQuery(QStringLiteral("DROP TABLE vendor_products"));

    // Linking a product afterwards still works, so the table is made again when it is needed.
    const std::int64_t vendor = addVendor(QStringLiteral("Kisan Traders"), {rice});
    EXPECT_EQ(db().getVendorProductIds(vendor), Ids{rice});
    // sql IS NOT NULL keeps out SQLite's automatic indexes, leaving only the two named ones, which
    // are checked in name order.
    const Rows indexes =
        db().rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                     "tbl_name = 'vendor_products' AND sql IS NOT NULL "
                                     "ORDER BY name"));
    ASSERT_EQ(indexes.size(), 2u);
    EXPECT_EQ(indexes[0].value(u"name"), Value(QStringLiteral("idx_vendor_products_product")));
    EXPECT_EQ(indexes[1].value(u"name"), Value(QStringLiteral("idx_vendor_products_vendor")));
}

TEST_F(MasterDataTest, BuyerListsIncludeWalkInAndInactiveBuyers)
{
    // Ravi's phone contains 98, Sita is inactive, and Amit 98 has 98 only in the name.
    const CustomerModel ravi = db().createCustomer(
        CustomerModel{.name = QStringLiteral("Ravi Kumar"), .phone = QStringLiteral("+91 98450 12345")});
    const CustomerModel sita = db().createCustomer(
        CustomerModel{.name = QStringLiteral("Sita"), .phone = QStringLiteral("80123"), .isActive = false});
    db().createCustomer(CustomerModel{.name = QStringLiteral("Amit 98")});

    auto names = [](const std::vector<CustomerModel> &customers) {
        QStringList list;
        for (const CustomerModel &c : customers)
            list << c.name;
        return list;
    };
    // The list opens with Walk-in Customer, a row this test never creates, followed by the others
    // in creation order; Sita is listed even though she is inactive.
    const QStringList everyone{"Walk-in Customer", "Ravi Kumar", "Sita", "Amit 98"};
    EXPECT_EQ(names(db().getAllCustomers()), everyone);
    EXPECT_EQ(names(db().searchCustomers(QString())), everyone);
    // Search matches both phone and name: 98 finds Ravi by phone and Amit by name but not Sita's
    // 80123. Matching ignores case, as SITA and walk-in show, and an empty query returns everyone.
    EXPECT_EQ(names(db().searchCustomers(QStringLiteral("98"))), (QStringList{"Ravi Kumar", "Amit 98"}));
    EXPECT_EQ(names(db().searchCustomers(QStringLiteral("SITA"))), QStringList{"Sita"});
    EXPECT_EQ(names(db().searchCustomers(QStringLiteral("walk-in"))), QStringList{"Walk-in Customer"});
    EXPECT_EQ(names(db().searchCustomers(QStringLiteral("nobody"))), QStringList{});

    EXPECT_EQ(db().getCustomerById(*sita.id), sita);
    CustomerModel edited = ravi;
    // Clearing the optional phone and updating stores no phone, which reads back as nullopt.
    edited.phone.reset();
    EXPECT_EQ(db().updateCustomer(edited), 1);
    EXPECT_EQ(db().getCustomerById(*ravi.id)->phone, std::nullopt);
    edited.id = 999;
    EXPECT_EQ(db().updateCustomer(edited), 0);
    EXPECT_FALSE(db().getCustomerById(999));
}

TEST_F(MasterDataTest, ProductsSuppliedComeNewestFirstWithTheirBillFigures)
{
    const std::int64_t rice = addProduct(QStringLiteral("SKU-1"), QStringLiteral("Rice"));
    const std::int64_t dal = addProduct(QStringLiteral("SKU-2"), QStringLiteral("Dal"));
    const std::int64_t vendor = addVendor(QStringLiteral("Kisan Traders"));
    const std::int64_t other = addVendor(QStringLiteral("Other"));

    const QDateTime jan(QDate(2026, 1, 5), QTime(9, 0), Qt::LocalTime);
    const QDateTime feb(QDate(2026, 2, 5), QTime(9, 0), Qt::LocalTime);
    // The two February bills share a date, so their order rests on id; PUR-4 belongs to the other
    // seller and must not appear.
    const std::int64_t newest = addPurchase(vendor, QStringLiteral("PUR-1"), feb, 400);
    const std::int64_t oldest = addPurchase(vendor, QStringLiteral("PUR-2"), jan, 200);
    const std::int64_t sameDay = addPurchase(vendor, QStringLiteral("PUR-3"), feb, 300);
    const std::int64_t foreign = addPurchase(other, QStringLiteral("PUR-4"), feb, 999);
    const std::int64_t line1 = addPurchaseLine(newest, rice, 10);
    addPurchaseLine(oldest, dal, 5);
    addPurchaseLine(sameDay, dal, 7.5);
    addPurchaseLine(foreign, rice, 1);

    const Rows rows = db().getVendorProductsSupplied(vendor);
    ASSERT_EQ(rows.size(), 3u);
    QStringList columns;
    // Row cells keep their column order, so the column names are compared as a list.
    for (const auto &cell : rows[0])
        columns << cell.first;
    EXPECT_EQ(columns,
              (QStringList{"purchase_date", "product_name", "unit_qty", "kg_per_unit", "quantity", "unit",
                           "purchase_rate", "total_cost", "purchase_item_id", "purchase_id", "product_id",
                           "paid_amount", "balance_amount", "payment_status", "purchase_total"}));
    // Newest date comes first, and among bills with the same date the higher id comes first:
    // sameDay, then newest, then the January bill.
    EXPECT_EQ(asInt(rows[0].value(u"purchase_id")), sameDay);
    EXPECT_EQ(asInt(rows[1].value(u"purchase_id")), newest);
    EXPECT_EQ(asInt(rows[2].value(u"purchase_id")), oldest);

    // rows[1] is PUR-1's line: 10 kg in 2 packs of 5 at 40 makes 400, and 10 paid leaves 390.
    const Row &line = rows[1];
    EXPECT_EQ(asString(line.value(u"purchase_date")), toIsoText(feb));
    EXPECT_EQ(asString(line.value(u"product_name")), QStringLiteral("Rice"));
    EXPECT_EQ(asDouble(line.value(u"unit_qty")), 2);
    EXPECT_EQ(asDouble(line.value(u"kg_per_unit")), 5);
    EXPECT_EQ(asDouble(line.value(u"quantity")), 10);
    EXPECT_EQ(asDouble(line.value(u"total_cost")), 400);
    EXPECT_EQ(asInt(line.value(u"purchase_item_id")), line1);
    EXPECT_EQ(asInt(line.value(u"product_id")), rice);
    EXPECT_EQ(asDouble(line.value(u"paid_amount")), 10);
    EXPECT_EQ(asDouble(line.value(u"balance_amount")), 390);
    EXPECT_EQ(asString(line.value(u"payment_status")), QStringLiteral("Partial"));
    EXPECT_EQ(asDouble(line.value(u"purchase_total")), 400);

    // An unknown seller gives an empty list, not an error.
    EXPECT_TRUE(db().getVendorProductsSupplied(999).empty());
}

} // namespace
