/*
 * Exercises the gateway's HTTP sync API through the GatewayTest fixture, with a fresh database and
 * gateway for each test. product builds a neon_products record and batch wraps records with a
 * tenant and table, stamping that tenant on every record. Tests create keys with keyFor, post
 * requests, then read the cloud tables through the fixture's direct connection. They cover table
 * creation at first start, repeated and changed upserts, tenant-scoped deletions in one
 * transaction with the upsert, key isolation, refusal of malformed batches, the body-size cap,
 * reconcile totals, and status counts fetched through the gateway.
 */
#include "gateway_fixture.h"

#include "cloud_schema.h"
#include "database/database_migrations.h"
#include "database/sqlite/executor.h"
#include "database/sqlite/sqlite_connection.h"
#include "sync_status.h"

#include <set>

namespace {

json product(long long id, const std::string &name, double price = 12.5, bool active = true)
{
    // The tenant written here is replaced by batch, so the same record serves other tenants.
    return {{"tenant_id", "tenant_a"},
            {"local_id", id},
            {"sku", "SKU-" + std::to_string(id)},
            {"name", name},
            {"category_id", nullptr},
            {"unit", "kg"},
            {"default_selling_price", price},
            {"minimum_stock_level", 2.0},
            {"description", nullptr},
            {"is_active", active},
            {"created_at", "2026-03-01T10:00:00.000"},
            {"updated_at", "2026-03-01T10:00:00.000"}};
}

json batch(const std::string &tenant, const std::string &table, json records)
{
    // Every record gets the batch's tenant unless a test edits a record afterwards, as the
    // isolation test does.
    for (json &r : records)
        r["tenant_id"] = tenant;
    return {{"tenant_id", tenant}, {"table", table}, {"records", std::move(records)}};
}

std::set<std::string> columnsOf(PgConnection &db, const std::string &table)
{
    std::set<std::string> names;
    // Each entry is a name:type pair such as "local_id:bigint", so one set lookup checks both the
    // name and the type. The query is not narrowed by schema.
    const PgResult r = db.exec("SELECT column_name || ':' || data_type FROM information_schema.columns "
                               "WHERE table_name = $1",
                               {table});
    for (int i = 0; i < r.rows(); ++i)
        names.insert(r.text(i, 0));
    return names;
}

} // namespace

TEST_F(GatewayTest, FirstStartCreatesEveryCloudTableWithTheLocalColumns)
{
    // The local definitions as SQLite reads them.
    SqliteConnection scratch(QStringLiteral(":memory:"));
    Executor local(scratch);
    // Every local table but the sync bookkeeping has its cloud table.
    std::vector<std::string> tables;
    for (const QString &name : DatabaseMigrations::tableNames()) {
        if (name != QLatin1String("sync_metadata") && name != QLatin1String("sync_log"))
            tables.push_back(name.toStdString());
    }
    // The migration list minus the two sync bookkeeping tables must leave sixteen tables.
    ASSERT_EQ(tables.size(), 16u);
    for (const std::string &table : tables) {
        SCOPED_TRACE(table);
        local.execute(DatabaseMigrations::tableDefinition(QString::fromStdString(table)));
        const std::set<std::string> cloud = columnsOf(*m_db, "neon_" + table);
        // Every cloud table must carry these columns on top of the local ones.
        for (const char *extra : {"tenant_id:text", "local_id:bigint", "created_at:text", "updated_at:text",
                                  "synced_at:timestamp with time zone"})
            EXPECT_TRUE(cloud.count(extra)) << extra;
        for (const Row &info :
             local.rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(QString::fromStdString(table)))) {
            const std::string name = std::get<QString>(info.value(u"name")).toStdString();
            const std::string type = std::get<QString>(info.value(u"type")).toStdString();
            // The local id is stored as local_id, and the password hash is never stored in the
            // cloud.
            if (name == "id" || name == "password_hash")
                continue;
            // is_active maps to boolean whatever its SQLite type. INTEGER maps to bigint, REAL to
            // double precision, and anything else to text; a REAL column quantity is thus expected
            // as "quantity:double precision".
            const std::string expected = name == "is_active" ? "boolean"
                                         : type == "INTEGER" ? "bigint"
                                         : type == "REAL"    ? "double precision"
                                                             : "text";
            EXPECT_TRUE(cloud.count(name + ':' + expected)) << name << ' ' << expected;
        }
    }
    EXPECT_FALSE(columnsOf(*m_db, "neon_users").count("password_hash:text"));
    // Postgres prints a true boolean as 't'.
    EXPECT_EQ(m_db->exec("SELECT to_regprocedure('neon_verify_tenant_financial_totals(text)') IS NOT NULL")
                  .text(0, 0),
              "t");

    // A second gateway on the same database finds everything in place.
    startGateway();
    const std::string key = keyFor("tenant_a");
    const auto r =
        postJson("/api/v1/sync/batch", batch("tenant_a", "neon_products", {product(1, "Rice")}), key);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
}

