/*
 * Checks restoring a tenant from the cloud gateway into a new local store. The fixture seeds a
 * shop, adds rows with awkward values and pushes every synchronised table through the sync batch
 * endpoint, as the client does. The tests then call cloud_restore::restoreTenant, or the sync
 * command in a child process. The restored store is compared table by table with the original,
 * reopened from its own folder, and its derived tables and sync state are checked too. A push must
 * come before each restore, since the gateway holds only what was sent.
 */
#include "gateway_fixture.h"

#include "cloud_record.h"
#include "cloud_restore.h"
#include "cloud_schema.h"
#include "core/app_paths.h"
#include "database/database_helper.h"
#include "database/sqlite/executor.h"
#include "database/sqlite/sqlite_connection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A store with a month of trade and the awkward values: quotes and non-ASCII text, nulls, exact reals,
// an inactive product, a user with a password.
class RestoreTest : public GatewayTest
{
protected:
    void SetUp() override
    {
        GatewayTest::SetUp();
        // When the base fixture has skipped the test, there is no store to seed, so setup stops
        // here.
        if (IsSkipped())
            return;
        generateShop(1, 3, 25, 6, QDate(2026, 3, 31));
        DatabaseHelper &db = DatabaseHelper::instance();
        // One row holds every awkward value: an embedded double quote and non-ASCII text, a real
        // that is not a short decimal, a tiny exponent, a NULL, an inactive flag, and timestamps
        // with microseconds and with a trailing Z. All of these must come back unchanged.
        db.rawQuery(QStringLiteral(
            "INSERT INTO products (sku, name, unit, default_selling_price, minimum_stock_level, "
            "description, is_active, created_at, updated_at) VALUES ('Q-1', 'Ghee \"A1\" घी', "
            "'kg', 0.30000000000000004, 1e-7, NULL, 0, '2026-03-05T10:00:00.123456', "
            "'2026-03-05T10:00:00.123Z')"));
        // Added only so the test can delete it after the first push and send that deletion in a
        // batch.
        db.rawQuery(QStringLiteral(
            "INSERT INTO products (sku, name, unit, default_selling_price, minimum_stock_level, "
            "is_active, created_at, updated_at) VALUES ('GONE-1', 'To be deleted', 'kg', 1, 0, "
            "1, '2026-03-05T10:00:00.000', '2026-03-05T10:00:00.000')"));
        // The push leaves passwords out, so the restore must give back an empty hash instead of
        // this value.
        db.rawQuery(QStringLiteral("UPDATE users SET password_hash = 'pbkdf2$secret-hash' WHERE id = 1"));
        // The tenant's API key, which push sends with every batch.
        m_key = keyFor(m_tenant);
    }

    void TearDown() override
    {
        // Closes the store and clears the support folder override that the first test sets to
        // reopen the original, before the base fixture cleans up.
        DatabaseHelper::resetForTesting();
        app_paths::setSupportDirectoryForTesting({});
        GatewayTest::TearDown();
    }

    // What the sync client sends: every row of every table, 50 to a batch, `id` as local_id, flags as
    // true/false, users without their password.
    void push(const std::map<std::string, std::vector<long long>> &deletions = {})
    {
        SqliteConnection &store = DatabaseHelper::instance().database();
        for (const cloud_schema::Table &table : cloud_schema::tables()) {
            const Rows rows = storeRows(store, table.local, false);
            json records = json::array();
            // Posts the gathered records, plus deletions when there are any, then empties the
            // buffer. Every batch must be accepted with status 200.
            const auto send = [&](json deleted) {
                json body = {{"tenant_id", m_tenant}, {"table", table.cloud}, {"records", records}};
                if (!deleted.empty())
                    body["deletions"] = std::move(deleted);
                const auto r = postJson("/api/v1/sync/batch", body, m_key);
                ASSERT_TRUE(r);
                ASSERT_EQ(r->status, 200) << r->body;
                records = json::array();
            };
            // Batches fill to 50 records and then flush, so 120 rows go out as calls of 50, 50 and
            // a last call of 20.
            for (const Row &row : rows) {
                records.push_back(cloud_record::fromRow(row, m_tenant));
                if (records.size() == 50)
                    send(json::array());
            }
            // The closing call always runs, even with no records left, so every table gets at
            // least one request and deletions ride on its last batch.
            const auto it = deletions.find(table.local);
            send(it == deletions.end() ? json::array() : json(it->second));
        }
    }

