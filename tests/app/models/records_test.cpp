/*
 * Checks that the record models map to and from rows of a real store: each toMap names exactly the
 * columns of its table, in declaration order and without id, and a record survives insert, query
 * and update unchanged. The RecordsTest fixture provides a temporary store through
 * DatabaseHelper::instance(), which storeColumns queries for table layouts. Further tests show
 * fromMap tolerating mistyped or missing cells, the toString text used in logs, and copyWith
 * replacing only the fields it is given. Tests that need a fixed now override the clock through
 * setClockForTesting.
 */
#include "database/database_helper.h"
#include "models/customer_model.h"
#include "models/fifo_consumption_model.h"
#include "models/model_parsing.h"
#include "models/payment_model.h"
#include "models/product_model.h"
#include "models/purchase_item_model.h"
#include "models/purchase_model.h"
#include "models/sale_item_model.h"
#include "models/sale_model.h"
#include "models/stock_batch_model.h"
#include "models/stock_movement_model.h"
#include "models/user_model.h"
#include "models/vendor_model.h"
#include "support/temp_store.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kCreated(QDate(2026, 1, 5), QTime(14, 3, 7, 123), Qt::LocalTime);
const QDateTime kUpdated(QDate(2026, 1, 6), QTime(9, 0, 0, 1), Qt::LocalTime);
const QDateTime kNow(QDate(2026, 2, 1), QTime(10, 0), Qt::LocalTime);

// Column names of a row in the row's own order, ignoring the values.
QStringList keysOf(const Row &row)
{
    QStringList keys;
    for (const auto &cell : row)
        keys << cell.first;
    return keys;
}

QStringList storeColumns(const QString &table)
{
    QStringList columns;
    for (const Row &row :
         DatabaseHelper::instance().rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        const QString name = asString(row.value(u"name"));
        if (name != QLatin1String("id"))
            columns << name;
    }
    return columns;
}

using RecordsTest = TempStoreTest;

TEST_F(RecordsTest, ToMapNamesEveryColumnOfItsTableInOrderAndNeverTheId)
{
    UserModel user;
    user.googleId = QStringLiteral("g-1");
    user.email = QStringLiteral("a@b.in");
    user.avatarUrl = QStringLiteral("https://x/a.png");
    // Each record is given an id of 5 to show that toMap leaves it out even when set.
    const std::pair<QString, Row> maps[] = {
        {QStringLiteral("products"), ProductModel{.id = 5}.toMap()},
        {QStringLiteral("customers"), CustomerModel{.id = 5}.toMap()},
        {QStringLiteral("vendors"), VendorModel{.id = 5}.toMap()},
        {QStringLiteral("purchases"), PurchaseModel{.id = 5}.toMap()},
        {QStringLiteral("purchase_items"), PurchaseItemModel{.id = 5}.toMap()},
        {QStringLiteral("sales"), SaleModel{.id = 5}.toMap()},
        {QStringLiteral("sale_items"), SaleItemModel{.id = 5}.toMap()},
        {QStringLiteral("stock_batches"), StockBatchModel{.id = 5}.toMap()},
        {QStringLiteral("stock_movements"), StockMovementModel{.id = 5}.toMap()},
        {QStringLiteral("fifo_batch_consumption"), FifoConsumptionModel{.id = 5}.toMap()},
        {QStringLiteral("payments"), PaymentModel{.id = 5}.toMap()},
    };
    for (const auto &[table, map] : maps)
        EXPECT_EQ(keysOf(map), storeColumns(table)) << table.toStdString();

    // A new store's users table has no Google columns yet; the map names them only when they are set.
    EXPECT_EQ(keysOf(UserModel{.id = 5}.toMap()), storeColumns(QStringLiteral("users")));
    // Once googleId, email and avatarUrl are set, the map adds their three columns between
    // is_active and created_at.
    EXPECT_EQ(keysOf(user.toMap()),
              (QStringList{"username", "password_hash", "full_name", "role_id", "is_active", "google_id",
                           "email", "avatar_url", "created_at", "updated_at"}));
}

