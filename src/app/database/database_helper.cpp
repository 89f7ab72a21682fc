#include "database/database_helper.h"

#include "core/app_paths.h"
#include "core/private_files.h"
#include "database/database_migrations.h"
#include "format/date_time_text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <filesystem>

namespace {
std::unique_ptr<DatabaseHelper> &instanceSlot()
{
    static std::unique_ptr<DatabaseHelper> slot;
    return slot;
}
} // namespace

DatabaseHelper &DatabaseHelper::instance()
{
    auto &slot = instanceSlot();
    if (!slot)
        slot.reset(new DatabaseHelper());
    return *slot;
}

void DatabaseHelper::resetForTesting()
{
    instanceSlot().reset();
}

QString DatabaseHelper::getDatabasePath() const
{
    return QDir(app_paths::supportDirectory()).filePath(QStringLiteral("business.db"));
}

SqliteConnection &DatabaseHelper::database()
{
    if (!m_connection)
        _initDB();
    return *m_connection;
}

void DatabaseHelper::close()
{
    m_connection.reset();
}

namespace {

int userVersion(SqliteConnection &connection)
{
    Statement stmt = connection.prepareOnce(QStringLiteral("PRAGMA user_version"));
    stmt.step();
    return static_cast<int>(std::get<std::int64_t>(stmt.column(0)));
}

void refuseUnknownVersion(int version)
{
    if (version < 0)
        throw StoreError(SQLITE_ERROR, "unknown schema version " + std::to_string(version));
}

// Runs `work` in one transaction on the connection, rolled back when it throws.
template<typename Work> void inTransaction(SqliteConnection &connection, const QString &begin, Work &&work)
{
    connection.execute(begin);
    try {
        work();
        connection.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        if (connection.inTransaction()) {
            try {
                connection.execute(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
        }
        throw;
    }
}

// A database file opened only to read it: read-only where SQLite allows it, read-write when a journal
// left by a crash must be rolled back first. Nothing when SQLite refuses the file.
std::unique_ptr<SqliteConnection> openForCopy(const QString &path)
{
    for (auto mode : {SqliteConnection::Mode::ReadOnly, SqliteConnection::Mode::ReadWrite}) {
        try {
            auto connection = std::make_unique<SqliteConnection>(path, mode);
            connection->touch();
            return connection;
        } catch (const StoreError &) {
        }
    }
    return nullptr;
}

} // namespace

void DatabaseHelper::_initDB()
{
    const QString path = getDatabasePath();
    _discoverLegacyDatabase(path);

    auto connection = std::make_unique<SqliteConnection>(path);
    Executor executor(*connection, Executor::Caching::Off);
    const int stored = userVersion(*connection);
    refuseUnknownVersion(stored);
    // Stores of versions 1 and 2 keep their foreign keys off for the whole run.
    const QString foreignKeys = stored == 1 || stored == 2 ? QStringLiteral("PRAGMA foreign_keys = OFF")
                                                           : QStringLiteral("PRAGMA foreign_keys = ON");
    connection->execute(foreignKeys);
    if (stored != kSchemaVersion) {
        // Tables are rebuilt by renaming them; with enforcement on, SQLite would point the other tables'
        // references at the renamed copy that is then dropped. The mode is set back after the upgrade.
        const bool upgrading = stored > 0 && stored < kSchemaVersion;
        if (upgrading)
            connection->execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        // The schema, the indexes added since and the version change together or not at all.
        inTransaction(*connection, QStringLiteral("BEGIN EXCLUSIVE"), [&] {
            // Another instance may have created or upgraded the store while this one waited for the lock.
            const int current = userVersion(*connection);
            refuseUnknownVersion(current);
            if (current == 0)
                DatabaseMigrations::createV1(executor);
            else if (current < kSchemaVersion)
                DatabaseMigrations::upgrade(executor, current);
            DatabaseMigrations::ensureLedgerIndexes(executor);
            if (current != kSchemaVersion)
                connection->execute(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
        });
        if (upgrading)
            connection->execute(foreignKeys);
    } else {
        // Deferred: a store that has every index opens even when it cannot be written.
        inTransaction(*connection, QStringLiteral("BEGIN"),
                      [&] { DatabaseMigrations::ensureLedgerIndexes(executor); });
    }
    m_connection = std::move(connection);
}

void DatabaseHelper::_discoverLegacyDatabase(const QString &storePath)
{
    const QFileInfo store(storePath);
    const QDir parent(QFileInfo(store.absolutePath()).absolutePath());
    const QStringList candidates = {
        QStringLiteral("Nimbric/Korvane Trade Desk/business.db"),
        QStringLiteral("Nimbric/ledgerbay/business.db"),
        QStringLiteral("ledgerbay/business.db"),
    };
    // Files are compared and copied as SQLite sees them: a journal left by a crash is rolled back first
    // and every copy goes through the online backup, never through the bytes of a file with a journal.
    // Failures here are ignored: the store at its own path is opened as it is.
    std::unique_ptr<SqliteConnection> current;
    bool currentOpened = false;
    for (const QString &relative : candidates) {
        const QString candidatePath = parent.filePath(relative);
        if (QFileInfo(candidatePath).absoluteFilePath() == store.absoluteFilePath())
            continue;
        if (!QFileInfo::exists(candidatePath) || QFileInfo(candidatePath).size() == 0)
            continue;
        const std::unique_ptr<SqliteConnection> source = openForCopy(candidatePath);
        if (!source)
            continue; // not a database, or one SQLite cannot read
        const qint64 candidateSize = QFileInfo(candidatePath).size();
        if (!currentOpened && QFileInfo(storePath).size() > 0) {
            currentOpened = true;
            current = openForCopy(storePath);
        }
        const QFileInfo storeNow(storePath);
        const bool storeEmpty = !storeNow.exists() || storeNow.size() == 0;
        if (candidateSize == 0 || (!storeEmpty && storeNow.size() >= candidateSize))
            continue;

        const QString staging = storePath + QStringLiteral(".discovery_tmp");
        QFile::remove(staging);
        try {
            source->backupTo(staging);
            if (!storeEmpty) {
                const QString backup = storePath + QStringLiteral(".pre_discovery_backup_") +
                                       QString::number(nowLocal().toMSecsSinceEpoch());
                if (current)
                    current->backupTo(backup);
                else if (!QFile::copy(storePath, backup)) // not a database: its bytes are all there is
                    throw std::runtime_error("backup failed");
            }
        } catch (const std::exception &) {
            QFile::remove(staging);
            return;
        }
        current.reset();
        // Whatever journal lies beside the store belongs to the file being replaced.
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(storePath + QLatin1String(suffix));
        std::error_code error;
        std::filesystem::rename(staging.toStdString(), storePath.toStdString(), error);
        if (error)
            QFile::remove(staging);
        return;
    }
}

std::optional<QString> DatabaseHelper::prepareBackup(const QString &label)
{
    const QString path = getDatabasePath();
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QString name = QStringLiteral("backup_") +
                         nowIsoText().replace(QLatin1Char(':'), QLatin1Char('-')) + QLatin1Char('_') + label +
                         QStringLiteral(".db");
    const QDir folder(QFileInfo(path).dir().filePath(QStringLiteral("backups")));
    if (!makeOwnerOnlyDirectory(folder.path()))
        throw std::runtime_error("Could not create the backups folder " + folder.path().toStdString());
    if (m_connection) {
        try {
            m_connection->execute(QStringLiteral("PRAGMA wal_checkpoint(FULL)"));
        } catch (...) {
        }
    }
    return folder.filePath(name);
}

std::optional<QString> DatabaseHelper::createBackup(const QString &label)
{
    const std::optional<QString> target = prepareBackup(label);
    if (!target)
        return std::nullopt;
    if (m_connection) {
        m_connection->backupTo(*target);
    } else {
        SqliteConnection source(getDatabasePath(), SqliteConnection::Mode::ReadWrite);
        source.backupTo(*target);
    }
    return target;
}

Executor DatabaseHelper::executorFor(Executor *executor)
{
    return executor ? *executor : Executor(database());
}

std::int64_t DatabaseHelper::insert(const QString &table, const Row &values, Executor *executor)
{
    return executorFor(executor).insert(table, values);
}

int DatabaseHelper::update(const QString &table, const Row &values, const QString &where,
                           const std::vector<Value> &whereArgs, Executor *executor)
{
    return executorFor(executor).update(table, values, where, whereArgs);
}

int DatabaseHelper::remove(const QString &table, const QString &where, const std::vector<Value> &whereArgs)
{
    return Executor(database()).remove(table, where, whereArgs);
}

Rows DatabaseHelper::query(const QString &table, const QueryOptions &options, Executor *executor)
{
    return executorFor(executor).query(table, options);
}

Rows DatabaseHelper::rawQuery(const QString &sql, const std::vector<Value> &args)
{
    return Executor(database()).rawQuery(sql, args);
}

std::optional<Row> DatabaseHelper::queryById(const QString &table, std::int64_t id, Executor *executor)
{
    return executorFor(executor).queryById(table, id);
}

DatabaseHelper::TransactionGuard::TransactionGuard(SqliteConnection &connection)
    : m_connection(connection)
{
    if (connection.inTransaction()) {
        static int counter = 0;
        m_savepoint = QStringLiteral("sp_%1").arg(++counter);
        connection.execute(QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else {
        // Take the write lock at once, so a busy store is waited for before any work is done.
        connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
    }
}

void DatabaseHelper::TransactionGuard::commit()
{
    m_connection.execute(m_savepoint.isEmpty() ? QStringLiteral("COMMIT")
                                               : QStringLiteral("RELEASE ") + m_savepoint);
    m_done = true;
}

DatabaseHelper::TransactionGuard::~TransactionGuard()
{
    if (m_done)
        return;
    try {
        if (m_savepoint.isEmpty()) {
            if (m_connection.inTransaction())
                m_connection.execute(QStringLiteral("ROLLBACK"));
        } else {
            m_connection.execute(QStringLiteral("ROLLBACK TO ") + m_savepoint);
            m_connection.execute(QStringLiteral("RELEASE ") + m_savepoint);
        }
    } catch (...) {
    }
}