    std::string m_tenant = "tenant_owner_shop_in";
    std::string m_key;
};

} // namespace

TEST_F(RestoreTest, RestoreGivesBackEveryRowOfEverySynchronisedTable)
{
    // First push of the seeded store, before any later change.
    push();
    // Later changes: a product deleted, a bill paid, then sent again with the deletion.
    DatabaseHelper &db = DatabaseHelper::instance();
    const Value gone =
        db.rawQuery(QStringLiteral("SELECT id FROM products WHERE sku = 'GONE-1'")).front().value(u"id");
    // The row must actually be removed, not only made inactive, so that its id can be sent as a
    // deletion.
    ASSERT_EQ(db.removeProduct(std::get<std::int64_t>(gone)), DatabaseHelper::ProductRemoval::Deleted);
    // A change to a bill that has already been pushed, which the second push must carry to the
    // cloud.
    db.rawQuery(QStringLiteral("UPDATE sales SET paid_amount = total_amount, balance_amount = 0, "
                               "payment_status = 'Paid' WHERE id = 2"));
    // The second push resends every row and names the deleted product, so the cloud must drop that
    // product and take the paid bill.
    push({{"products", {std::get<std::int64_t>(gone)}}});

    const QString out = QDir(m_dir.path()).filePath(QStringLiteral("restored"));
    std::vector<std::string> progress;
    // Progress lines are collected so they can be counted. The report carries the store path, both
    // audits and the warnings.
    const cloud_restore::Report report = cloud_restore::restoreTenant(
        m_url, m_tenant, out, [&](const std::string &line) { progress.push_back(line); });
    EXPECT_EQ(report.storePath, QDir(out).absoluteFilePath(QStringLiteral("business.db")));
    // On failure both audits are printed, so the local and cloud sides can be compared.
    EXPECT_TRUE(report.verified()) << report.localAudit.dump() << '\n' << report.cloudAudit.dump();
    EXPECT_TRUE(report.warnings.empty());
    EXPECT_EQ(progress.size(), 16u);
    // The restore's working folder must be gone once the restore finishes.
    EXPECT_FALSE(QDir(out).exists(QStringLiteral(".ledgerbay-restore")));

    // The original, opened again at its own place.
    DatabaseHelper::resetForTesting();
    // Pointing the support folder at the shop reopens the original store. The restored copy is
    // opened beside it, read-only.
    app_paths::setSupportDirectoryForTesting(shop());
    SqliteConnection &original = DatabaseHelper::instance().database();
    SqliteConnection restored(report.storePath, SqliteConnection::Mode::ReadOnly);
    for (const cloud_schema::Table &table : cloud_schema::tables()) {
        SCOPED_TRACE(table.local);
        const Rows expected = storeRows(original, table.local);
        const Rows actual = storeRows(restored, table.local);
        // Every table except categories and audit_logs must hold rows in the original, so an
        // empty-against-empty match cannot pass unnoticed.
        EXPECT_FALSE(expected.empty() && table.local != "categories" && table.local != "audit_logs");
        // Rows are compared by position, so both stores must list them in the same order.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(actual[i], expected[i]) << "row " << i;
    }
    Executor r(restored);
    // Pushed users carry no password, so the restored hash is an empty string, not the value set
    // in SetUp.
    EXPECT_EQ(r.rawQuery(QStringLiteral("SELECT password_hash FROM users")).front().value(u"password_hash"),
              Value(QString()));
    // The restored store must be stamped with the current schema version.
    EXPECT_EQ(r.rawQuery(QStringLiteral("PRAGMA user_version")).front().cells().front().second,
              Value(std::int64_t{DatabaseHelper::kSchemaVersion}));
    // Derived tables are made from the restored bills and payments.
    Executor o(original);
    // Each query sorts its rows, so the two stores are compared whatever order the rows were
    // inserted in.
    for (const char *sql :
         {"SELECT kind, month, payment_status, bills FROM bill_month_counts ORDER BY 1, 2, 3",
          "SELECT method, payments FROM payment_method_counts ORDER BY 1",
          "SELECT kind, party_id, bills FROM bill_party_totals ORDER BY 1, 2"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(r.rawQuery(QString::fromLatin1(sql)), o.rawQuery(QString::fromLatin1(sql)));
    }
    // Nothing waits to be sent from the restored store.
    EXPECT_EQ(r.rawQuery(QStringLiteral("SELECT COUNT(*) FROM sync_metadata WHERE sync_status = 'synced'"))
                  .front()
                  .cells()
                  .front()
                  .second,
              Value(std::int64_t{16}));
}

TEST_F(RestoreTest, RefusesAnOccupiedFolderAndAnUnknownTenant)
{
    push();
    // The shop's own folder already holds a store, so restoring into it must throw.
    const QString taken = shop();
    EXPECT_THROW(cloud_restore::restoreTenant(m_url, m_tenant, taken), std::runtime_error);

    const QString out = QDir(m_dir.path()).filePath(QStringLiteral("nobody"));
    // A tenant the cloud has never seen must fail with a message naming it, and must leave no
    // store file behind.
    try {
        cloud_restore::restoreTenant(m_url, "tenant_someone_else", out);
        FAIL() << "restored a tenant without a backup";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("no backup of tenant_someone_else"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(QFile::exists(QDir(out).filePath(QStringLiteral("business.db"))));
}

TEST_F(RestoreTest, TheCommandRestoresAndReportsStatus)
{
    push();
    DatabaseHelper::resetForTesting();
    const QString out = QDir(m_dir.path()).filePath(QStringLiteral("by-command"));
    QProcess restore;
    // The command reads the database address from DATABASE_URL, so the child gets the test
    // cluster's URL.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DATABASE_URL"), QString::fromStdString(m_url));
    restore.setProcessEnvironment(env);
    restore.setWorkingDirectory(m_dir.path());
    restore.start(QStringLiteral(LEDGERBAY_SYNC),
                  {QStringLiteral("restore"), QStringLiteral("--tenant"), QString::fromStdString(m_tenant),
                   QStringLiteral("--out"), out});
    // Allows two minutes for the whole restore to run in a separate process.
    ASSERT_TRUE(restore.waitForFinished(120000));
    const QString output =
        QString::fromUtf8(restore.readAllStandardOutput() + restore.readAllStandardError());
    EXPECT_EQ(restore.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Verified"))) << output.toStdString();
    // The database password inside the URL must not be echoed in any output.
    EXPECT_FALSE(output.contains(PostgresCluster::shared().password()));
    EXPECT_TRUE(QFile::exists(QDir(out).filePath(QStringLiteral("business.db"))));

    QProcess status;
    status.setProcessEnvironment(env);
    status.setWorkingDirectory(m_dir.path());
    status.start(QStringLiteral(LEDGERBAY_SYNC),
                 {QStringLiteral("status"), QStringLiteral("--store"), out, QStringLiteral("--tenant"),
                  QString::fromStdString(m_tenant)});
    ASSERT_TRUE(status.waitForFinished(60000));
    const QString text = QString::fromUtf8(status.readAllStandardOutput() + status.readAllStandardError());
    EXPECT_EQ(status.exitCode(), 0) << text.toStdString();
    // The status report must show the cloud row count for neon_sales, read here straight from the
    // database.
    const long long sales = count("neon_sales", m_tenant);
    EXPECT_TRUE(text.contains(QStringLiteral("neon_sales: %1").arg(sales))) << text.toStdString();
    // Matched with its spacing exactly as the command prints it.
    EXPECT_TRUE(text.contains(QStringLiteral("restore  completed"))) << text.toStdString();
}
