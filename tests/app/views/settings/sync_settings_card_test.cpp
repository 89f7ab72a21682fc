/*
 * Tests the sync settings card against a local FakeHttpServer that SetUp installs as the
 * NeonSyncService gateway. Each test seeds the ledger through the LedgerTest helpers, opens the
 * card, clicks its buttons and polls both the service singleton's progress stage and the card's
 * children, which it finds by object name. Routes on "/api/v1/sync/batch" are re-registered
 * partway through a test to script failing, slow or succeeding batches. SetUp must reset the
 * singleton and set its config before any card exists. TearDown destroys the card before it resets
 * the service.
 */
#include "components/labeled_field.h"
#include "components/message_box.h"
#include "components/toast.h"
#include "services/sync/neon_sync_service.h"
#include "support/app_look.h"
#include "support/fake_http_server.h"
#include "support/ledger_fixture.h"
#include "support/sync_gateway.h"
#include "support/test_engine.h"
#include "views/settings/sync_settings_card.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Json = nlohmann::ordered_json;

namespace {

class SyncSettingsCardTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Reset before the server starts so no stage or config from an earlier test reaches this
        // one.
        NeonSyncService::resetForTesting();
        ASSERT_TRUE(server.listen());
        // Set before open() is ever called, so every sync the card starts in these tests goes to
        // this server.
        NeonSyncService::instance().setConfig(acceptingGateway(server));
    }
    void TearDown() override
    {
        // The card is released first, while the service and the ledger it reads still exist.
        card.reset();
        NeonSyncService::resetForTesting();
        LedgerTest::TearDown();
    }
    void open()
    {
        card = std::make_unique<SyncSettingsCard>();
        // The card is shown because isVisible() stays false for a widget whose window was never
        // shown, and several checks depend on it.
        card->resize(1000, 900);
        card->show();
    }
    template<typename T> T *child(const QString &name) const { return card->findChild<T *>(name); }
    QPushButton *button(const QString &name) const { return child<QPushButton>(name); }
    // findChild returns null for an unknown name, and this dereferences the result directly, so
    // every name passed here must exist on the card.
    QString label(const QString &name) const { return child<QLabel>(name)->text(); }
    QStringList toasts() const
    {
        QStringList texts;
        // Toasts are looked up from the card's top-level window, not the card itself, and every
        // one still alive is collected, including ones from earlier steps.
        for (const Toast *toast : card->window()->findChildren<Toast *>())
            texts << toast->text();
        return texts;
    }
    void waitForAction(const std::function<void()> &action)
    {
        // The spy is made before action() runs, so a signal emitted synchronously inside it is
        // counted and the wait is skipped. Otherwise it waits up to 5 s, and a timeout fails the
        // test but only returns from this helper.
        QSignalSpy done(card.get(), &SyncSettingsCard::actionFinished);
        action();
        ASSERT_TRUE(done.count() > 0 || done.wait(5000));
    }

    AppLook look;
    TestEngine host;
    FakeHttpServer server;
    std::unique_ptr<SyncSettingsCard> card;
};

} // namespace