TEST_F(GatewayTest, BatchUpsertIsIdempotentAndUpdatesChangedRows)
{
    const std::string key = keyFor("tenant_a");
    const json first =
        batch("tenant_a", "neon_products", {product(1, "Rice"), product(2, "Dal"), product(3, "Oil")});
    // The same three rows sent twice must be counted as three each time and leave three rows, not
    // six.
    for (int round = 0; round < 2; ++round) {
        const auto r = postJson("/api/v1/sync/batch", first, key);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
        EXPECT_EQ(json::parse(r->body)["count"], 3);
    }
    EXPECT_EQ(count("neon_products", "tenant_a"), 3);

    // A changed row and a row sent twice in one batch (the last copy counts).
    const json second =
        batch("tenant_a", "neon_products",
              {product(2, "Toor Dal", 0.1 + 0.2, false), product(3, "Oil"), product(3, "Mustard Oil")});
    const auto r = postJson("/api/v1/sync/batch", second, key);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    // cloudRows orders by local_id, so rows[0], rows[1] and rows[2] are ids 1, 2 and 3.
    const json rows =
        cloudRows("neon_products", "tenant_a", "local_id, name, default_selling_price, is_active");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1]["name"], "Toor Dal");
    EXPECT_EQ(rows[1]["default_selling_price"].get<double>(), 0.1 + 0.2); // the exact double
    EXPECT_EQ(rows[1]["is_active"], false);
    EXPECT_EQ(rows[2]["name"], "Mustard Oil");
    EXPECT_EQ(rows[0]["name"], "Rice");
}

TEST_F(GatewayTest, DeletionsRemoveOnlyTheTenantsRowsInTheSameBatch)
{
    const std::string keyA = keyFor("tenant_a");
    const std::string keyB = keyFor("tenant_b");
    for (const auto &[tenant, key] : {std::pair{"tenant_a", keyA}, std::pair{"tenant_b", keyB}}) {
        const auto r = postJson(
            "/api/v1/sync/batch",
            batch(tenant, "neon_products", {product(1, "Rice"), product(2, "Dal"), product(3, "Oil")}), key);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
    }
    // One request that upserts id 3 and deletes ids 1 and 2 for tenant_a. tenant_b holds the same
    // local ids and must keep them.
    json withDeletions = batch("tenant_a", "neon_products", {product(3, "Sunflower Oil")});
    withDeletions["deletions"] = {1, 2};
    auto r = postJson("/api/v1/sync/batch", withDeletions, keyA);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(json::parse(r->body)["deleted"], 2);
    const json a = cloudRows("neon_products", "tenant_a", "local_id, name");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0]["name"], "Sunflower Oil");
    EXPECT_EQ(count("neon_products", "tenant_b"), 3);

    // Deletions alone; a deletion the cloud never saw changes nothing.
    r = postJson("/api/v1/sync/batch",
                 {{"tenant_id", "tenant_a"}, {"table", "neon_products"}, {"deletions", {3, 99}}}, keyA);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(count("neon_products", "tenant_a"), 0);
    EXPECT_EQ(count("neon_products", "tenant_b"), 3);

    // A failing upsert takes its batch's deletions back with it.
    json failing = batch("tenant_b", "neon_products", {product(4, "Salt")});
    // The text price makes the upsert fail with 400. Deleting id 1 in the same batch must not take
    // effect, so tenant_b still has three rows.
    failing["records"][0]["default_selling_price"] = "not a number";
    failing["deletions"] = {1};
    r = postJson("/api/v1/sync/batch", failing, keyB);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(count("neon_products", "tenant_b"), 3);
}

