/*
 * Tests the release tool executable end to end against the real update service. SetUp has the tool
 * generate a key pair and keeps its printed public key. It also writes a script installer that
 * creates a marker file when run, and starts a local ReleaseServer. publish signs a manifest for
 * that installer with the tool, and serve places manifest and installer on the server.
 * startProgram then configures the service with the server URL and the key. Exits are recorded in
 * exitCodes rather than carried out. Tests follow a signed release through check, download,
 * verification and install, refuse altered files or manifests, and check the tool's own input
 * checks.
 */
#include "core/app_config.h"
#include "services/updater/update_service.h"
#include "support/qt_printers.h"
#include "support/release_server.h"
#include "support/run_task.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct ToolRun
{
    // -1 marks a run that did not exit normally, so it never matches the 0 that tests expect on
    // success.
    int code = -1;
    QString out;
    QString err;
};

ToolRun releaseTool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(LEDGERBAY_RELEASE_TOOL), arguments);
    process.waitForFinished(30000);
    // The exit code is used only for a normal exit; a crash reports -1. Output is read as UTF-8
    // after the process ends.
    return ToolRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                   QString::fromUtf8(process.readAllStandardOutput()),
                   QString::fromUtf8(process.readAllStandardError())};
}

// The publisher's side with the real tool, the program's side with the real service.
class ReleaseToolTest : public TempStoreTest
{
protected:
    void SetUp() override
    {
        TempStoreTest::SetUp();
        UpdateService::resetForTesting();
        ASSERT_TRUE(dir.isValid());
        // listen starts the local server whose URLs publish and startProgram use.
        ASSERT_TRUE(release.listen());
        marker = dir.filePath(QStringLiteral("installed.txt"));
        installerPath = dir.filePath(QStringLiteral("setup.sh"));
        QFile file(installerPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The marker file is created only when the installer actually runs, so its existence
        // proves the install step started it.
        file.write(ReleaseServer::scriptInstaller(marker));
        file.close();

        // keygen writes the private key to keyPath and prints the public key as a config line on
        // standard output.
        const ToolRun keygen =
            releaseTool({QStringLiteral("keygen"), QStringLiteral("--private-key"), keyPath()});
        ASSERT_EQ(keygen.code, 0) << keygen.err.toStdString();
        ASSERT_TRUE(keygen.out.startsWith(QStringLiteral("UPDATE_PUBLIC_KEY=")));
        // For output "UPDATE_PUBLIC_KEY=abc\n", trimmed() drops the newline and mid(18) skips the
        // 18-character prefix, leaving "abc".
        publicKey = keygen.out.trimmed().mid(QStringLiteral("UPDATE_PUBLIC_KEY=").size());
        // 0x0077 covers the group and other read, write and execute bits, so the private key file
        // must be accessible to its owner only.
        EXPECT_EQ(QFile::permissions(keyPath()) & 0x0077, QFileDevice::Permissions());
    }
    void TearDown() override
    {
        UpdateService::resetForTesting();
        AppConfig::resetForTesting();
        TempStoreTest::TearDown();
    }
    QString keyPath() const { return dir.filePath(QStringLiteral("release.pem")); }

    // Signs a manifest for the installer and serves both as published.
    QByteArray publish()
    {
        const QString out = dir.filePath(QStringLiteral("release_manifest.json"));
        const ToolRun run = releaseTool(
            {QStringLiteral("manifest"), QStringLiteral("--installer"), installerPath,
             QStringLiteral("--version"), QStringLiteral("1.2.0"), QStringLiteral("--channel"),
             QStringLiteral("production"), QStringLiteral("--url"), release.installerUrl().toString(),
             QStringLiteral("--private-key"), keyPath(), QStringLiteral("--notes"),
             QStringLiteral("Signed release."), QStringLiteral("--out"), out});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        QFile file(out);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray manifest = file.readAll();
        QFile installer(installerPath);
        EXPECT_TRUE(installer.open(QIODevice::ReadOnly));
        // The installer served is read back from disk, so it is byte for byte the file that was
        // signed.
        serve(manifest, installer.readAll());
        return manifest;
    }
    void serve(const QByteArray &manifest, const QByteArray &installer)
    {
        release.server.on(QStringLiteral("/manifest.json"), FakeHttpServer::Response::json(manifest));
        FakeHttpServer::Response file;
        file.body = installer;
        release.server.on(QStringLiteral("/installer"), file);
    }
    void startProgram()
    {
        // The manifest URL points at the local server and the key is the one keygen printed, so
        // only manifests signed with this key pass.
        loadConfig(dir.path(), {QStringLiteral("UPDATE_MANIFEST_URL=") + release.manifestUrl().toString(),
                                QStringLiteral("UPDATE_PUBLIC_KEY=") + publicKey});
        // The service is reset again after loading, so the instance fetched next is made under the
        // new configuration.
        UpdateService::resetForTesting();
        // Recording exit codes keeps the test process alive when the service asks to exit after
        // starting the installer.
        UpdateService::instance().setProcessExit([this](int code) { exitCodes.append(code); });
    }

    QTemporaryDir dir;
    ReleaseServer release;
    QString marker;
    QString installerPath;
    QString publicKey;
    QList<int> exitCodes;
};

} // namespace