TEST_F(RecordsTest, ProductRoundTripsThroughTheStore)
{
    ProductModel product{.sku = QStringLiteral("SKU-1"),
                         .name = QStringLiteral("Basmati Rice"),
                         .unit = QStringLiteral("kg"),
                         .defaultSellingPrice = 72.5,
                         .minimumStockLevel = 10,
                         .description = QStringLiteral("Long grain"),
                         .isActive = false,
                         .createdAt = kCreated,
                         .updatedAt = kUpdated};
    DatabaseHelper &db = DatabaseHelper::instance();
    // insert returns the new row id, which is written back so the later comparison covers the id
    // too.
    product.id = db.insert(QStringLiteral("products"), product.toMap());

    const std::optional<Row> row = db.queryById(QStringLiteral("products"), *product.id);
    ASSERT_TRUE(row);
    // Dates are stored as ISO text with milliseconds and no Z for local time, the false flag as
    // integer 0, and an absent category as null.
    EXPECT_EQ(row->value(u"created_at"), Value(QStringLiteral("2026-01-05T14:03:07.123")));
    EXPECT_EQ(row->value(u"is_active"), Value(std::int64_t{0}));
    EXPECT_EQ(row->value(u"category_id"), Value());
    EXPECT_EQ(ProductModel::fromMap(*row), product);

    // Updating with the map leaves the id alone.
    product.name = QStringLiteral("Sona Masoori");
    // update reports one row changed; since the map has no id, only the WHERE clause picks the
    // row.
    EXPECT_EQ(db.update(QStringLiteral("products"), product.toMap(), QStringLiteral("id = ?"), {*product.id}),
              1);
    EXPECT_EQ(ProductModel::fromMap(*db.queryById(QStringLiteral("products"), *product.id)), product);
}

TEST_F(RecordsTest, UserRoundTripsThroughAUsersTableWithoutGoogleColumns)
{
    UserModel user{.username = QStringLiteral("staff1"),
                   .passwordHash = QStringLiteral("pbkdf2$x"),
                   .fullName = QStringLiteral("Asha"),
                   .roleId = 2,
                   .isActive = true,
                   .createdAt = kCreated,
                   .updatedAt = kUpdated};
    DatabaseHelper &db = DatabaseHelper::instance();
    user.id = db.insert(QStringLiteral("users"), user.toMap());
    EXPECT_EQ(UserModel::fromMap(*db.queryById(QStringLiteral("users"), *user.id)), user);

    // Row 1 is the admin account the new store already holds, and toString shows its unset
    // googleId as null.
    const UserModel seeded = UserModel::fromMap(*db.queryById(QStringLiteral("users"), 1));
    EXPECT_EQ(
        seeded.toString(),
        QStringLiteral("UserModel(id: 1, username: admin, fullName: System Admin, roleId: 1, isActive: true, "
                       "googleId: null)"));
}

TEST_F(RecordsTest, FromMapNeverFailsOnOddRows)
{
    setClockForTesting([] { return ClockReading{kNow, 0}; });
    // Each cell is read loosely: id text "12" becomes 12, an integer sku becomes text, an
    // unreadable price becomes 0, and the missing name becomes empty text.
    const ProductModel product =
        ProductModel::fromMap(Row{{QStringLiteral("id"), QStringLiteral("12")},
                                  {QStringLiteral("sku"), std::int64_t{77}},
                                  {QStringLiteral("default_selling_price"), QStringLiteral("abc")},
                                  {QStringLiteral("created_at"), QStringLiteral("yesterday")}});
    EXPECT_EQ(product.id, 12);
    EXPECT_EQ(product.sku, QStringLiteral("77"));
    EXPECT_EQ(product.name, QString());
    EXPECT_EQ(product.defaultSellingPrice, 0.0);
    EXPECT_FALSE(product.isActive); // no is_active column
    // A date that does not parse and a missing one both take the clock's now.
    EXPECT_EQ(product.createdAt, kNow);
    EXPECT_EQ(product.updatedAt, kNow);

    // A null email stays absent, and an absent optional field is left out of toMap rather than
    // written as null.
    const UserModel user = UserModel::fromMap(Row{{QStringLiteral("email"), std::monostate{}}});
    EXPECT_EQ(user.email, std::nullopt);
    EXPECT_FALSE(user.toMap().contains(u"email"));
}

