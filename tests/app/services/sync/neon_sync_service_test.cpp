#include "database/sync_bookkeeping.h"
#include "database/sync_journal.h"
#include "models/model_parsing.h"
#include "services/sync/neon_sync_service.h"
#include "support/fake_http_server.h"
#include "support/ledger_fixture.h"
#include "support/run_task.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using Json = NeonSyncService::Json;

namespace {

// A gateway that keeps what it is sent, per cloud table and local id, and can be told to fail a request.
class FakeGateway
{
public:
    FakeGateway()
    {
        server.listen();
        server.on(QStringLiteral("/api/v1/sync/batch"), [this](const FakeHttpServer::Request &request) {
            const Json body = Json::parse(request.body.toStdString());
            const std::string table = body["table"];
            ++requests;
            if (failWhen && failWhen(table, requests))
                return FakeHttpServer::Response::text("gateway down", 502);
            if (onBatch)
                onBatch(table);
            batchSizes[table].push_back(int(body["records"].size()));
            for (const Json &record : body["records"])
                tables[table][record["local_id"].get<std::int64_t>()] = record;
            for (const Json &id : body.value("deletions", Json::array()))
                tables[table].erase(id.get<std::int64_t>());
            return FakeHttpServer::Response::json("{}");
        });
        server.on(QStringLiteral("/api/v1/sync/reconcile"), [this](const FakeHttpServer::Request &) {
            ++reconciles;
            return FakeHttpServer::Response::json(R"({"verified":true})");
        });
    }

    NeonSyncConfig config() const
    {
        NeonSyncConfig config;
        config.apiUrl = server.url(QStringLiteral("/")).toString();
        config.apiKey = QStringLiteral("test-key");
        return config;
    }

    FakeHttpServer server;
    std::map<std::string, std::map<std::int64_t, Json>> tables;
    std::map<std::string, std::vector<int>> batchSizes;
    std::function<bool(const std::string &table, int request)> failWhen;
    std::function<void(const std::string &table)> onBatch;
    int requests = 0;
    int reconciles = 0;
};

class NeonSyncServiceTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        NeonSyncService::resetForTesting();
        service().setConfig(gateway.config());
    }
    void TearDown() override
    {
        NeonSyncService::resetForTesting();
        LedgerTest::TearDown();
    }

    static NeonSyncService &service() { return NeonSyncService::instance(); }
    SyncProgress run(bool historical) { return runTask(service().startCloudSynchronization(historical)); }

    Row lastLog()
    {
        return db().rawQuery(QStringLiteral("SELECT * FROM sync_log ORDER BY rowid DESC LIMIT 1")).front();
    }

    // Every synchronised table of the store, as the cloud should hold it.
    void expectCloudEqualsStore()
    {
        for (const auto &[local, cloud] : NeonSyncService::tableMap()) {
            std::map<std::int64_t, Json> expected;
            for (const Row &row : db().rawQuery(QStringLiteral("SELECT * FROM %1").arg(local))) {
                Json record = Json::object();
                for (const auto &[column, value] : row) {
                    if (column == QLatin1String("id") || column == QLatin1String("password_hash"))
                        continue;
                    if (column == QLatin1String("is_active"))
                        record["is_active"] = asInt(value) == 1;
                    else if (isNull(value))
                        record[column.toStdString()] = nullptr;
                    else if (const auto *i = std::get_if<std::int64_t>(&value))
                        record[column.toStdString()] = *i;
                    else if (const auto *d = std::get_if<double>(&value))
                        record[column.toStdString()] = *d;
                    else
                        record[column.toStdString()] = std::get<QString>(value).toStdString();
                }
                record["tenant_id"] = "tenant_admin";
                record["local_id"] = asInt(row.value(u"id"));
                expected[asInt(row.value(u"id"))] = record;
            }
            EXPECT_EQ(gateway.tables[cloud.toStdString()], expected) << cloud.toStdString();
        }
    }

    void addCategories(int count)
    {
        for (int i = 0; i < count; ++i)
            db().insert(QStringLiteral("categories"),
                        {{QStringLiteral("name"), QStringLiteral("C%1").arg(i)},
                         {QStringLiteral("created_at"), QStringLiteral("2026-01-01")},
                         {QStringLiteral("updated_at"), QStringLiteral("2026-01-01")}});
    }

    FakeGateway gateway;
};

} // namespace