TEST_F(ReleaseToolTest, SignedReleaseIsCheckedDownloadedVerifiedAndStarted)
{
    const QByteArray manifest = publish();
    const auto object = nlohmann::json::parse(manifest.toStdString());
    // byte_size in the manifest is the installer's size on disk.
    EXPECT_EQ(object["byte_size"], QFileInfo(installerPath).size());
    EXPECT_EQ(object["release_notes"], "Signed release.");
    EXPECT_TRUE(object.contains("signature"));

    startProgram();
    UpdateService &service = UpdateService::instance();
    runTask(service.checkForUpdates(true));
    ASSERT_EQ(service.status(), UpdateStatus::updateAvailable)
        << service.errorMessage().value_or(QString()).toStdString();
    runTask(service.downloadAndVerify());
    runTask(service.installUpdateAndRestart());
    // Exactly one exit was requested, with code 0, after the installer was launched.
    EXPECT_EQ(exitCodes, QList<int>{0});
    // The installer runs outside the test, so the marker is polled for up to 5000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 5000));
}

TEST_F(ReleaseToolTest, TamperedInstallerOrManifestIsRefused)
{
    const QByteArray manifest = publish();
    startProgram();
    UpdateService &service = UpdateService::instance();

    // The file on the server is not the one signed for.
    serve(manifest,
          ReleaseServer::scriptInstaller(QStringLiteral("/tmp/elsewhere")).replace("installed", "INSTALLED"));
    runTask(service.checkForUpdates(true));
    ASSERT_EQ(service.status(), UpdateStatus::updateAvailable);
    EXPECT_THROW(runTask(service.downloadAndVerify()), UpdateError);
    EXPECT_EQ(service.errorType(), UpdateErrorType::integrityFailed);

    // The manifest altered to name another file and digest.
    auto object = nlohmann::json::parse(manifest.toStdString());
    const QByteArray evil("#!/bin/sh\ntouch /tmp/evil\n");
    // Size and sha256 are rewritten to match the new script while the signature stays the one made
    // for the old values. The check itself fails with invalidMetadata before anything is
    // downloaded.
    object["byte_size"] = evil.size();
    object["sha256"] = ReleaseServer::sha256Hex(evil).toStdString();
    serve(QByteArray::fromStdString(object.dump(2)), evil);
    runTask(service.checkForUpdates(true));
    EXPECT_EQ(service.status(), UpdateStatus::error);
    EXPECT_EQ(service.errorType(), UpdateErrorType::invalidMetadata);
    EXPECT_EQ(*service.errorMessage(),
              QStringLiteral("Invalid or untrusted release metadata: The release manifest "
                             "signature does not match the configured update key."));
    // Neither attempt ran an installer or requested an exit.
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(exitCodes.isEmpty());
}

TEST_F(ReleaseToolTest, ToolRefusesWhatTheProgramWouldRefuse)
{
    // The version has two parts where the tool demands three, so the manifest command exits
    // non-zero and says so on standard error.
    const ToolRun run =
        releaseTool({QStringLiteral("manifest"), QStringLiteral("--installer"), installerPath,
                     QStringLiteral("--version"), QStringLiteral("1.2"), QStringLiteral("--channel"),
                     QStringLiteral("production"), QStringLiteral("--url"),
                     QStringLiteral("http://downloads.example.com/setup.exe"),
                     QStringLiteral("--private-key"), keyPath()});
    EXPECT_NE(run.code, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Expected format: MAJOR.MINOR.PATCH")))
        << run.err.toStdString();
    // keyPath already holds the key written in SetUp, and a second keygen to the same path exits
    // non-zero.
    EXPECT_NE(releaseTool({QStringLiteral("keygen"), QStringLiteral("--private-key"), keyPath()}).code, 0);
}
