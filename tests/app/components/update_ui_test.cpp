/*
 * Tests the update UI (UpdateDialog, UpdateBanner and UpdateSettingsCard) against the
 * UpdateService singleton and a local ReleaseServer. Two plain tests pin the byte formatter and
 * the badge text for each status and error pair. The UpdateUiTest fixture loads a config that
 * points both manifest URLs at the release server, then resets and configures the service. It
 * records exit requests instead of exiting, and shows a window with a banner above a settings
 * card. Each test publishes a manifest, drives checks through runTask, and clicks through the
 * widgets by object name.
 */
#include "components/labeled_field.h"
#include "components/message_box.h"
#include "components/update_banner.h"
#include "components/update_dialog.h"
#include "core/app_config.h"
#include "services/updater/manifest_signature.h"
#include "services/updater/update_service.h"
#include "support/qt_printers.h"
#include "support/release_server.h"
#include "support/run_task.h"
#include "support/temp_store.h"
#include "views/settings/update_settings_card.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

TEST(UpdateDialogTest, FormatBytes)
{
    // Zero and negative sizes both read 0 B. Units step by 1024 with one decimal, and GB is the
    // largest unit, so 5 TiB reads 5120.0 GB. Example: 12897485 / 1048576 ≈ 12.3 MB.
    const std::pair<qint64, const char *> cases[] = {{0, "0 B"},
                                                     {-5, "0 B"},
                                                     {500, "500.0 B"},
                                                     {1536, "1.5 KB"},
                                                     {1048576, "1.0 MB"},
                                                     {12897485, "12.3 MB"},
                                                     {5LL * 1024 * 1024 * 1024 * 1024, "5120.0 GB"}};
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(UpdateDialog::_formatBytes(bytes), QString::fromLatin1(text)) << bytes;
}

TEST(UpdateSettingsCardTest, BadgeTexts)
{
    using S = UpdateStatus;
    using E = UpdateErrorType;
    // Idle reads Up to Date whatever the error type, and readyToInstall shares Update Available.
    // Invalid metadata and failed integrity both read Metadata Untrusted, and an error with no
    // type reads Check Failed.
    const std::tuple<S, E, const char *> cases[] = {
        {S::idle, E::networkUnavailable, "Up to Date"},
        {S::upToDate, E::none, "Up to Date"},
        {S::checking, E::none, "Checking..."},
        {S::updateAvailable, E::none, "Update Available"},
        {S::readyToInstall, E::none, "Update Available"},
        {S::downloading, E::none, "Downloading..."},
        {S::verifying, E::none, "Verifying SHA-256"},
        {S::installing, E::none, "Installing..."},
        {S::error, E::networkUnavailable, "Network Offline"},
        {S::error, E::serverUnavailable, "Server Unavailable"},
        {S::error, E::manifestNotFound, "Manifest Not Found"},
        {S::error, E::invalidMetadata, "Metadata Untrusted"},
        {S::error, E::integrityFailed, "Metadata Untrusted"},
        {S::error, E::none, "Check Failed"},
    };
    for (const auto &[status, type, text] : cases)
        EXPECT_EQ(UpdateSettingsCard::badgeText(status, type), QString::fromLatin1(text));
}