TEST_F(NeonSyncServiceTest, BackfillSendsPagesOfFiftyRecordsTheMarkAndReconciles)
{
    addCategories(120);
    const SyncProgress done = run(true);
    ASSERT_EQ(done.stage, SyncStage::completed) << done.error.value_or(done.message).toStdString();
    EXPECT_EQ(done.message,
              QStringLiteral("Cloud Synchronization & Historical Backfill Completed Successfully!"));
    EXPECT_EQ(done.tablesCompleted, 16);
    EXPECT_EQ(gateway.batchSizes["neon_categories"], (std::vector<int>{50, 50, 20}));
    const auto meta = SyncBookkeeping(db()).getSyncMetadata(QStringLiteral("categories"));
    ASSERT_TRUE(meta);
    EXPECT_EQ(asInt(meta->value(u"last_synced_id")),
              scalar(QStringLiteral("SELECT MAX(id) FROM categories")));
    EXPECT_EQ(asInt(meta->value(u"records_synced")), 120);
    EXPECT_EQ(gateway.reconciles, 1);
    EXPECT_EQ((*done.report)["cloud_response"], (Json{{"verified", true}}));
    EXPECT_EQ((*done.report)["tenant_id"], "tenant_admin");
    EXPECT_EQ(asString(lastLog().value(u"status")), QStringLiteral("completed"));
    EXPECT_EQ(asInt(lastLog().value(u"synced_records")), done.recordsSynced);
    // The seeded administrator reaches the cloud without its password hash.
    ASSERT_FALSE(gateway.tables["neon_users"].empty());
    EXPECT_FALSE(gateway.tables["neon_users"].begin()->second.contains("password_hash"));
    expectCloudEqualsStore();

    // Nothing changed: an incremental run sends nothing and still reconciles.
    const int before = gateway.requests;
    const SyncProgress again = run(false);
    EXPECT_EQ(again.stage, SyncStage::completed);
    EXPECT_EQ(again.recordsSynced, 0);
    EXPECT_EQ(gateway.requests, before);
    EXPECT_EQ(gateway.reconciles, 2);
    EXPECT_EQ(runTask(service().discoverLocalRecords())["total_unsynced"], 0);
}

TEST_F(NeonSyncServiceTest, ChangesAndDeletionsAfterARunReachTheCloud)
{
    const std::int64_t vendor = addVendor();
    const std::int64_t customer = addCustomer();
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    const std::int64_t spare = addProduct(QStringLiteral("Spare"));
    buy(vendor, rice, 100, 40);
    db().saveSaleTransaction(
        sale(customer, QStringLiteral("INV-1"), QStringLiteral("2026-01-02"), {saleLine(rice, 10, 60)}),
        {saleLine(rice, 10, 60)});
    ASSERT_EQ(run(true).stage, SyncStage::completed);
    expectCloudEqualsStore();

    // A payment changes the bill's paid amount and status; a line correction moves batches; a product goes.
    const std::int64_t saleId = std::int64_t(scalar(QStringLiteral("SELECT id FROM sales")));
    PaymentModel payment;
    payment.referenceType = QStringLiteral("Sale");
    payment.referenceId = saleId;
    payment.amount = 200;
    payment.paymentType = QStringLiteral("Received");
    payment.paymentMethod = QStringLiteral("Cash");
    payment.paymentDate = day(QStringLiteral("2026-01-03"));
    payment.createdBy = 1;
    db().addPaymentTransaction(payment, 600);
    db().updateSaleItemTransaction(std::int64_t(scalar(QStringLiteral("SELECT id FROM sale_items"))), 0, 0,
                                   0);
    ASSERT_EQ(db().removeProduct(spare), DatabaseHelper::ProductRemoval::Deleted);
    const Json found = runTask(service().discoverLocalRecords());
    EXPECT_GT(found["total_unsynced"].get<std::int64_t>(), 0);

    const SyncProgress done = run(false);
    ASSERT_EQ(done.stage, SyncStage::completed) << done.error.value_or(QString()).toStdString();
    EXPECT_GT(done.recordsSynced, 0);
    expectCloudEqualsStore();
    EXPECT_EQ(gateway.tables["neon_products"].count(spare), 0u);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sync_changes")), 0);
    EXPECT_EQ(runTask(service().discoverLocalRecords())["total_unsynced"], 0);
}

TEST_F(NeonSyncServiceTest, AFailedBatchIsLoggedAndTheNextIncrementalRunResumesAfterIt)
{
    addCategories(120);
    int categoryBatches = 0;
    gateway.failWhen = [&](const std::string &table, int) {
        return table == "neon_categories" && ++categoryBatches == 3;
    };
    const SyncProgress failed = run(false); // the first run of a store with history is the backfill
    ASSERT_EQ(failed.stage, SyncStage::failed);
    EXPECT_EQ(failed.message, QStringLiteral("Sync interrupted at categories. Resume available."));
    EXPECT_TRUE(failed.error->contains(QStringLiteral("HTTP 502")));
    EXPECT_EQ(failed.progress, 0.0);
    const Row log = lastLog();
    EXPECT_EQ(asString(log.value(u"status")), QStringLiteral("interrupted"));
    EXPECT_EQ(asInt(log.value(u"failed_records")), 20);
    EXPECT_EQ(asInt(log.value(u"synced_records")), failed.recordsSynced);
    const std::int64_t firstId = std::int64_t(scalar(QStringLiteral("SELECT MIN(id) FROM categories")));
    EXPECT_EQ(
        asInt(SyncBookkeeping(db()).getSyncMetadata(QStringLiteral("categories"))->value(u"last_synced_id")),
        firstId + 99);

    gateway.failWhen = {};
    gateway.batchSizes.clear();
    const SyncProgress resumed = run(false);
    ASSERT_EQ(resumed.stage, SyncStage::completed);
    // The rest of categories, then the tables the failed run never reached (the seeded buyer).
    EXPECT_EQ(resumed.recordsSynced, 20 + scalar(QStringLiteral("SELECT COUNT(*) FROM customers")));
    EXPECT_EQ(gateway.batchSizes["neon_categories"], (std::vector<int>{20}));
    EXPECT_EQ(gateway.batchSizes.count("neon_roles"), 0u);
    expectCloudEqualsStore();
}