TEST_F(SyncSettingsCardTest, DiscoveryChipsAndTheRunsResultBoxes)
{
    // The purchase of 100 × 125 and the sale line of 10 × 1250 both come to 12500, which is the
    // figure the Sales and Purchases chips show.
    const std::int64_t customer = addCustomer();
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    buy(addVendor(), rice, 100, 125);
    db().saveSaleTransaction(
        sale(customer, QStringLiteral("INV-1"), QStringLiteral("2026-01-02"), {saleLine(rice, 10, 1250)}),
        {saleLine(rice, 10, 1250)});
    open();
    // Discovery finishes after the card opens, so the chips are read only once the panel has
    // become visible.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return child<QWidget>(QStringLiteral("discoveryPanel"))->isVisible(); }));
    EXPECT_EQ(label(QStringLiteral("discoveryChip0")), QStringLiteral("Sales: 1 (₹12500.0)"));
    EXPECT_EQ(label(QStringLiteral("discoveryChip1")), QStringLiteral("Purchases: 1 (₹12500.0)"));
    EXPECT_EQ(label(QStringLiteral("discoveryChip4")), QStringLiteral("Customers: 2"));
    // Only the suffix is pinned because the pending count depends on everything the seeding wrote.
    EXPECT_TRUE(
        label(QStringLiteral("syncStatusChip")).endsWith(QStringLiteral(" records pending cloud sync")));
    EXPECT_EQ(button(QStringLiteral("startHistoricalSync"))->text(),
              QStringLiteral("Start Historical Cloud Sync"));

    // A failed run: the error box and "Retry Cloud Sync".
    server.on(QStringLiteral("/api/v1/sync/batch"), FakeHttpServer::Response::text("down", 503));
    // The batch route answers 503, so the incremental run fails. The error banner must then quote
    // the status, and the main button must turn into a retry.
    QTest::mouseClick(button(QStringLiteral("incrementalSync")), Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([] { return NeonSyncService::instance().progress().stage == SyncStage::failed; }));
    EXPECT_TRUE(
        child<ErrorBanner>(QStringLiteral("syncError"))->message().contains(QStringLiteral("HTTP 503")));
    EXPECT_EQ(button(QStringLiteral("startHistoricalSync"))->text(), QStringLiteral("Retry Cloud Sync"));

    // A completed one: the counts, and every record synchronised.
    server.on(QStringLiteral("/api/v1/sync/batch"), FakeHttpServer::Response::json("{}"));
    // The same button, now labelled Retry, starts a new run that succeeds because the route
    // returns an empty JSON object.
    QTest::mouseClick(button(QStringLiteral("startHistoricalSync")), Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([] { return NeonSyncService::instance().progress().stage == SyncStage::completed; }));
    // recordsSynced is read after completion, so the success text is checked against whatever
    // count the service reports. Only the table count of 16 is fixed.
    const SyncProgress &done = NeonSyncService::instance().progress();
    EXPECT_EQ(
        label(QStringLiteral("syncSuccess")),
        QStringLiteral("Cloud Synchronization & Historical Backfill Completed Successfully! (%1 records "
                       "backfilled across 16 tables)")
            .arg(done.recordsSynced));
    EXPECT_FALSE(child<ErrorBanner>(QStringLiteral("syncError"))->isVisible());
    EXPECT_EQ(button(QStringLiteral("startHistoricalSync"))->text(),
              QStringLiteral("Start Historical Cloud Sync"));
    // The status chip can update after the stage reaches completed, so it is polled rather than
    // read once.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return label(QStringLiteral("syncStatusChip")) ==
               QStringLiteral("All local records synchronized with Neon PostgreSQL");
    }));
}

TEST_F(SyncSettingsCardTest, WhileARunIsUnderWayOnlyItsProgressShows)
{
    // Each batch is delayed by 300 ms so the run stays in progress long enough to observe the
    // running panel.
    FakeHttpServer::Response slow = FakeHttpServer::Response::json("{}");
    slow.delayMs = 300;
    server.on(QStringLiteral("/api/v1/sync/batch"), slow);
    addCustomer();
    open();
    QTest::mouseClick(button(QStringLiteral("startHistoricalSync")), Qt::LeftButton);
    // During the run both start buttons are hidden and a progress message is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return child<QWidget>(QStringLiteral("syncRunning"))->isVisible(); }));
    EXPECT_FALSE(button(QStringLiteral("startHistoricalSync"))->isVisible());
    EXPECT_FALSE(button(QStringLiteral("incrementalSync"))->isVisible());
    EXPECT_FALSE(label(QStringLiteral("syncMessage")).isEmpty());
    // The timeout is long because every batch carries the delay. Once the run completes, the
    // running panel has to disappear.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return NeonSyncService::instance().progress().stage == SyncStage::completed; }, 20000));
    EXPECT_FALSE(child<QWidget>(QStringLiteral("syncRunning"))->isVisible());
}