namespace {

class UpdateUiTest : public TempStoreTest
{
protected:
    void SetUp() override
    {
        TempStoreTest::SetUp();
        // The scratch directory holds the config and the marker path, and listen starts the server
        // that the config's manifest URLs point at.
        ASSERT_TRUE(scratch.isValid());
        ASSERT_TRUE(release.listen());
        installer = ReleaseServer::scriptInstaller(scratch.filePath(QStringLiteral("marker")));
        // configure runs before any widget exists, so the banner and card are built against an
        // already configured service.
        configure({});
        window = std::make_unique<QWidget>();
        window->resize(1200, 860);
        auto *column = new QVBoxLayout(window.get());
        banner = new UpdateBanner(window.get());
        column->addWidget(banner);
        card = new UpdateSettingsCard(window.get());
        column->addWidget(card);
        column->addStretch(1);
        window->show();
    }
    void TearDown() override
    {
        // The window and its children are destroyed before the service and config singletons are
        // reset.
        window.reset();
        UpdateService::resetForTesting();
        AppConfig::resetForTesting();
        TempStoreTest::TearDown();
    }
    void configure(const QStringList &extra)
    {
        // Both the production and test manifest URLs point at the same local server; extra appends
        // further config lines such as a public key.
        loadConfig(
            scratch.path(),
            QStringList{QStringLiteral("UPDATE_MANIFEST_URL=") + release.manifestUrl().toString(),
                        QStringLiteral("UPDATE_MANIFEST_URL_TEST=") + release.manifestUrl().toString()} +
                extra);
        UpdateService::resetForTesting();
        UpdateService::Settings settings;
        // An hour for the first delay and the interval keeps timed checks out of every test. The
        // 10-second stall timeout is longer than the stalled-download test's 3-second wait, so
        // that download is still running when the test inspects it.
        settings.firstCheckDelay = 1h;
        settings.checkInterval = 1h;
        settings.manifestTimeout = 1500ms;
        settings.downloadStallTimeout = 10s;
        service().setSettings(settings);
        // Exit requests are appended to exitCodes, so an install ends the test's bookkeeping
        // rather than the test process.
        service().setProcessExit([this](int code) { exitCodes.append(code); });
    }
    UpdateService &service() { return UpdateService::instance(); }
    void offer(const QByteArray &bytes)
    {
        // publish pairs a manifest describing the bytes with the bytes themselves, and the forced
        // check must then report updateAvailable.
        release.publish(release.manifestFor(bytes), bytes);
        runTask(service().checkForUpdates(true));
        ASSERT_EQ(service().status(), UpdateStatus::updateAvailable);
    }
    UpdateDialog *dialog() const { return window->findChild<UpdateDialog *>(); }
    // Returns the named child of type T, or null when there is none.
    template<typename T> T *in(QWidget *parent, const char *name) const
    {
        return parent->findChild<T *>(QString::fromLatin1(name));
    }
    // The names of the dialog's visible buttons, left to right.
    QStringList dialogButtons() const
    {
        QStringList names;
        // The names are listed in on-screen left-to-right order. A doubled ampersand in a button
        // text is Qt's escape for a literal ampersand, so it is collapsed before comparing.
        for (const char *name : {"remindLater", "cancelDownload", "installNow", "downloadUpdate"}) {
            auto *button = in<QPushButton>(dialog(), name);
            if (button && button->isVisible())
                names.append(button->text().replace(QStringLiteral("&&"), QStringLiteral("&")));
        }
        return names;
    }

    QTemporaryDir scratch;
    ReleaseServer release;
    QByteArray installer;
    QList<int> exitCodes;
    std::unique_ptr<QWidget> window;
    UpdateBanner *banner = nullptr;
    UpdateSettingsCard *card = nullptr;
};

} // namespace

TEST_F(UpdateUiTest, BannerOffersTheVersionUntilRemindedLaterAndAgainOnTheNextNewerFind)
{
    EXPECT_FALSE(banner->isVisible());
    offer(installer);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->text(), QStringLiteral("A new version is available: Korvane Trade Desk v1.0.1"));
    EXPECT_EQ(in<QLabel>(card, "offerTitle")->text(), QStringLiteral("Version 1.0.1 is available!"));
    // The card shows the release notes followed by a trailing ellipsis.
    EXPECT_EQ(in<QLabel>(card, "offerNotes")->text(),
              QStringLiteral("Faster bills.\nA clearer stock screen.…"));

    // Remind Me Later hides the banner, and a later unforced check that finds the release again
    // shows it once more.
    QTest::mouseClick(in<QToolButton>(banner, "remindMeLater"), Qt::LeftButton);
    EXPECT_FALSE(banner->isVisible());
    runTask(service().checkForUpdates(false));
    EXPECT_TRUE(banner->isVisible());

    QTest::mouseClick(in<QPushButton>(banner, "viewAndInstall"), Qt::LeftButton);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(in<QLabel>(dialog(), "availableVersion")->text(), QStringLiteral("1.0.1"));
    EXPECT_EQ(in<QLabel>(dialog(), "installedVersion")->text(), QStringLiteral("1.0.0"));
    // Before any download starts, the dialog offers only Remind Me Later and Download Update.
    EXPECT_EQ(dialogButtons(),
              (QStringList{QStringLiteral("Remind Me Later"), QStringLiteral("Download Update")}));
}

