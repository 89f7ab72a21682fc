/*
 * Drives the whole backup and restore path against a gateway on a test Postgres database. A
 * generated two-month shop gets a full backup, is edited, and gets two incremental backups. It is
 * then restored from the cloud into a new folder and compared row by row with the local store. The
 * fixture reuses GatewayTest for the database, the gateway thread and an API key. Each run gets a
 * config that selects either the gateway's batch API (an API key) or the SQL-over-HTTP path (a
 * connection string). NeonSyncService and DatabaseHelper keep process-wide state, so they are
 * reset before every backup and again at teardown; the last test stops the gateway part-way
 * through a run and checks that a later run resumes.
 */
#include "gateway_fixture.h"

#include "cloud_restore.h"
#include "cloud_schema.h"
#include "core/app_paths.h"
#include "database/database_helper.h"
#include "database/sqlite/executor.h"
#include "database/sqlite/sqlite_connection.h"
#include "services/sync/headless_sync.h"
#include "services/sync/neon_sync_service.h"

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>

namespace {

// A generated store of two months backed up by the application's own sync run, changed the ways a shop
// changes its books, backed up again, and restored from the cloud into a new folder.
class EndToEndTest : public GatewayTest
{
protected:
    void SetUp() override
    {
        GatewayTest::SetUp();
        // When the base set-up skipped the test, no shop or key is prepared, and the test body is
        // not expected to run.
        if (IsSkipped())
            return;
        // The arguments are two months, seed 11, 30 products and five sales a day, so the
        // generated rows come from fixed inputs. Later steps rely on them, for example a sale item
        // with id 3 and at least one sale with an open balance.
        generateShop(2, 11, 30, 5, QDate(2026, 2, 28));
        // The service is cleared before the key is made, so nothing left by an earlier test in the
        // same process carries into this one.
        NeonSyncService::resetForTesting();
        m_key = keyFor(m_tenant.toStdString());
    }

    void TearDown() override
    {
        // Resets run in reverse of set-up: the service, then the store helper, then the support
        // directory. Only after that does the base teardown stop the gateway.
        NeonSyncService::resetForTesting();
        DatabaseHelper::resetForTesting();
        app_paths::setSupportDirectoryForTesting({});
        GatewayTest::TearDown();
    }

    // Carries the API key and the gateway's root address, while sqlMode carries a connection
    // string and the /sql path. Which transport the sync uses follows from these fields.
    NeonSyncConfig gatewayMode() const
    {
        NeonSyncConfig config;
        config.apiUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_server->port());
        config.apiKey = QString::fromStdString(m_key);
        config.requestTimeout = std::chrono::seconds(20);
        return config;
    }

    NeonSyncConfig sqlMode() const
    {
        NeonSyncConfig config;
        config.apiUrl = QStringLiteral("http://127.0.0.1:%1/sql").arg(m_server->port());
        config.connectionString = QString::fromStdString(m_url);
        config.requestTimeout = std::chrono::seconds(20);
        return config;
    }

    // Returns runBackup's exit code, which the tests read as 0 for success and 1 for a failed run.
    // The printed report is copied out only when the caller asks for it.
    int backup(const NeonSyncConfig &config, bool historical, QString *text = nullptr)
    {
        // Each backup starts from a freshly reset service, as a separate headless run would.
        NeonSyncService::resetForTesting();
        QString printed;
        QTextStream out(&printed);
        const int code = headless_sync::runBackup(shop(), config, historical, out);
        if (text)
            *text = printed;
        return code;
    }

    // A payment on an open bill, a corrected sale line, a product deleted, and new bills.
    void changeTheBooks()
    {
        DatabaseHelper &db = DatabaseHelper::instance();
        // Pays off the first sale that still owes money, dated within the generated period.
        db.rawQuery(QStringLiteral(
            "INSERT INTO payments (reference_type, reference_id, payment_type, amount, payment_method, "
            "payment_date, reference_number, notes, created_by, created_at) SELECT 'Sale', id, 'Received', "
            "balance_amount, 'Cash', '2026-02-28T12:00:00', NULL, NULL, 1, '2026-02-28T12:00:00' FROM sales "
            "WHERE balance_amount > 0 ORDER BY id LIMIT 1"));
        // Marks that same sale as paid. This must come after the payment insert: once its balance
        // is zero, the insert's subquery would pick the next owing sale instead.
        db.rawQuery(QStringLiteral("UPDATE sales SET paid_amount = total_amount, balance_amount = 0, "
                                   "payment_status = 'Paid' WHERE id = (SELECT MIN(id) FROM sales WHERE "
                                   "balance_amount > 0)"));
        // Adds one unit to sale item 3 and raises its total by one selling rate, so quantity 2 at
        // rate 50 with total 100 becomes 3 and 150.
        db.rawQuery(QStringLiteral("UPDATE sale_items SET quantity = quantity + 1, total_amount = "
                                   "total_amount + selling_rate WHERE id = 3"));
        // The product is created here, before the second backup, so the third backup has a product
        // the cloud already holds to delete.
        db.rawQuery(QStringLiteral(
            "INSERT INTO products (sku, name, unit, default_selling_price, minimum_stock_level, is_active, "
            "created_at, updated_at) VALUES ('GONE-1', 'Short-lived', 'kg', 1, 0, 1, "
            "'2026-02-01T10:00:00', '2026-02-01T10:00:00')"));
        m_gone = std::get<std::int64_t>(
            db.rawQuery(QStringLiteral("SELECT id FROM products WHERE sku = 'GONE-1'")).front().value(u"id"));
    }

