/*
 * Drives UpdateService end to end against a local ReleaseServer that publishes manifests and
 * installer bytes over plain HTTP or TLS, with configuration loaded from a scratch folder. The
 * service and AppConfig are singletons, so every test resets them in SetUp and TearDown. configure
 * points both channel manifest URLs at the fake server, sets short network timeouts and hour-long
 * schedule delays so only explicit checks run, and records exit codes instead of exiting the
 * process. The tests follow the status through a check, a streamed download verified by size and
 * SHA-256 into the private updates folder, and the install step. They also cover failures,
 * cancellation, signatures, redirects and a channel change during a check.
 */
#include "core/app_config.h"
#include "database/database_helper.h"
#include "services/updater/manifest_signature.h"
#include "services/updater/update_service.h"
#include "support/qt_printers.h"
#include "support/release_server.h"
#include "support/run_task.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace std::chrono_literals;
using json = nlohmann::json;

namespace {

class UpdateServiceTest : public TempStoreTest
{
protected:
    // Order matters: the base fixture prepares the store first, and the singleton is cleared
    // before configure sets it up again.
    void SetUp() override
    {
        TempStoreTest::SetUp();
        UpdateService::resetForTesting();
        ASSERT_TRUE(scratch.isValid());
        ASSERT_TRUE(release.listen());
        // The installer is a script that creates this file when run, so a test can tell that it
        // was actually started.
        marker = QDir(scratch.path()).filePath(QStringLiteral("installed.txt"));
        installer = ReleaseServer::scriptInstaller(marker);
        configure();
    }
    void TearDown() override
    {
        // Both singletons keep state across tests, so both are cleared before the store is
        // removed.
        UpdateService::resetForTesting();
        AppConfig::resetForTesting();
        TempStoreTest::TearDown();
    }

    // extra lines are appended to the two manifest URL lines. The service is reset after
    // loadConfig so it picks up the new configuration.
    void configure(const QStringList &extra = {})
    {
        QStringList lines{QStringLiteral("UPDATE_MANIFEST_URL=") + release.manifestUrl().toString(),
                          QStringLiteral("UPDATE_MANIFEST_URL_TEST=") + release.manifestUrl().toString()};
        loadConfig(scratch.path(), lines + extra);
        UpdateService::resetForTesting();
        UpdateService::Settings settings;
        // A one-hour first delay and interval keep automatic checks out of the way of the explicit
        // ones.
        settings.firstCheckDelay = 1h;
        settings.checkInterval = 1h;
        // The 1500 ms manifest timeout is below the 4000 ms delay of the "slow" case, so that case
        // times out.
        settings.manifestTimeout = 1500ms;
        settings.downloadHeadersTimeout = 1500ms;
        // Short enough that the "stalled" download case fails quickly.
        settings.downloadStallTimeout = 800ms;
        service().setSettings(settings);
        // Exits are only recorded, so the install tests can assert on them while the test process
        // keeps running.
        service().setProcessExit([this](int code) { exitCodes.append(code); });
    }
    UpdateService &service() { return UpdateService::instance(); }

    // A manual check against what the server now publishes.
    void check(bool manual = true) { runTask(service().checkForUpdates(manual)); }
    // Publishes the bytes as the given version, runs a manual check and requires that an update is
    // now offered.
    void offer(const QByteArray &bytes, const QString &version = QStringLiteral("1.0.1"))
    {
        release.publish(release.manifestFor(bytes, version), bytes);
        check();
        ASSERT_EQ(service().status(), UpdateStatus::updateAvailable);
    }
    // Turns a thrown UpdateError into a return value; an empty optional means the download and its
    // verification succeeded.
    std::optional<UpdateError> download()
    {
        try {
            runTask(service().downloadAndVerify());
        } catch (const UpdateError &e) {
            return e;
        }
        return std::nullopt;
    }
    // The service keeps downloaded installers in this folder under the support directory.
    QString updatesFolder() const { return QDir(supportDir()).filePath(QStringLiteral("updates")); }
    QStringList filesInUpdates() const { return QDir(updatesFolder()).entryList(QDir::Files); }