TEST_F(GatewayTest, KeysReachOnlyTheirOwnTenant)
{
    const std::string keyA = keyFor("tenant_a");
    const std::string keyB = keyFor("tenant_b");
    auto r = postJson("/api/v1/sync/batch",
                      batch("tenant_b", "neon_products", {product(1, "B's rice", 40.0)}), keyB);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    const json before = cloudRows("neon_products", "tenant_b");

    json foreignRecord = batch("tenant_a", "neon_products", {product(1, "Hijack")});
    // The batch header names tenant_a, matching keyA, while the single record claims tenant_b.
    foreignRecord["records"][0]["tenant_id"] = "tenant_b";
    // 401 means no key or an unknown one. 403 means a valid key whose tenant differs from the
    // body's tenant or from a record's tenant.
    const struct
    {
        const char *name;
        std::string path;
        json body;
        std::string key;
        int status;
    } cases[] = {
        {"no key", "/api/v1/sync/batch", batch("tenant_b", "neon_products", {product(1, "X")}), "", 401},
        {"unknown key", "/api/v1/sync/batch", batch("tenant_b", "neon_products", {product(1, "X")}),
         "lbk_guess", 401},
        {"key of a, body of b", "/api/v1/sync/batch", batch("tenant_b", "neon_products", {product(1, "X")}),
         keyA, 403},
        {"record of b in a's batch", "/api/v1/sync/batch", foreignRecord, keyA, 403},
        {"deletions of b",
         "/api/v1/sync/batch",
         {{"tenant_id", "tenant_b"}, {"table", "neon_products"}, {"deletions", {1}}},
         keyA,
         403},
        {"reconcile b", "/api/v1/sync/reconcile", {{"tenant_id", "tenant_b"}}, keyA, 403},
        {"status of b", "/api/v1/sync/status", {{"tenant_id", "tenant_b"}}, keyA, 403},
        {"reconcile without key", "/api/v1/sync/reconcile", {{"tenant_id", "tenant_b"}}, "", 401},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty key sends no key header at all, not an empty one.
        const auto reply = c.key.empty() ? post(c.path, c.body.dump(), {}) : postJson(c.path, c.body, c.key);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status) << reply->body;
        EXPECT_TRUE(json::parse(reply->body).contains("error"));
    }
    // After all the refusals, tenant_b's rows are exactly as before and tenant_a has none.
    EXPECT_EQ(cloudRows("neon_products", "tenant_b"), before);
    EXPECT_EQ(count("neon_products", "tenant_a"), 0);
}

