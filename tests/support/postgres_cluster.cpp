/*
 * Runs one PostgreSQL server per test process and hands out fresh databases on it. shared() builds
 * the cluster on first use, and the constructor calls start(). start() finds the binaries, makes a
 * temporary root with a random superuser password, runs initdb, then starts pg_ctl on a probed
 * free port. Any failure leaves a reason in m_error. runTool runs each server program, as nobody
 * through runuser when the process is root. The destructor stops the server with an immediate
 * shutdown.
 */
#include "support/postgres_cluster.h"

#include "pg_connection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>

#include <unistd.h>

namespace {

// Checks three places in order: an environment variable taken as is, then pg_config --bindir if
// initdb is there, then /usr/lib/postgresql subfolders in reverse name order. An empty result
// means none was found.
QString findBinDir()
{
    const QByteArray configured = qgetenv("LEDGERBAY_PG_BINDIR");
    if (!configured.isEmpty())
        return QString::fromLocal8Bit(configured);
    QProcess config;
    config.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    if (config.waitForFinished(10000) && config.exitCode() == 0) {
        const QString dir = QString::fromLocal8Bit(config.readAllStandardOutput()).trimmed();
        if (QFile::exists(dir + QStringLiteral("/initdb")))
            return dir;
    }
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString &v : found) {
        if (QFile::exists(versions.filePath(v + QStringLiteral("/bin/initdb"))))
            return versions.filePath(v + QStringLiteral("/bin"));
    }
    return {};
}

// Listens on port 0 to get a free local port, and returns 0 if listening fails. The probe closes
// on return, so the port can be taken again before the server binds it.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

PostgresCluster &PostgresCluster::shared()
{
    // As a function-local static, it is built on the first call and destroyed at process exit,
    // which stops the server.
    static PostgresCluster cluster;
    return cluster;
}

PostgresCluster::PostgresCluster()
{
    m_running = start();
}

PostgresCluster::~PostgresCluster()
{
    if (m_running)
        runTool(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), m_root->filePath(QStringLiteral("data")), QStringLiteral("-m"),
                 QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
}

bool PostgresCluster::runTool(const QString &tool, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = m_binDir + QLatin1Char('/') + tool;
    // As root, each tool runs as nobody through runuser, with the program and its arguments after
    // --.
    if (m_asNobody)
        process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"),
                                                             QStringLiteral("--"), program} +
                                                     arguments);
    else
        process.start(program, arguments);
    // Success needs the process to finish within 120 seconds, exit normally and return code 0.
    // Merged stdout and stderr are captured even when it fails.
    const bool finished = process.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PostgresCluster::start()
{
    m_binDir = findBinDir();
    if (m_binDir.isEmpty()) {
        m_error = QStringLiteral("initdb not found (install the postgresql package)");
        return false;
    }
    // As root the cluster runs as nobody, who must reach the folder: /tmp rather than a private TMPDIR.
    const QString base =
        geteuid() == 0 && QDir(QStringLiteral("/tmp")).exists() ? QStringLiteral("/tmp") : QDir::tempPath();
    m_root = std::make_unique<QTemporaryDir>(base + QStringLiteral("/ledgerbay-pg-XXXXXX"));
    if (!m_root->isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // The password is a random 64-bit number in hex, written to a file for initdb's --pwfile.
    m_password = QString::number(QRandomGenerator::system()->generate64(), 16);
    const QString passwordFile = m_root->filePath(QStringLiteral("password"));
    {
        QFile file(passwordFile);
        if (!file.open(QIODevice::WriteOnly)) {
            m_error = QStringLiteral("cannot write the password file");
            return false;
        }
        file.write(m_password.toUtf8() + '\n');
    }
    const QString sockets = m_root->filePath(QStringLiteral("sockets"));
    QDir().mkpath(sockets);
    // initdb refuses to run as root: the cluster belongs to "nobody" then.
    if (geteuid() == 0) {
        if (QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty()) {
            m_error = QStringLiteral("running as root and runuser is missing");
            return false;
        }
        m_asNobody = true;
        // The whole root is handed to nobody, including the password file and socket folder, so
        // initdb and the server can use it.
        QProcess chown;
        chown.start(QStringLiteral("chown"),
                    {QStringLiteral("-R"), QStringLiteral("nobody:"), m_root->path()});
        if (!chown.waitForFinished(10000) || chown.exitCode() != 0) {
            m_error = QStringLiteral("cannot give the temporary folder to nobody");
            return false;
        }
    }
    QString output;
    const QString data = m_root->filePath(QStringLiteral("data"));
    // scram-sha-256 makes every connection need the password, and --no-sync skips flushing to
    // disk.
    if (!runTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("postgres"),
                  QStringLiteral("--pwfile=") + passwordFile, QStringLiteral("-A"),
                  QStringLiteral("scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
                 &output)) {
        m_error = QStringLiteral("initdb failed: ") + output;
        return false;
    }
    // A port taken between the probe and the start gets another try.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freePort();
        const QString options = QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -k %2 -c fsync=off "
                                               "-c synchronous_commit=off -c full_page_writes=off")
                                    .arg(m_port)
                                    .arg(sockets);
        if (runTool(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), data, QStringLiteral("-l"),
                     m_root->filePath(QStringLiteral("server.log")), QStringLiteral("-o"), options,
                     QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                     QStringLiteral("start")},
                    &output))
            return true;
    }
    // After three failed starts, the server log, if readable, is appended to pg_ctl's output in
    // the error.
    QFile log(m_root->filePath(QStringLiteral("server.log")));
    m_error = QStringLiteral("the server did not start: ") + output +
              (log.open(QIODevice::ReadOnly) ? QStringLiteral("\n") + QString::fromLocal8Bit(log.readAll())
                                             : QString());
    return false;
}

QString PostgresCluster::connectionString(const QString &database, const QString &user,
                                          const QString &password) const
{
    return QStringLiteral("postgresql://%1:%2@127.0.0.1:%3/%4")
        .arg(user, password.isEmpty() ? m_password : password)
        .arg(m_port)
        .arg(database);
}

QString PostgresCluster::createDatabase()
{
    // Names run test_1, test_2 and so on per cluster, so each call creates a new database.
    const QString name = QStringLiteral("test_%1").arg(++m_databases);
    PgConnection admin(connectionString(QStringLiteral("postgres")).toStdString());
    admin.exec("CREATE DATABASE " + name.toStdString());
    return connectionString(name);
}