    // scratch holds the configuration and the marker file; installer holds the script bytes that
    // create the marker.
    QTemporaryDir scratch;
    ReleaseServer release;
    QString marker;
    QByteArray installer;
    QList<int> exitCodes;
};

struct CheckCase
{
    const char *name;
    // Builds the server's answer; it receives the release server so it can make a matching
    // manifest.
    std::function<FakeHttpServer::Response(ReleaseServer &)> answer;
    UpdateChannel channel;
    UpdateStatus status;
    UpdateErrorType type;
    const char *message; // start of the message; nullptr when none
};

class UpdateCheckOutcomes : public UpdateServiceTest, public ::testing::WithParamInterface<CheckCase>
{
};

// Serves a manifest for the placeholder bytes "x". Check tests never fetch the installer, so the
// bytes do not matter.
FakeHttpServer::Response manifestAnswer(ReleaseServer &r, const char *version,
                                        const char *channel = "production")
{
    return FakeHttpServer::Response::json(QByteArray::fromStdString(
        r.manifestFor("x", QString::fromLatin1(version), QString::fromLatin1(channel)).dump()));
}

} // namespace

TEST_P(UpdateCheckOutcomes, ManualCheckEndsInItsStatusAndMessage)
{
    const CheckCase c = GetParam();
    // The answer replaces whatever the server published for the manifest path, for this case only.
    release.server.on(QStringLiteral("/manifest.json"), c.answer(release));
    service().init(c.channel);
    check();
    EXPECT_EQ(service().status(), c.status);
    EXPECT_EQ(service().errorType(), c.type);
    if (c.message) {
        ASSERT_TRUE(service().errorMessage().has_value());
        EXPECT_TRUE(service().errorMessage()->startsWith(QString::fromUtf8(c.message)))
            << service().errorMessage()->toStdString();
    } else {
        EXPECT_FALSE(service().errorMessage().has_value());
    }
    // Qt sends an idempotent request once more when the peer hangs up.
    ASSERT_GE(release.server.requestCount(QStringLiteral("/manifest.json")), 1);
    // The headers are read from the first request; a retry, if any, is not inspected.
    const FakeHttpServer::Request &request = release.server.requests().front();
    // The User-Agent includes the running version that the build reports.
    EXPECT_EQ(request.header("User-Agent"), QByteArray("Korvane-TradeDesk/1.0.0 (Linux)"));
    EXPECT_EQ(request.header("Accept"), QByteArray("application/json"));
}

