/*
 * Tests the JSON import and export of the product, vendor and customer tables through SyncService,
 * run against the store that LedgerTest sets up. The fixture writes JSON documents to disk, runs
 * the service's coroutine tasks to completion with runTask, and catches an import's exception text
 * so the wording can be compared. The tests cover a round trip that adds nothing, how incoming
 * parties and products are matched against stored rows, generated SKUs, and imports that fail. A
 * failing import must leave every table equal to the snapshot taken before it. Counts compare in
 * the order products, vendors, customers.
 */
#include "models/model_parsing.h"
#include "services/sync_service.h"
#include "support/ledger_fixture.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using Counts = SyncService::ImportCounts;

namespace {

// Fixture whose helpers build typical export entries, write them to a file in parentDir and run
// the import, either returning its counts or capturing its error text.
class SyncServiceTest : public LedgerTest
{
protected:
    // Writes the document compactly and returns its path. With the default name every call
    // overwrites the same file, so the failure loop below reuses one path. EXPECT is used rather
    // than ASSERT because an ASSERT cannot appear in a function that returns a value.
    QString write(const Json &file, const QString &name = QStringLiteral("in.json"))
    {
        const QString path = QDir(parentDir()).filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(file.dump()));
        return path;
    }
    Counts import(const QString &path) { return runTask(SyncService::importData(path)); }
    // Returns the what() text of any std::exception the import throws, or an empty string when the
    // import succeeds. A single call therefore shows both whether the import failed and how the
    // failure was worded.
    QString importError(const QString &path)
    {
        try {
            import(path);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    // A complete product entry in the exported shape. The sku defaults to JSON null, so the
    // importer has to make one up. Tests copy the entry and change or erase a single member to
    // produce one bad field.
    static Json product(const std::string &name, Json sku = nullptr)
    {
        return {{"name", name},
                {"sku", sku},
                {"unit", "kg"},
                {"default_selling_price", 45.5},
                {"minimum_stock_level", 10},
                {"description", nullptr},
                {"is_active", true},
                {"created_at", "2025-03-01T10:00:00.000"},
                {"updated_at", "2025-03-02T10:00:00.000"}};
    }
    // A vendor or customer entry with the GST number and notes filled in, so a test can see which
    // table keeps them. is_active is the integer 1 rather than true.
    static Json party(const std::string &name, Json phone)
    {
        return {{"name", name},
                {"phone", phone},
                {"email", nullptr},
                {"address", "Pune"},
                {"gst_number", "27AB"},
                {"notes", "note"},
                {"is_active", 1},
                {"created_at", "2025-01-01T00:00:00.000"},
                {"updated_at", "2025-01-01T00:00:00.000"}};
    }
    // Inserts a party straight into the table, bypassing the importer. phone is a Value, so a
    // caller can seed a number, an empty string, or std::monostate for no value.
    void addParty(const QString &table, const QString &name, const Value &phone)
    {
        db().insert(table, {{QStringLiteral("name"), name},
                            {QStringLiteral("phone"), phone},
                            {QStringLiteral("created_at"), QStringLiteral("2025-01-01")},
                            {QStringLiteral("updated_at"), QStringLiteral("2025-01-01")}});
    }
};

} // namespace

TEST_F(SyncServiceTest, ExportThenImportIntoTheSameStoreAddsNothing)
{
    addProduct(QStringLiteral("Rice"));
    addVendor();
    addCustomer();
    // The out/nested folders do not exist yet, so the export must create them.
    const QString path = QDir(parentDir()).filePath(QStringLiteral("out/nested/my_shop_data.json"));
    EXPECT_EQ(runTask(SyncService::exportData(path)), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Json written = Json::parse(file.readAll().toStdString());
    std::vector<std::string> keys;
    // ordered_json keeps members in the order they were parsed, so this records the order the
    // exporter wrote them in.
    for (const auto &[key, value] : written.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"products", "vendors", "customers", "exported_at"}));
    EXPECT_EQ(written["products"][0]["name"], "Rice");
    // The flag is written as the number 1, not as JSON true.
    EXPECT_EQ(written["products"][0]["is_active"], 1);
    // Every exported row matches the row it came from, so reading the file back adds nothing to
    // any table.
    EXPECT_EQ(import(path), (Counts{0, 0, 0}));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files).size(), 1);
}