TEST_F(UpdateUiTest, WhileDownloadingOnlyCancelIsOfferedAndEscapeDoesNotClose)
{
    offer(installer);
    FakeHttpServer::Response stalled;
    // The installer route sends its first 10 bytes and then stalls, which holds the download open
    // so the in-progress state can be checked.
    stalled.body = installer.left(10);
    stalled.stallBody = true;
    release.server.on(QStringLiteral("/installer"), stalled);

    showUpdateDialog(card);
    QTest::mouseClick(in<QPushButton>(dialog(), "downloadUpdate"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service().bytesReceived() == 10; }, 3000));
    EXPECT_EQ(dialogButtons(), QStringList{QStringLiteral("Cancel Download")});
    EXPECT_FALSE(in<QToolButton>(dialog(), "closeIcon")->isVisible());
    EXPECT_TRUE(
        in<QLabel>(dialog(), "progressText")->text().startsWith(QStringLiteral("Downloading update: ")));
    // Received and total sizes use the same formatter, so the 10 bytes read 10.0 B.
    EXPECT_EQ(in<QLabel>(dialog(), "progressSizes")->text(),
              QStringLiteral("10.0 B / ") + UpdateDialog::_formatBytes(installer.size()));
    EXPECT_EQ(in<QLabel>(card, "updateBadge")->text(), QStringLiteral("Downloading..."));
    // The release channel cannot be changed while a download runs.
    EXPECT_FALSE(in<QComboBox>(card, "releaseChannel")->isEnabled());

    // Escape is ignored while downloading, so after a short wait the dialog still exists.
    QTest::keyClick(dialog(), Qt::Key_Escape);
    QTest::qWait(50);
    ASSERT_NE(dialog(), nullptr);

    QTest::mouseClick(in<QPushButton>(dialog(), "cancelDownload"), Qt::LeftButton);
    // Cancelling restores the pre-download buttons with no error, and the card's badge goes back
    // to Update Available.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog()->isDownloadRunning(); }, 3000));
    EXPECT_EQ(dialogButtons(),
              (QStringList{QStringLiteral("Remind Me Later"), QStringLiteral("Download Update")}));
    EXPECT_TRUE(in<QPushButton>(dialog(), "downloadUpdate")->isEnabled());
    EXPECT_TRUE(in<ErrorBanner>(dialog(), "updateError")->message().isEmpty());
    EXPECT_EQ(in<QLabel>(card, "updateBadge")->text(), QStringLiteral("Update Available"));

    // Escape now closes, as the close icon would: reminded later.
    QTest::keyClick(dialog(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() == nullptr; }, 2000));
    EXPECT_TRUE(service().remindLaterRequested());
}

TEST_F(UpdateUiTest, VerificationFailureKeepsTheDialogOpenWithTheMessage)
{
    nlohmann::json manifest = release.manifestFor(installer);
    // A sha256 made of 64 'b' characters does not match the served installer, so verification
    // after the download fails.
    manifest["sha256"] = std::string(64, 'b');
    release.publish(manifest, installer);
    runTask(service().checkForUpdates(true));
    showUpdateDialog(card);
    QTest::mouseClick(in<QPushButton>(dialog(), "downloadUpdate"), Qt::LeftButton);
    // The wait requires both the error status and the end of the dialog's own download.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return service().status() == UpdateStatus::error && !dialog()->isDownloadRunning(); }, 5000));
    EXPECT_TRUE(in<ErrorBanner>(dialog(), "updateError")
                    ->message()
                    .startsWith(QStringLiteral("Security check failed: Cryptographic SHA-256 mismatch!")));
    EXPECT_EQ(dialogButtons(),
              (QStringList{QStringLiteral("Remind Me Later"), QStringLiteral("Download Update")}));
    EXPECT_EQ(in<QLabel>(card, "updateBadge")->text(), QStringLiteral("Metadata Untrusted"));
}