    void deleteAndAddBills()
    {
        DatabaseHelper &db = DatabaseHelper::instance();
        // The product has no sales, so removal must be a real delete. The next backup then has to
        // send it to the cloud as a deletion.
        ASSERT_EQ(db.removeProduct(m_gone), DatabaseHelper::ProductRemoval::Deleted);
        // Copies the three newest sales as unpaid bills named 'NEW-' plus the source id, each with
        // a balance equal to its total.
        db.rawQuery(QStringLiteral(
            "INSERT INTO sales (invoice_number, customer_id, sale_date, subtotal, discount, tax, "
            "total_amount, "
            "paid_amount, balance_amount, payment_status, payment_method, notes, created_by, created_at, "
            "updated_at) SELECT 'NEW-' || id, customer_id, '2026-02-28', subtotal, discount, tax, "
            "total_amount, "
            "0, total_amount, 'Pending', payment_method, 'after the backup', created_by, created_at, "
            "updated_at FROM sales ORDER BY id DESC LIMIT 3"));
    }

    // Every row of every synchronised table of the restored store equals the store's.
    void expectRestoredEqual(const std::string &label)
    {
        SCOPED_TRACE(label);
        // Each label restores into its own folder under the temporary directory, so the two story
        // tests never share a restored store.
        const QString out = QDir(m_dir.path()).filePath(QString::fromStdString("restored-" + label));
        const cloud_restore::Report report = cloud_restore::restoreTenant(m_url, m_tenant.toStdString(), out);
        // On failure, both audits are printed so the differing figures can be seen.
        EXPECT_TRUE(report.verified()) << report.localAudit.dump() << '\n' << report.cloudAudit.dump();
        SqliteConnection &original = DatabaseHelper::instance().database();
        // The restored store is opened read-only here, so the comparison cannot change it.
        SqliteConnection restored(report.storePath, SqliteConnection::Mode::ReadOnly);
        for (const cloud_schema::Table &table : cloud_schema::tables()) {
            SCOPED_TRACE(table.local);
            // storeRows leaves password hashes out of the users table, because the cloud never
            // holds them.
            const Rows expected = storeRows(original, table.local);
            const Rows actual = storeRows(restored, table.local);
            ASSERT_EQ(actual.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(actual[i], expected[i]) << "row " << i;
        }
        // The restored rows are the cloud's: a later change to one waits for the next run.
        SqliteConnection reopened(report.storePath, SqliteConnection::Mode::ReadWrite);
        Executor e(reopened);
        e.rawQuery(QStringLiteral("UPDATE products SET name = name || ' (renamed)' WHERE id = "
                                  "(SELECT MIN(id) FROM products)"));
        // Exactly one change row proves two things: the restore left no pending changes of its
        // own, and the new rename is still tracked.
        EXPECT_EQ(e.rawQuery(QStringLiteral("SELECT table_name, change FROM sync_changes")).size(), 1u);
    }

    void runTheStory(const NeonSyncConfig &config, const std::string &label)
    {
        QString text;
        // The first run is historical, which is the full backup; the two runs after it are
        // incremental.
        ASSERT_EQ(backup(config, true, &text), 0) << text.toStdString();
        changeTheBooks();
        ASSERT_EQ(backup(config, false, &text), 0) << text.toStdString();
        deleteAndAddBills();
        ASSERT_EQ(backup(config, false, &text), 0) << text.toStdString();
        // Only the last incremental run's report is checked for the cloud verification result.
        EXPECT_TRUE(text.contains(QStringLiteral("\"verified\":true"))) << text.toStdString();
        expectRestoredEqual(label);
        // Nothing is left to send.
        ASSERT_EQ(backup(config, false, &text), 0);
        // The same report text must show a sync of zero records, because the previous run sent
        // everything.
        EXPECT_TRUE(text.contains(QStringLiteral("Records synced: 0"))) << text.toStdString();
    }

    QString m_tenant = QStringLiteral("tenant_admin");
    std::string m_key;
    std::int64_t m_gone = 0;
};

} // namespace

TEST_F(EndToEndTest, ThroughTheGatewayTheRestoredStoreEqualsTheStore)
{
    // Tells the service to use the gateway's batch API with an API key.
    runTheStory(gatewayMode(), "gateway");
}

TEST_F(EndToEndTest, ThroughSqlOverHttpTheRestoredStoreEqualsTheStore)
{
    // Tells the service to use the /sql address with the database connection string.
    runTheStory(sqlMode(), "sql");
}

TEST_F(EndToEndTest, ARunCutShortByAStoppedGatewayResumesAndEndsEqual)
{
    // The gateway stops after a few batches of the first run; the run fails and says it can resume.
    std::atomic<bool> done{false};
    // Polls the shared gateway log and stops the server once eight batch requests have been
    // logged.
    std::thread killer([&] {
        while (!done) {
            // Recounts the whole log on every pass, since logLines returns a fresh copy each time.
            std::size_t batches = 0;
            for (const std::string &line : logLines())
                batches += line.find("/api/v1/sync/batch") != std::string::npos ? 1 : 0;
            if (batches >= 8) {
                m_server->stop();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const NeonSyncConfig config = gatewayMode();
    QString text;
    const int first = backup(config, true, &text);
    // Stops the watcher when the run ended before eight batches were seen, so join does not wait
    // forever.
    done = true;
    killer.join();
    // The interrupted first run must fail with exit code 1 and report that it can resume.
    ASSERT_EQ(first, 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Resume available."))) << text.toStdString();

    // The same port may be gone: a new gateway on the same database, the run resumes from where it stopped.
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
    // The new gateway may get a different free port; gatewayMode is called again below so the run
    // uses that port.
    startGateway();
    // A non-historical run continues from the stored progress instead of starting the full backup
    // again.
    ASSERT_EQ(backup(gatewayMode(), false, &text), 0) << text.toStdString();
    expectRestoredEqual("resumed");
}
