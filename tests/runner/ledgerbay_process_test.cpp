/*
 * Starts the real ledgerbay executable as a child process in an environment of its own.
 * isolatedEnvironment moves the home, data, config and cache folders under a temporary root and
 * points the session bus at nothing. startWithoutNetwork wraps the program in a private network
 * namespace when unshare allows it. One test runs a lone copy with no data/app.so beside it and
 * expects exit code 1 with that path in the errors. The other runs the build's executable from an
 * empty working folder and expects it still to be running after three seconds.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Keeps the program away from the real user's data, settings and credential store.
QProcessEnvironment isolatedEnvironment(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        // Each variable gets its own lowercased folder, so a root of /tmp/x gives HOME=/tmp/x/home
        // and XDG_DATA_HOME=/tmp/x/xdg_data_home.
        const QString dir = root + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        env.insert(QString::fromLatin1(name), dir);
    }
    // The socket path does not exist, so no session bus can be reached.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + root + QStringLiteral("/no-bus"));
    return env;
}

// The module checks the internet at start; where a private network namespace can be had, its probes stay
// on this machine.
void startWithoutNetwork(QProcess &process, const QString &program, const QStringList &arguments)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    // A trial run of true shows whether this machine permits a network namespace. If it does not,
    // the program starts normally, with the network.
    if (!unshare.isEmpty() && QProcess::execute(unshare, {QStringLiteral("--net"), QStringLiteral("--"),
                                                          QStringLiteral("true")}) == 0) {
        process.start(unshare,
                      QStringList{QStringLiteral("--net"), QStringLiteral("--"), program} + arguments);
        return;
    }
    process.start(program, arguments);
}

} // namespace

TEST(LedgerbayProcess, WithoutItsModuleItEndsWithExitCodeOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A copy alone in the temporary folder has no data folder next to it.
    const QString executable = dir.filePath(QStringLiteral("ledgerbay"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LEDGERBAY_EXECUTABLE), executable));
    ASSERT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("data"))));

    QProcess process;
    process.setProcessEnvironment(isolatedEnvironment(dir.filePath(QStringLiteral("env"))));
    process.setWorkingDirectory(dir.path());
    process.start(executable, {});
    ASSERT_TRUE(process.waitForFinished(30000)) << "still running";

    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1) << errors.toStdString();
    // The temporary folder may be reached through a symbolic link, so the expected module path is
    // built from its canonical form.
    const QString expectedModule = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/data/app.so");
    EXPECT_TRUE(errors.contains(expectedModule)) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Failed to create view controller."))) << errors.toStdString();
}

TEST(LedgerbayProcess, FindsItsModuleFromAnyWorkingDirectoryAndKeepsRunning)
{
    QTemporaryDir workingDir;
    ASSERT_TRUE(workingDir.isValid());
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(LEDGERBAY_BUILD_DIR "/data/app.so")));

    QProcess process;
    process.setProcessEnvironment(isolatedEnvironment(workingDir.filePath(QStringLiteral("env"))));
    process.setWorkingDirectory(workingDir.path());
    startWithoutNetwork(process, QStringLiteral(LEDGERBAY_EXECUTABLE), {QStringLiteral("--an-argument")});
    ASSERT_TRUE(process.waitForStarted(10000));

    // Ending within three seconds counts as failure, and the exit code and errors are then shown.
    const bool ended = process.waitForFinished(3000);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_FALSE(ended) << "exit code " << process.exitCode() << ": " << errors.toStdString();
    EXPECT_EQ(process.state(), QProcess::Running);
    // The process is killed and waited for, so it does not outlive the test.
    process.kill();
    process.waitForFinished(10000);
}