TEST_F(UpdateUiTest, InstallIsConfirmedThenStartsTheInstallerAndExits)
{
    QStringList started;
    // The launcher stub records the installer path and reports success without starting anything.
    service().setInstallerLauncher([&](const QString &path, QString *) {
        started.append(path);
        return true;
    });
    offer(installer);
    showUpdateDialog(card);
    QTest::mouseClick(in<QPushButton>(dialog(), "downloadUpdate"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service().status() == UpdateStatus::readyToInstall; }, 5000));
    EXPECT_EQ(dialogButtons(),
              (QStringList{QStringLiteral("Remind Me Later"), QStringLiteral("Restart & Install Now")}));

    // Install Now asks for confirmation first. Choosing Cancel launches nothing and leaves the
    // button usable for a second try.
    QTest::mouseClick(in<QPushButton>(dialog(), "installNow"), Qt::LeftButton);
    auto *box = window->findChild<MessageBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->buttonTexts(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Install Now")}));
    box->choose(QStringLiteral("Cancel"));
    EXPECT_TRUE(started.isEmpty());

    QTest::mouseClick(in<QPushButton>(dialog(), "installNow"), Qt::LeftButton);
    window->findChild<MessageBox *>()->choose(QStringLiteral("Install Now"));
    // Confirming launches the downloaded installer path and requests exit code 0, which the
    // fixture records.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !exitCodes.isEmpty(); }, 3000));
    EXPECT_EQ(started, QStringList{*service().installerPath()});
    EXPECT_EQ(exitCodes, QList<int>{0});
}

TEST_F(UpdateUiTest, CardShowsTheNotFoundNoteTheChannelAndWhetherUpdatesAreSigned)
{
    EXPECT_EQ(in<QLabel>(card, "installedVersion")->text(), QStringLiteral("v1.0.0"));
    EXPECT_EQ(in<QLabel>(card, "lastChecked")->text(), QStringLiteral("Not checked yet"));
    // With no UPDATE_PUBLIC_KEY configured, the card notes that updates are not signed.
    EXPECT_TRUE(in<QLabel>(card, "signingNote")->text().startsWith(QStringLiteral("Updates are not signed")));

    // The manifest route now answers 404, so the next check ends in Manifest Not Found.
    release.server.on(QStringLiteral("/manifest.json"), FakeHttpServer::Response::text("", 404));
    auto *channel = in<QComboBox>(card, "releaseChannel");
    // The wheel that scrolls the page past the box changes nothing.
    QWheelEvent wheel(QPointF(5, 5), channel->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(channel, &wheel);
    EXPECT_EQ(channel->currentIndex(), 0);
    EXPECT_EQ(service().channel(), UpdateChannel::production);

    // activated is emitted by hand because setCurrentIndex does not emit it. The emit switches the
    // service to the test channel and starts a check.
    channel->setCurrentIndex(1);
    emit channel->activated(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service().status() == UpdateStatus::error; }, 3000));
    EXPECT_EQ(service().channel(), UpdateChannel::test);
    EXPECT_EQ(in<QLabel>(card, "updateBadge")->text(), QStringLiteral("Manifest Not Found"));
    EXPECT_EQ(
        in<ErrorBanner>(card, "updateError")->message(),
        QStringLiteral("Release manifest not found (HTTP 404). No release has been published to the \"test\" "
                       "channel yet."));
    EXPECT_TRUE(in<QLabel>(card, "manifestNote")->isVisible());
    EXPECT_TRUE(
        in<QLabel>(card, "manifestNote")->text().contains(QStringLiteral("for the \"test\" channel")));
    // The failed check still updates the last-checked text.
    EXPECT_NE(in<QLabel>(card, "lastChecked")->text(), QStringLiteral("Not checked yet"));

    // Reconfiguring with a generated public key and building a fresh card shows the
    // signed-manifest note instead.
    configure({QStringLiteral("UPDATE_PUBLIC_KEY=") + manifest_signature::generateKeyPair().publicBase64});
    auto fresh = std::make_unique<UpdateSettingsCard>();
    EXPECT_TRUE(in<QLabel>(fresh.get(), "signingNote")
                    ->text()
                    .startsWith(QStringLiteral("Release manifests must carry")));
}