// "newerPreRelease" uses the channel name "beta" and is accepted on the test channel, because
// "beta" maps to test. "channelMismatch" serves a production manifest while the test channel is
// active.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateCheckOutcomes,
    ::testing::Values(
        CheckCase{"sameVersion", [](ReleaseServer &r) { return manifestAnswer(r, "1.0.0"); },
                  UpdateChannel::production, UpdateStatus::upToDate, UpdateErrorType::none, nullptr},
        CheckCase{"newerPatch", [](ReleaseServer &r) { return manifestAnswer(r, "1.0.1"); },
                  UpdateChannel::production, UpdateStatus::updateAvailable, UpdateErrorType::none, nullptr},
        CheckCase{"newerPreRelease", [](ReleaseServer &r) { return manifestAnswer(r, "1.0.1-beta", "beta"); },
                  UpdateChannel::test, UpdateStatus::updateAvailable, UpdateErrorType::none, nullptr},
        CheckCase{
            "notFound", [](ReleaseServer &) { return FakeHttpServer::Response::text("nope", 404); },
            UpdateChannel::test, UpdateStatus::error, UpdateErrorType::manifestNotFound,
            "Release manifest not found (HTTP 404). No release has been published to the \"test\" channel "
            "yet."},
        CheckCase{"serverError", [](ReleaseServer &) { return FakeHttpServer::Response::text("", 500); },
                  UpdateChannel::production, UpdateStatus::error, UpdateErrorType::serverUnavailable,
                  "Update server unavailable (HTTP 500). Please try again later."},
        CheckCase{"forbidden", [](ReleaseServer &) { return FakeHttpServer::Response::text("", 403); },
                  UpdateChannel::production, UpdateStatus::error, UpdateErrorType::serverUnavailable,
                  "Update check failed with HTTP 403."},
        CheckCase{
            "htmlPage",
            [](ReleaseServer &) { return FakeHttpServer::Response::text("<html><body>Login</body></html>"); },
            UpdateChannel::production, UpdateStatus::error, UpdateErrorType::invalidMetadata,
            "Invalid or untrusted release metadata: Malformed JSON received from update server: "},
        CheckCase{
            "blank", [](ReleaseServer &) { return FakeHttpServer::Response::json("  \n"); },
            UpdateChannel::production, UpdateStatus::error, UpdateErrorType::invalidMetadata,
            "Invalid or untrusted release metadata: Empty manifest response received from update server."},
        CheckCase{"array", [](ReleaseServer &) { return FakeHttpServer::Response::json("[1]"); },
                  UpdateChannel::production, UpdateStatus::error, UpdateErrorType::invalidMetadata,
                  "Invalid or untrusted release metadata: Expected JSON object in update manifest response."},
        CheckCase{"ruleBroken",
                  [](ReleaseServer &r) {
                      // A manifest that is otherwise valid and breaks only the byte_size rule.
                      json m = r.manifestFor("x");
                      m["byte_size"] = 0;
                      return FakeHttpServer::Response::json(QByteArray::fromStdString(m.dump()));
                  },
                  UpdateChannel::production, UpdateStatus::error, UpdateErrorType::invalidMetadata,
                  "Invalid or untrusted release metadata: Invalid or non-positive byte_size: 0"},
        CheckCase{
            "channelMismatch", [](ReleaseServer &r) { return manifestAnswer(r, "1.0.1", "production"); },
            UpdateChannel::test, UpdateStatus::error, UpdateErrorType::invalidMetadata,
            "Invalid or untrusted release metadata: Manifest channel \"production\" does not match active "
            "channel \"test\". Update rejected."},
        CheckCase{"hangUp",
                  [](ReleaseServer &) {
                      FakeHttpServer::Response r;
                      // The server closes the connection without answering.
                      r.hangUp = true;
                      return r;
                  },
                  UpdateChannel::production, UpdateStatus::error, UpdateErrorType::networkUnavailable,
                  "Network connection unavailable. Please check your internet connection."},
        CheckCase{"slow",
                  [](ReleaseServer &r) {
                      FakeHttpServer::Response slow = manifestAnswer(r, "1.0.1");
                      // Longer than the 1500 ms manifest timeout that configure sets.
                      slow.delayMs = 4000;
                      return slow;
                  },
                  UpdateChannel::production, UpdateStatus::error, UpdateErrorType::serverUnavailable,
                  "Update server unavailable (connection timed out). Please try again later."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UpdateServiceTest, AutomaticFailureKeepsWhatTheUserSawBefore)
{
    // From idle: nothing to show, and not "Up to Date" either.
    release.server.on(QStringLiteral("/manifest.json"), FakeHttpServer::Response::text("", 500));
    // An automatic check passes false. From idle, its failure changes neither the status nor the
    // message.
    check(false);
    EXPECT_EQ(service().status(), UpdateStatus::idle);
    EXPECT_FALSE(service().errorMessage().has_value());

    offer("x");
    // After an offer, a failed automatic check leaves the offer, its manifest and the clean error
    // state in place.
    release.server.on(QStringLiteral("/manifest.json"), FakeHttpServer::Response::text("", 503));
    check(false);
    EXPECT_EQ(service().status(), UpdateStatus::updateAvailable);
    EXPECT_EQ(service().errorType(), UpdateErrorType::none);
    EXPECT_FALSE(service().errorMessage().has_value());
    ASSERT_TRUE(service().manifest().has_value());
    EXPECT_EQ(service().manifest()->version.displayVersion(), QStringLiteral("1.0.1"));
}

TEST_F(UpdateServiceTest, ManifestAddressMustBeHttpsUnlessOnThisMachine)
{
    // Plain HTTP to a remote host and an HTTPS address with no host are both refused as untrusted
    // metadata.
    for (const QString &address : {QStringLiteral("http://updates.example.com/manifest.json"),
                                   QStringLiteral("https:///manifest.json")}) {
        loadConfig(scratch.path(), {QStringLiteral("UPDATE_MANIFEST_URL=") + address});
        UpdateService::resetForTesting();
        check();
        EXPECT_EQ(service().status(), UpdateStatus::error) << address.toStdString();
        EXPECT_EQ(service().errorType(), UpdateErrorType::invalidMetadata);
        EXPECT_TRUE(
            service().errorMessage()->startsWith(QStringLiteral("Invalid or untrusted release metadata: ")));
    }

    FakeHttpServer tls;
    ASSERT_TRUE(tls.listenTls());
    // The trusted test certificate lets a real TLS connection succeed, showing that HTTPS itself
    // is accepted.
    FakeHttpServer::trustTestCertificate();
    tls.on(QStringLiteral("/manifest.json"), manifestAnswer(release, "1.0.1"));
    loadConfig(scratch.path(), {QStringLiteral("UPDATE_MANIFEST_URL=") +
                                tls.url(QStringLiteral("/manifest.json")).toString()});
    UpdateService::resetForTesting();
    check();
    EXPECT_EQ(service().status(), UpdateStatus::updateAvailable);
}

TEST_F(UpdateServiceTest, WithAPublicKeyOnlyManifestsSignedByItAreAccepted)
{
    const auto keys = manifest_signature::generateKeyPair();
    const auto other = manifest_signature::generateKeyPair();
    configure({QStringLiteral("UPDATE_PUBLIC_KEY=") + keys.publicBase64});
    // Configuring UPDATE_PUBLIC_KEY switches the service to requiring signatures.
    EXPECT_TRUE(service().requiresSignature());

    release.publish(release.manifestFor(installer), installer);
    check();
    EXPECT_EQ(service().status(), UpdateStatus::error);
    EXPECT_EQ(*service().errorMessage(),
              QStringLiteral("Invalid or untrusted release metadata: The release manifest "
                             "is not signed; this installation accepts signed updates only."));

    // Signed with a key other than the configured one.
    release.publish(release.manifestFor(installer), installer, other.privatePem);
    check();
    EXPECT_EQ(*service().errorMessage(),
              QStringLiteral("Invalid or untrusted release metadata: The release manifest "
                             "signature does not match the configured update key."));

    // Signed with the matching key: the offer appears and the earlier error message is cleared.
    release.publish(release.manifestFor(installer), installer, keys.privatePem);
    check();
    EXPECT_EQ(service().status(), UpdateStatus::updateAvailable);
    EXPECT_FALSE(service().errorMessage().has_value());
}

TEST_F(UpdateServiceTest, AnswerOfACheckSupersededByAChannelChangeIsDropped)
{
    FakeHttpServer production;
    ASSERT_TRUE(production.listen());
    // The production server answers 1.0.5, but only after 400 ms.
    FakeHttpServer::Response late = manifestAnswer(release, "1.0.5", "production");
    late.delayMs = 400;
    production.on(QStringLiteral("/manifest.json"), late);
    loadConfig(
        scratch.path(),
        {QStringLiteral("UPDATE_MANIFEST_URL=") + production.url(QStringLiteral("/manifest.json")).toString(),
         QStringLiteral("UPDATE_MANIFEST_URL_TEST=") + release.manifestUrl().toString()});
    UpdateService::resetForTesting();
    release.server.on(QStringLiteral("/manifest.json"), manifestAnswer(release, "1.0.2", "test"));

    auto first = service().checkForUpdates(true);
    // The production check is in flight when the channel changes.
    ASSERT_TRUE(production.waitForRequests(1));
    // The switch leads to a check of the test channel, which answers 1.0.2 at once.
    service().setChannel(UpdateChannel::test);
    // 700 ms is long enough for the delayed production answer to arrive as well. It must be
    // dropped, leaving the test channel's 1.0.2 on offer.
    QTest::qWait(700);
    EXPECT_EQ(service().channel(), UpdateChannel::test);
    EXPECT_EQ(service().status(), UpdateStatus::updateAvailable);
    ASSERT_TRUE(service().manifest().has_value());
    EXPECT_EQ(service().manifest()->version.displayVersion(), QStringLiteral("1.0.2"));
}

TEST_F(UpdateServiceTest, DownloadStreamsIntoThePrivateFolderWithProgressAndVerifies)
{
    // Larger than one network chunk, so progress moves more than once.
    QByteArray big = installer + QByteArray(3 * 1024 * 1024, '#');
    offer(big);
    QList<double> progress;
    // Records progress only while downloading, so any later status changes do not add values.
    QObject::connect(&service(), &ChangeNotifier::changed, [&] {
        if (service().status() == UpdateStatus::downloading)
            progress.append(service().downloadProgress());
    });
    const auto failure = download();
    ASSERT_FALSE(failure.has_value()) << failure->message().toStdString();
    EXPECT_EQ(service().status(), UpdateStatus::readyToInstall);
    ASSERT_TRUE(service().installerPath().has_value());
    const QFileInfo file(*service().installerPath());
    EXPECT_EQ(file.absolutePath(), QFileInfo(updatesFolder()).absoluteFilePath());
    // The file is named after the version.
    EXPECT_EQ(file.fileName(), QStringLiteral("korvane_setup_1.0.1"));
    EXPECT_EQ(file.size(), big.size());
    // 0x0077 covers every group and other permission bit; none may be set, so only the owner can
    // reach the folder.
    EXPECT_EQ(QFileInfo(updatesFolder()).permissions() & 0x0077, QFileDevice::Permissions());
    EXPECT_EQ(service().bytesReceived(), big.size());
    // A later check of the same release keeps it ready to install.
    check();
    // A later check of the same version keeps the ready state instead of falling back to an offer.
    EXPECT_EQ(service().status(), UpdateStatus::readyToInstall);
    EXPECT_EQ(service().totalBytes(), big.size());
    ASSERT_GE(progress.size(), 2);
    // Progress never goes backwards and ends at exactly 1.0.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
}

namespace {
struct DownloadCase
{
    const char *name;
    // Changes the manifest or the answer for the installer.
    std::function<void(json &manifest, FakeHttpServer::Response &file, ReleaseServer &r)> setUp;
    UpdateErrorType type;
    const char *message; // start of it
};
class DownloadFailures : public UpdateServiceTest, public ::testing::WithParamInterface<DownloadCase>
{
};
} // namespace

TEST_P(DownloadFailures, EndInErrorAndLeaveNoFile)
{
    // The installer is served with a plain answer that each case may replace or change.
    json manifest = release.manifestFor(installer);
    FakeHttpServer::Response file;
    file.body = installer;
    GetParam().setUp(manifest, file, release);
    release.server.on(QStringLiteral("/manifest.json"),
                      FakeHttpServer::Response::json(QByteArray::fromStdString(manifest.dump())));
    // The manifest and the installer answer are installed separately, so a case can change one
    // without the other.
    release.server.on(QStringLiteral("/installer"), file);
    check();
    ASSERT_EQ(service().status(), UpdateStatus::updateAvailable);
    const auto failure = download();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(service().status(), UpdateStatus::error);
    EXPECT_EQ(service().errorType(), GetParam().type);
    ASSERT_TRUE(service().errorMessage().has_value());
    EXPECT_TRUE(service().errorMessage()->startsWith(QString::fromUtf8(GetParam().message)))
        << service().errorMessage()->toStdString();
    // A failed download must leave neither a recorded installer path nor any file in the updates
    // folder.
    EXPECT_FALSE(service().installerPath().has_value());
    EXPECT_EQ(filesInUpdates(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadFailures,
    ::testing::Values(
        DownloadCase{"oneByteShort",
                     [](json &m, auto &f, auto &) {
                         // Dropping one byte and hashing the shortened body makes the checksum
                         // match, so only the size check can catch it.
                         f.body.chop(1);
                         m["sha256"] = ReleaseServer::sha256Hex(f.body).toStdString();
                     },
                     UpdateErrorType::integrityFailed, ""},
        DownloadCase{"wrongHash", [](json &m, auto &, auto &) { m["sha256"] = std::string(64, 'a'); },
                     UpdateErrorType::integrityFailed,
                     "Security check failed: Cryptographic SHA-256 mismatch!\nExpected: aaaa"},
        DownloadCase{"largerThanPromised", [](json &, auto &f, auto &) { f.body += QByteArray(200000, 'z'); },
                     UpdateErrorType::integrityFailed,
                     "Security check failed: The installer is larger than the expected"},
        DownloadCase{"notFound",
                     [](json &, auto &f, auto &) { f = FakeHttpServer::Response::text("gone", 404); },
                     UpdateErrorType::none, "Failed to download installer. HTTP 404"},
        DownloadCase{"serverError",
                     [](json &, auto &f, auto &) { f = FakeHttpServer::Response::text("", 500); },
                     UpdateErrorType::none, "Failed to download installer. HTTP 500"},
        DownloadCase{
            "htmlPage",
            [](json &, auto &f, auto &) { f = FakeHttpServer::Response::text("<html>Sign in</html>"); },
            UpdateErrorType::integrityFailed, "Security check failed: Expected installer size"},
        DownloadCase{"truncated",
                     [](json &, auto &f, auto &) {
                         f.body.chop(10);
                         // The connection closes 10 bytes early, so the size check fails.
                         f.cutBody = true;
                     },
                     UpdateErrorType::integrityFailed, "Security check failed: Expected installer size"},
        DownloadCase{"stalled",
                     [](json &, auto &f, auto &) {
                         f.body.chop(10);
                         // The connection stays open without sending the rest. The 800 ms stall
                         // timeout ends the download as a timeout.
                         f.stallBody = true;
                     },
                     UpdateErrorType::serverUnavailable, "Update server unavailable (connection timed out)."},
        DownloadCase{"redirectLoop",
                     [](json &, auto &f, ReleaseServer &r) {
                         // /installer redirects to itself. The download must fail, with any
                         // message.
                         f = FakeHttpServer::Response::redirect(r.installerUrl());
                     },
                     UpdateErrorType::none, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UpdateServiceTest, SizeMessageNamesBothSizes)
{
    json manifest = release.manifestFor(installer);
    // One byte more is promised than is served. The message gives the expected size first and then
    // the received size.
    manifest["byte_size"] = installer.size() + 1;
    release.publish(manifest, installer);
    check();
    ASSERT_TRUE(download().has_value());
    EXPECT_EQ(*service().errorMessage(),
              QStringLiteral("Security check failed: Expected installer size %1 bytes, but "
                             "received %2 bytes.")
                  .arg(installer.size() + 1)
                  .arg(installer.size()));
}

TEST_F(UpdateServiceTest, RedirectsAreFollowedButNeverFromHttpsToHttp)
{
    json manifest = release.manifestFor(installer);
    manifest["download_url"] = release.server.url(QStringLiteral("/latest")).toString().toStdString();
    release.publish(manifest, installer);
    // A plain HTTP redirect from /latest to the installer is followed, and the download completes.
    release.server.on(QStringLiteral("/latest"), FakeHttpServer::Response::redirect(release.installerUrl()));
    check();
    EXPECT_FALSE(download().has_value());
    EXPECT_EQ(service().status(), UpdateStatus::readyToInstall);

    FakeHttpServer tls;
    ASSERT_TRUE(tls.listenTls());
    FakeHttpServer::trustTestCertificate();
    tls.on(QStringLiteral("/latest"), FakeHttpServer::Response::redirect(release.installerUrl()));
    manifest["download_url"] = tls.url(QStringLiteral("/latest")).toString().toStdString();
    release.publish(manifest, installer);
    check();
    ASSERT_EQ(service().status(), UpdateStatus::updateAvailable);
    // Counted before the download, so the check below shows that the HTTPS-to-HTTP redirect was
    // never followed.
    const int served = release.server.requestCount(QStringLiteral("/installer"));
    EXPECT_TRUE(download().has_value());
    EXPECT_EQ(service().status(), UpdateStatus::error);
    EXPECT_EQ(release.server.requestCount(QStringLiteral("/installer")), served);
}

TEST_F(UpdateServiceTest, CancelReturnsToTheOfferWithoutAnErrorAndChecksWaitMeanwhile)
{
    offer(installer);
    FakeHttpServer::Response stalled;
    stalled.body = installer.left(10);
    stalled.stallBody = true;
    release.server.on(QStringLiteral("/installer"), stalled);
    // Every other setting keeps its default; only the stall timeout is raised.
    UpdateService::Settings settings;
    // Ten seconds is long enough that the stall cannot end the download before the cancel does.
    settings.downloadStallTimeout = 10s;
    service().setSettings(settings);

    std::optional<UpdateError> failure;
    bool ended = false;
    // Runs the download as a coroutine and catches its error, so ended is set whichever way it
    // finishes.
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await service().downloadAndVerify();
        } catch (const UpdateError &e) {
            failure = e;
        }
        ended = true;
    };
    auto task = run();
    // Two requests: the manifest from offer and the installer.
    ASSERT_TRUE(release.server.waitForRequests(2));
    // The first 10 bytes have arrived and the rest is stalled.
    QTRY_VERIFY_WITH_TIMEOUT(service().bytesReceived() == 10, 3000);
    EXPECT_EQ(service().status(), UpdateStatus::downloading);

    // A check while downloading is not made.
    const int checks = release.server.requestCount(QStringLiteral("/manifest.json"));
    // A check made during a download sends no request and leaves the status as it was.
    check();
    EXPECT_EQ(release.server.requestCount(QStringLiteral("/manifest.json")), checks);
    EXPECT_EQ(service().status(), UpdateStatus::downloading);

    service().cancelDownload();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 3000);
    ASSERT_TRUE(failure.has_value());
    // Cancelling raises an error of the Cancelled kind, yet the service goes back to the offer
    // with no error shown.
    EXPECT_EQ(failure->kind(), UpdateError::Kind::Cancelled);
    EXPECT_EQ(service().status(), UpdateStatus::updateAvailable);
    EXPECT_EQ(service().errorType(), UpdateErrorType::none);
    EXPECT_FALSE(service().errorMessage().has_value());
    // The received count is reset and the partial file is removed.
    EXPECT_EQ(service().bytesReceived(), 0);
    EXPECT_EQ(filesInUpdates(), QStringList());
}

TEST_F(UpdateServiceTest, FullDiskFailsTheDownloadAndLeavesNoFile)
{
    // A file-size limit for this process stands in for a full disk: writes past it fail with EFBIG.
    QByteArray big = installer + QByteArray(512 * 1024, '#');
    offer(big);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // 64 KiB is well below the 512 KiB the body adds, so writing fails partway through.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto failure = download();
    // The limit and the handler are restored before any assertion can end the test early.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(service().status(), UpdateStatus::error);
    // The system's error text for EFBIG is appended to the message.
    EXPECT_EQ(*service().errorMessage(), QStringLiteral("Could not save the installer: File too large"))
        << service().errorMessage()->toStdString();
    EXPECT_EQ(filesInUpdates(), QStringList());
}

TEST_F(UpdateServiceTest, UpdateFolderThatIsALinkIsRefused)
{
    QDir(scratch.path()).mkpath(QStringLiteral("elsewhere"));
    // The updates folder is made a symbolic link to another folder before any download.
    ASSERT_TRUE(QFile::link(QDir(scratch.path()).filePath(QStringLiteral("elsewhere")), updatesFolder()));
    offer(installer);
    const auto failure = download();
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(service().errorMessage()->contains(QStringLiteral("is not a plain folder")));
    // The refusal happens before anything is written through the link.
    EXPECT_TRUE(QDir(QDir(scratch.path()).filePath(QStringLiteral("elsewhere"))).isEmpty());
}

TEST_F(UpdateServiceTest, InstallBacksUpClosesStartsTheInstallerAndOnlyThenExits)
{
    // Opens the store, so the install has something to back up and close.
    DatabaseHelper::instance().database(); // the store exists and is open
    offer(installer);
    ASSERT_FALSE(download().has_value());
    // On success the service reports installing and records exit code 0 through the injected exit.
    runTask(service().installUpdateAndRestart());

    EXPECT_EQ(service().status(), UpdateStatus::installing);
    EXPECT_EQ(exitCodes, QList<int>{0});
    EXPECT_FALSE(DatabaseHelper::instance().isOpen());
    // A backup named after the version being installed appears in the backups folder.
    const QStringList backups = QDir(QDir(supportDir()).filePath(QStringLiteral("backups")))
                                    .entryList({QStringLiteral("*pre_update_1.0.1.db")}, QDir::Files);
    EXPECT_EQ(backups.size(), 1);
    // The script installer runs in its own process, so its marker is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
}

TEST_F(UpdateServiceTest, InstallRefusesWithoutADownloadOrWhenTheFileChangedSince)
{
    // Without a downloaded installer, the install is refused and the status stays idle.
    try {
        runTask(service().installUpdateAndRestart());
        FAIL();
    } catch (const UpdateError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Verified installer executable not found. Please download first."));
    }
    EXPECT_EQ(service().status(), UpdateStatus::idle);

    offer(installer);
    ASSERT_FALSE(download().has_value());
    QFile file(*service().installerPath());
    // Appending bytes after verification changes the file. The install checks it again, refuses it
    // as an integrity failure and deletes it, so nothing runs and nothing exits.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("rm -rf ~\n");
    file.close();
    EXPECT_THROW(runTask(service().installUpdateAndRestart()), UpdateError);
    EXPECT_EQ(service().status(), UpdateStatus::error);
    EXPECT_EQ(service().errorType(), UpdateErrorType::integrityFailed);
    EXPECT_TRUE(exitCodes.isEmpty());
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_EQ(filesInUpdates(), QStringList());
}

TEST_F(UpdateServiceTest, InstallerThatDoesNotStartLeavesTheProgramRunning)
{
    struct Case
    {
        QByteArray bytes;
        bool fakeRefusal;
    };
    // Not a program at all; and a launcher whose elevation request is declined.
    for (const Case &c : {Case{QByteArray("\x7f"
                                          "ELF garbage",
                                          12),
                               false},
                          Case{installer, true}}) {
        // Each case begins from a freshly reset service; the second then replaces the launcher.
        configure();
        if (c.fakeRefusal)
            service().setInstallerLauncher([](const QString &, QString *error) {
                *error = QStringLiteral("the request to run it as administrator was declined.");
                // Returning false with a filled-in error reports that the installer did not start.
                return false;
            });
        offer(c.bytes);
        ASSERT_FALSE(download().has_value());
        EXPECT_THROW(runTask(service().installUpdateAndRestart()), UpdateError);
        EXPECT_EQ(service().status(), UpdateStatus::error);
        ASSERT_TRUE(service().errorMessage().has_value());
        EXPECT_TRUE(service().errorMessage()->startsWith(QStringLiteral("Could not start the installer: ")))
            << service().errorMessage()->toStdString();
        // When the installer does not start, no exit is requested.
        EXPECT_TRUE(exitCodes.isEmpty());
        // The store opens again for the work that goes on.
        EXPECT_NO_THROW(DatabaseHelper::instance().database());
    }
}

TEST_F(UpdateServiceTest, InitChecksOnceSoonThenPeriodically)
{
    release.server.on(QStringLiteral("/manifest.json"), manifestAnswer(release, "1.0.1"));
    UpdateService::Settings settings;
    // The first check comes after 50 ms and later checks every 300 ms.
    settings.firstCheckDelay = 50ms;
    settings.checkInterval = 300ms;
    service().setSettings(settings);
    service().init(UpdateChannel::production);
    QTRY_VERIFY_WITH_TIMEOUT(service().status() == UpdateStatus::updateAvailable, 2000);
    // remindLater sets a flag that the next periodic check clears when it finds the same newer
    // version.
    service().remindLater();
    EXPECT_TRUE(service().remindLaterRequested());
    // The periodic check finds the same newer version and offers it again.
    ASSERT_TRUE(release.server.waitForRequests(2, 2000));
    QTRY_VERIFY_WITH_TIMEOUT(!service().remindLaterRequested(), 2000);
}