TEST_F(NeonSyncServiceTest, ARowChangedWhileItsBatchIsOnTheWayIsSentAgain)
{
    addCategories(3);
    const std::int64_t first = std::int64_t(scalar(QStringLiteral("SELECT MIN(id) FROM categories")));
    bool changed = false;
    gateway.onBatch = [&](const std::string &table) {
        if (table != "neon_categories" || changed)
            return;
        changed = true;
        db().rawQuery(QStringLiteral("UPDATE categories SET name = 'Renamed' WHERE id = ?"), {first});
    };
    ASSERT_EQ(run(false).stage, SyncStage::completed);
    EXPECT_EQ(gateway.tables["neon_categories"][first]["name"], "C0"); // sent before the change
    const SyncProgress next = run(false);
    EXPECT_EQ(next.recordsSynced, 1);
    expectCloudEqualsStore();
}

TEST_F(NeonSyncServiceTest, AStoreErrorEndsTheRunAsFailedAndInterrupted)
{
    addCategories(2);
    db().rawQuery(QStringLiteral("ALTER TABLE audit_logs RENAME TO audit_logs_gone"));
    const SyncProgress failed = run(true);
    EXPECT_EQ(failed.stage, SyncStage::failed);
    EXPECT_TRUE(failed.error->contains(QStringLiteral("audit_logs"))) << failed.error->toStdString();
    EXPECT_FALSE(service().progress().isRunning());
    EXPECT_EQ(asString(lastLog().value(u"status")), QStringLiteral("interrupted"));
    // Discovery still lists every table, the missing one with its error.
    const Json found = runTask(service().discoverLocalRecords());
    EXPECT_EQ(found["tables"].size(), 16u);
    EXPECT_TRUE(found["tables"]["audit_logs"].contains("error"));
}

TEST_F(NeonSyncServiceTest, ASecondStartDuringARunReturnsTheCurrentSnapshot)
{
    addCategories(2);
    std::optional<SyncProgress> during;
    gateway.onBatch = [&](const std::string &) {
        if (!during)
            during = runTask(service().startCloudSynchronization(true));
    };
    const int logsBefore = int(scalar(QStringLiteral("SELECT COUNT(*) FROM sync_log")));
    EXPECT_EQ(run(true).stage, SyncStage::completed);
    ASSERT_TRUE(during);
    EXPECT_EQ(during->stage, SyncStage::uploadingHistoricalData);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sync_log")), logsBefore + 1);
}

TEST_F(NeonSyncServiceTest, AnUnsafeAddressFailsBeforeAnyRequestAndBackupsKeepTheNewestThree)
{
    NeonSyncConfig unsafe = gateway.config();
    unsafe.apiUrl = QStringLiteral("http://sync.example.com");
    service().setConfig(unsafe);
    const SyncProgress refused = run(true);
    EXPECT_EQ(refused.stage, SyncStage::failed);
    EXPECT_TRUE(refused.error->contains(QStringLiteral("https")));
    EXPECT_EQ(gateway.requests, 0);

    service().setConfig(gateway.config());
    const QDir backups(QDir(supportDir()).filePath(QStringLiteral("backups")));
    QDir().mkpath(backups.path());
    for (const char *old : {"backup_2020-01-01T00-00-00.000_pre_neon_sync.db",
                            "backup_2020-01-02T00-00-00.000_pre_neon_sync.db",
                            "backup_2020-01-03T00-00-00.000_pre_neon_sync.db",
                            "backup_2020-01-01T00-00-00.000_pre_update_v2.db"}) {
        QFile file(backups.filePath(QLatin1String(old)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const SyncProgress done = run(true);
    ASSERT_TRUE(done.backupPath);
    EXPECT_TRUE(QFileInfo::exists(*done.backupPath));
    const QStringList kept =
        backups.entryList({QStringLiteral("*_pre_neon_sync.db")}, QDir::Files, QDir::Name);
    EXPECT_EQ(kept.size(), 3);
    EXPECT_FALSE(kept.contains(QStringLiteral("backup_2020-01-01T00-00-00.000_pre_neon_sync.db")));
    EXPECT_TRUE(backups.exists(QStringLiteral("backup_2020-01-01T00-00-00.000_pre_update_v2.db")));
}