TEST_F(GatewayTest, MalformedBatchesAreRefusedWithoutWritingAnything)
{
    const std::string key = keyFor("tenant_a");
    // Builds a valid one-record batch and then applies a single change to that record.
    const auto withRecord = [](const std::function<void(json &)> &change) {
        json b = batch("tenant_a", "neon_products", {product(1, "Rice")});
        change(b["records"][0]);
        return b.dump();
    };
    const struct
    {
        const char *name;
        std::string body;
    } cases[] = {
        {"not json", "{\"tenant_id\": "},
        {"unknown table", batch("tenant_a", "sqlite_master", {product(1, "x")}).dump()},
        {"local table name", batch("tenant_a", "products", {product(1, "x")}).dump()},
        {"unknown column", withRecord([](json &r) { r["price\"; DROP TABLE neon_products; --"] = 1; })},
        {"cloud-only column", withRecord([](json &r) { r["synced_at"] = "2026-01-01"; })},
        {"nested value", withRecord([](json &r) {
             r["name"] = json::object({{"a", 1}});
         })},
        {"no local id", withRecord([](json &r) { r.erase("local_id"); })},
        {"local id as text", withRecord([](json &r) { r["local_id"] = "1"; })},
        {"text in a real column", withRecord([](json &r) { r["default_selling_price"] = "twelve"; })},
        {"records not a list",
         json({{"tenant_id", "tenant_a"}, {"table", "neon_products"}, {"records", 5}}).dump()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = post("/api/v1/sync/batch", c.body, {{"x-api-key", key}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << r->body;
        EXPECT_TRUE(json::parse(r->body).contains("error"));
    }
    // No case wrote a row.
    EXPECT_EQ(count("neon_products", "tenant_a"), 0);
    EXPECT_EQ(m_db->exec("SELECT to_regclass('neon_products') IS NOT NULL").text(0, 0), "t");
}

TEST_F(GatewayTest, BodiesAboveTheCapAre413)
{
    // A 16 KiB cap. The 200 records below carry 100-character names, 20,000 bytes from the names
    // alone, so the body is over the cap.
    startGateway(16 * 1024);
    const std::string key = keyFor("tenant_a");
    json records = json::array();
    for (int i = 1; i <= 200; ++i)
        records.push_back(product(i, std::string(100, 'x')));
    const auto big = postJson("/api/v1/sync/batch", batch("tenant_a", "neon_products", records), key);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    // The oversized batch is refused with 413 and nothing from it is written.
    EXPECT_EQ(count("neon_products", "tenant_a"), 0);

    const auto small =
        postJson("/api/v1/sync/batch", batch("tenant_a", "neon_products", {product(1, "Rice")}), key);
    ASSERT_TRUE(small);
    // A small batch to the same gateway still succeeds after the refusal.
    EXPECT_EQ(small->status, 200);
}

TEST_F(GatewayTest, ReconcileGivesTheTenantsOwnFigures)
{
    const std::string keyA = keyFor("tenant_a");
    const std::string keyB = keyFor("tenant_b");
    const auto purchase = [](long long id, double total, double paid) {
        // Only the fields the totals need; vendor 1 is named but never sent.
        return json{{"local_id", id},        {"invoice_number", "PUR-" + std::to_string(id)},
                    {"vendor_id", 1},        {"purchase_date", "2026-03-02T09:00:00.000"},
                    {"total_amount", total}, {"paid_amount", paid}};
    };
    const auto sale = [](long long id, double total, double paid) {
        return json{{"local_id", id},
                    {"invoice_number", "INV-" + std::to_string(id)},
                    {"total_amount", total},
                    {"paid_amount", paid}};
    };
    const auto send = [&](const std::string &tenant, const std::string &key, const std::string &table,
                          json rows) {
        const auto r = postJson("/api/v1/sync/batch", batch(tenant, table, std::move(rows)), key);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
    };
    send("tenant_a", keyA, "neon_products", {product(1, "Rice"), product(2, "Dal")});
    send("tenant_a", keyA, "neon_purchases", {purchase(1, 1000.25, 500.0), purchase(2, 0.1, 0.1)});
    send("tenant_a", keyA, "neon_sales", {sale(1, 300.5, 300.5), sale(2, 0.2, 0.0), sale(3, 99.3, 10.0)});
    // tenant_b's million-value sale must not appear in tenant_a's figures.
    send("tenant_b", keyB, "neon_sales", {sale(1, 1e6, 1e6)});

    const auto r = postJson("/api/v1/sync/reconcile", {{"tenant_id", "tenant_a"}}, keyA);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    const json s = json::parse(r->body);
    EXPECT_EQ(s["verified"], true);
    EXPECT_EQ(s["products_count"], 2);
    // Customers and vendors are zero because no such rows were sent, even though a purchase names
    // vendor 1.
    EXPECT_EQ(s["customers_count"], 0);
    EXPECT_EQ(s["vendors_count"], 0);
    EXPECT_EQ(s["purchase_invoices_count"], 2);
    // Purchases 1000.25 + 0.1 = 1000.35 and paid 500 + 0.1 = 500.1. Sales 300.5 + 0.2 + 99.3 =
    // 400.0 and paid 300.5 + 0 + 10 = 310.5. EXPECT_DOUBLE_EQ allows for float rounding.
    EXPECT_DOUBLE_EQ(s["purchase_total_amount"].get<double>(), 1000.35);
    EXPECT_DOUBLE_EQ(s["purchase_paid_amount"].get<double>(), 500.1);
    EXPECT_EQ(s["sale_invoices_count"], 3);
    EXPECT_DOUBLE_EQ(s["sale_total_amount"].get<double>(), 400.0);
    EXPECT_DOUBLE_EQ(s["sale_paid_amount"].get<double>(), 310.5);
}

TEST_F(GatewayTest, StatusCountsComeThroughTheGatewayOnlyOverASafeAddress)
{
    const std::string key = keyFor("tenant_a");
    const auto r = postJson("/api/v1/sync/batch",
                            batch("tenant_a", "neon_products", {product(1, "Rice"), product(2, "Dal")}), key);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    // A loopback address with a trailing slash.
    const std::string local = "http://127.0.0.1:" + std::to_string(m_server->port()) + "/";
    const auto counts = sync_status::cloudCountsByGateway(local, key, "tenant_a");
    EXPECT_EQ(counts.at("neon_products"), 2);
    EXPECT_EQ(counts.at("neon_sales"), 0);
    // The map has all sixteen cloud tables, including empty ones counted as zero.
    EXPECT_EQ(counts.size(), 16u);
    // tenant_a's key asking for tenant_b's counts must throw.
    EXPECT_THROW(sync_status::cloudCountsByGateway(local, key, "tenant_b"), std::runtime_error);
    // The key would cross the network in the clear: refused before any request.
    const std::size_t before = logLines().size();
    EXPECT_THROW(sync_status::cloudCountsByGateway("http://192.0.2.1:" + std::to_string(m_server->port()),
                                                   key, "tenant_a"),
                 std::runtime_error);
    // An unchanged log length shows the gateway received nothing for the non-loopback plain-http
    // address.
    EXPECT_EQ(logLines().size(), before);
}