TEST_F(SyncSettingsCardTest, ExportAndImportFlows)
{
    addProduct(QStringLiteral("Rice"));
    open();
    // A cancelled folder picker does nothing.
    host.fileSelector.nextPath.reset();
    QTest::mouseClick(button(QStringLiteral("exportData")), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_TRUE(toasts().isEmpty());

    host.fileSelector.nextPath = parentDir();
    waitForAction([&] { QTest::mouseClick(button(QStringLiteral("exportData")), Qt::LeftButton); });
    // Export writes my_shop_data.json inside the chosen folder, and the toast quotes that full
    // path.
    const QString exported = QDir(parentDir()).filePath(QStringLiteral("my_shop_data.json"));
    EXPECT_TRUE(toasts().contains(QStringLiteral("Data exported successfully to: ") + exported));

    // Import: a blank path is refused; otherwise a confirmation, then the counts.
    QTest::mouseClick(button(QStringLiteral("syncInward")), Qt::LeftButton);
    // The import path field is still empty here, so the import is refused with a toast.
    EXPECT_TRUE(toasts().contains(QStringLiteral("Please select a file to import")));

    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Json content = Json::parse(file.readAll().toStdString());
    file.close();
    // The first product is renamed and its sku is nulled, and the customers key is dropped. The
    // import should therefore count one new product and no new customers.
    content["products"][0]["name"] = "Wheat";
    content["products"][0]["sku"] = nullptr;
    content.erase("customers");
    QFile edited(QDir(parentDir()).filePath(QStringLiteral("edited.json")));
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write(QByteArray::fromStdString(content.dump()));
    edited.close();
    // The path is padded with spaces, so the import is expected to trim it before opening the
    // file.
    card->importPathField()->setText(QStringLiteral("  ") + edited.fileName() + QStringLiteral(" "));
    QTest::mouseClick(button(QStringLiteral("syncInward")), Qt::LeftButton);
    // The confirmation box is parented to the window, not the card, so it is searched for there.
    auto *confirm = card->window()->findChild<MessageBox *>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(),
              QStringLiteral("This will import and merge records from the selected backup file into "
                             "your local database.\n\nExisting data will be safely preserved. Do you "
                             "wish to proceed?"));
    EXPECT_EQ(confirm->buttonTexts(),
              (QStringList{QStringLiteral("Cancel"), QStringLiteral("Proceed with Restore")}));
    waitForAction([&] { confirm->choose(QStringLiteral("Proceed with Restore")); });
    MessageBox *result = nullptr;
    // Several boxes can exist at once, so the result is picked by its text prefix and the
    // confirmation is skipped.
    for (auto *box : card->window()->findChildren<MessageBox *>())
        if (box != confirm && box->text().startsWith(QStringLiteral("Data synced")))
            result = box;
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(
        result->text(),
        QStringLiteral("Data synced successfully.\n\nNew Products: 1\nNew Vendors: 0\nNew Customers: 0"));
    // After the import the card is idle again and the import button is visible.
    EXPECT_FALSE(card->isBusy());
    EXPECT_TRUE(button(QStringLiteral("syncInward"))->isVisible());
}

// Screenshots of the card, for looking at it: run with --gtest_also_run_disabled_tests
// --gtest_filter='*SyncCardShots*' and SYNC_SHOTS=<folder>.
TEST_F(SyncSettingsCardTest, DISABLED_SyncCardShots)
{
    // Shots go to the system temp folder when SYNC_SHOTS is unset.
    const QString out = qEnvironmentVariable("SYNC_SHOTS", QDir::tempPath());
    const std::int64_t customer = addCustomer();
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    buy(addVendor(), rice, 100, 125);
    for (int i = 1; i <= 3; ++i)
        db().saveSaleTransaction(sale(customer, QStringLiteral("INV-%1").arg(i), QStringLiteral("2026-01-02"),
                                      {saleLine(rice, 10, 1250)}),
                                 {saleLine(rice, 10, 1250)});
    open();
    // Each shot waits briefly for layout and resizes the card to its height for a width of 1100.
    // An ASSERT failure inside it only returns from the lambda.
    const auto shoot = [&](const QString &file) {
        QTest::qWait(80);
        // As the settings column holds it: full width, its own height.
        card->resize(1100,
                     card->hasHeightForWidth() ? card->heightForWidth(1100) : card->sizeHint().height());
        QTest::qWait(20);
        ASSERT_TRUE(card->grab().save(QDir(out).filePath(file)));
    };
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return child<QWidget>(QStringLiteral("discoveryPanel"))->isVisible(); }));
    shoot(QStringLiteral("sync_0_discovered.png"));
    FakeHttpServer::Response slow = FakeHttpServer::Response::json("{}");
    slow.delayMs = 400;
    server.on(QStringLiteral("/api/v1/sync/batch"), slow);
    QTest::mouseClick(button(QStringLiteral("startHistoricalSync")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return child<QWidget>(QStringLiteral("syncRunning"))->isVisible(); }));
    // This waits well past the first delayed batches so the shot catches the run partway through.
    QTest::qWait(900);
    shoot(QStringLiteral("sync_1_running.png"));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return NeonSyncService::instance().progress().stage == SyncStage::completed; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return label(QStringLiteral("syncStatusChip")) ==
               QStringLiteral("All local records synchronized with Neon PostgreSQL");
    }));
    shoot(QStringLiteral("sync_2_completed.png"));
    server.on(QStringLiteral("/api/v1/sync/batch"), FakeHttpServer::Response::text("down", 503));
    // A customer added after the completed run gives the incremental run a record to send, and
    // that run then fails on the 503 route.
    addCustomer();
    QTest::mouseClick(button(QStringLiteral("incrementalSync")), Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([] { return NeonSyncService::instance().progress().stage == SyncStage::failed; }));
    shoot(QStringLiteral("sync_3_failed.png"));
}