TEST(RecordDebugTextTest, PrintsNumbersAndAbsentValuesAsLogsShowThem)
{
    // Absent ids print as null, whole doubles keep ".0", other doubles print their shortest exact
    // digits, and a payment's reference joins type and id with "#".
    const std::pair<QString, const char *> cases[] = {
        {ProductModel{.sku = QStringLiteral("S1"), .name = QStringLiteral("Rice")}.toString(),
         "ProductModel(id: null, sku: S1, name: Rice)"},
        {CustomerModel{.id = 4, .name = QStringLiteral("Ravi")}.toString(),
         "CustomerModel(id: 4, name: Ravi, phone: null)"},
        {PurchaseModel{.id = 3, .invoiceNumber = QStringLiteral("PUR-1"), .vendorId = 2, .totalAmount = 150}
             .toString(),
         "PurchaseModel(id: 3, invoiceNumber: PUR-1, vendorId: 2, total: 150.0)"},
        {SaleItemModel{.id = 8, .saleId = 2, .productId = 6, .quantity = 2.5, .totalCost = 0.1 + 0.2}
             .toString(),
         "SaleItemModel(id: 8, saleId: 2, productId: 6, quantity: 2.5, cost: 0.30000000000000004)"},
        {StockMovementModel{.productId = 6, .movementType = QStringLiteral("OUT_SALE"), .quantity = -4}
             .toString(),
         "StockMovementModel(id: null, productId: 6, batchId: null, type: OUT_SALE, quantity: -4.0)"},
        {PaymentModel{.id = 9,
                      .referenceType = QStringLiteral("Sale"),
                      .referenceId = 4,
                      .paymentType = QStringLiteral("Received"),
                      .amount = 99.5}
             .toString(),
         "PaymentModel(id: 9, reference: Sale#4, type: Received, amount: 99.5)"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(text, QString::fromUtf8(expected));
}

TEST(RecordCopyTest, CopyWithReplacesOnlyTheNamedFields)
{
    const VendorModel vendor{.id = 2,
                             .name = QStringLiteral("Kisan Traders"),
                             .bulkAmount = 10,
                             .createdAt = kCreated,
                             .updatedAt = kUpdated};
    VendorModel expected = vendor;
    expected.bulkAmount = 2500;
    // The vendor's copyWith takes the bulk amount as its argument; with none it returns an equal
    // copy and stamps no time.
    EXPECT_EQ(vendor.copyWith(2500), expected);
    EXPECT_EQ(vendor.copyWith(), vendor);

    const UserModel user{.id = 1,
                         .username = QStringLiteral("admin"),
                         .googleId = QStringLiteral("g-old"),
                         .email = QStringLiteral("old@x.in"),
                         .createdAt = kCreated,
                         .updatedAt = kUpdated};
    // The arguments go googleId, email, avatarUrl, updatedAt; std::nullopt keeps the old value, so
    // the email stays.
    const UserModel linked =
        user.copyWith(QStringLiteral("g-new"), std::nullopt, QStringLiteral("https://x/a.png"), kNow);
    EXPECT_EQ(linked.googleId, QStringLiteral("g-new"));
    EXPECT_EQ(linked.email, QStringLiteral("old@x.in"));
    EXPECT_EQ(linked.avatarUrl, QStringLiteral("https://x/a.png"));
    EXPECT_EQ(linked.updatedAt, kNow);
    EXPECT_EQ(linked.createdAt, kCreated);
    EXPECT_EQ(linked.username, user.username);

    setClockForTesting([] { return ClockReading{kNow, 0}; });
    // Unlike the vendor's, the user's copyWith stamps updatedAt from the clock when none is given.
    EXPECT_EQ(user.copyWith().updatedAt, kNow);
    setClockForTesting({});
}

} // namespace
