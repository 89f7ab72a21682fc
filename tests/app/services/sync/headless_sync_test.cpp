#include "services/sync/headless_sync.h"
#include "services/sync/neon_sync_service.h"
#include "support/fake_http_server.h"
#include "support/ledger_fixture.h"
#include "support/sync_gateway.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class HeadlessSyncTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        NeonSyncService::resetForTesting();
        ASSERT_TRUE(server.listen());
        config = acceptingGateway(server);
    }
    void TearDown() override
    {
        NeonSyncService::resetForTesting();
        LedgerTest::TearDown();
    }

    FakeHttpServer server;
    NeonSyncConfig config;
};

} // namespace

TEST_F(HeadlessSyncTest, RunsOneSyncOfTheStoreInAFolderAndPrintsItsProgress)
{
    addProduct(QStringLiteral("Rice"));
    db().close();
    QString text;
    QTextStream out(&text);
    EXPECT_EQ(headless_sync::runBackup(supportDir(), config, false, out), 0);
    EXPECT_TRUE(text.contains(QStringLiteral("Uploaded products (1/1 records)..."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Records synced: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"verified\":true")));

    text.clear();
    config.apiUrl = QStringLiteral("http://backup.example.com");
    EXPECT_EQ(headless_sync::runBackup(supportDir(), config, false, out), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Error: "))) << text.toStdString();

    text.clear();
    EXPECT_EQ(
        headless_sync::runBackup(QDir(parentDir()).filePath(QStringLiteral("nowhere")), config, false, out),
        1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("No store"))) << text.toStdString();
}