TEST_F(SyncServiceTest, PartiesMatchByRealPhoneNumbersAndByNameUnlessTheNumbersDiffer)
{
    addParty(QStringLiteral("vendors"), QStringLiteral("Ravi Farms"), QStringLiteral("98765 43210"));
    addParty(QStringLiteral("vendors"), QStringLiteral("Walk-in"), QString());
    addParty(QStringLiteral("customers"), QStringLiteral("Meena"), std::monostate{});
    // The comments on each entry give the outcome the importer must reach for that entry.
    const Json file = {
        {"vendors",
         {party("New Name", "9876543210"),   // same number written differently: skipped
          party("ravi farms", "9000000001"), // same name, another real number: a different seller
          party("Other", ""),                // an empty phone matches no one by phone
          party("WALK-IN", nullptr),         // same name, no number to tell them apart: skipped
          party("Other", "")}},              // the entry added just before: skipped
        {"customers", {party("Meena", "9111111111"), party("Ganesh", nullptr)}}};
    // Vendors: "New Name" matches "98765 43210" by phone and is skipped. "ravi farms" is added,
    // "Other" is added, "WALK-IN" is skipped and the second "Other" is skipped, giving 2.
    // Customers: "Meena" is skipped because the stored Meena has no number to tell them apart, and
    // "Ganesh" is added, giving 1.
    EXPECT_EQ(import(write(file)), (Counts{0, 2, 1}));
    // The new seller is stored under the spelling used in the file.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM vendors WHERE name = 'ravi farms'")), 1);
    // A seller's GST number and notes are not imported; a buyer's are.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM vendors WHERE gst_number IS NOT NULL")), 0);
    // All of the entry's extra fields, including is_active given as 1, arrive in the customers
    // table.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE name = 'Ganesh' AND gst_number = '27AB' "
                              "AND notes = 'note' AND is_active = 1")),
        1);
}

TEST_F(SyncServiceTest, ProductsWithoutSkuGetFreeSyncNumbersAndFlagsReadAsOneOrZero)
{
    addProduct(QStringLiteral("rice"));
    Json inactive = product("Dal");
    inactive["is_active"] = false;
    // "Rice" meets the stored "rice" and is skipped. Wheat, Millet and Dal are added, hence 3
    // products.
    const Json file = {{"products", {product("Rice"), product("Wheat"), product("Millet"), inactive}}};
    EXPECT_EQ(import(write(file)), (Counts{3, 0, 0}));
    const Rows rows = db().rawQuery(QStringLiteral("SELECT sku, is_active FROM products WHERE name IN "
                                                   "('Wheat', 'Millet', 'Dal') ORDER BY id"));
    ASSERT_EQ(rows.size(), 3u);
    // Each made-up SKU is "SYNC-" followed by exactly 13 digits.
    const QRegularExpression syncSku(QStringLiteral("^SYNC-\\d{13}$"));
    QStringList skus;
    for (const Row &row : rows) {
        skus.append(asString(row.value(u"sku")));
        EXPECT_TRUE(syncSku.match(skus.back()).hasMatch()) << skus.back().toStdString();
    }
    // All three SKUs differ, even though they were made within a single import.
    EXPECT_EQ(QSet<QString>(skus.begin(), skus.end()).size(), 3);
    // Ordering by id puts Wheat first and Dal last. true is stored as 1 and false as 0.
    EXPECT_EQ(asInt(rows[0].value(u"is_active")), 1);
    EXPECT_EQ(asInt(rows[2].value(u"is_active")), 0);
}

TEST_F(SyncServiceTest, AFailedImportAddsNothing)
{
    addProduct(QStringLiteral("Rice"));
    // The SKU of the stored row, reused below so that an insert fails on a UNIQUE constraint
    // partway through an import.
    const QString taken =
        asString(db().rawQuery(QStringLiteral("SELECT sku FROM products")).front().value(u"sku"));
    Json badDate = product("Oats");
    badDate["created_at"] = "yesterday";
    Json noUnit = product("Oats");
    noUnit.erase("unit");
    struct Case
    {
        Json file;
        const char *error;
    } cases[] = {
        {{{"vendors", {party("A", "1")}},
          {"products", {product("Wheat"), product("Barley", taken.toStdString())}}},
         "UNIQUE"},
        {{{"products", {product("Wheat"), badDate}}}, "not a date"},
        {{{"products", {product("Wheat"), noUnit}}}, "\"unit\""},
        {{{"products", "none"}}, "not a list"},
        {Json::array(), "not hold a JSON object"},
    };
    // Taken once. Every case must leave the tables exactly as they are here.
    const std::vector<Rows> before = snapshot();
    for (const Case &c : cases) {
        // The error only has to contain the case's fragment, so the checks do not depend on the
        // rest of the message.
        EXPECT_TRUE(importError(write(c.file)).contains(QLatin1String(c.error))) << c.error;
        EXPECT_EQ(snapshot(), before) << c.error;
    }
    const QString missing = QDir(parentDir()).filePath(QStringLiteral("gone.json"));
    // A missing file gets an exact message that ends with the path.
    EXPECT_EQ(importError(missing), QStringLiteral("File not found at ") + missing);
    QFile broken(QDir(parentDir()).filePath(QStringLiteral("broken.json")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A document cut short fails JSON parsing before any rule is checked.
    broken.write("{\"products\": [");
    broken.close();
    EXPECT_TRUE(importError(broken.fileName()).startsWith(QStringLiteral("The file is not valid JSON")));
}
