#include "database/database_helper.h"

#include "core/app_paths.h"
#include "database/database_migrations.h"
#include "format/date_time_text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

void DatabaseHelper::_initDB()
{
    const QString path = getDatabasePath();
    _discoverLegacyDatabase(path);

    auto connection = std::make_unique<SqliteConnection>(path);
    Executor executor(*connection);
    const Row version = executor.rawQuery(QStringLiteral("PRAGMA user_version")).front();
    const auto stored = static_cast<int>(std::get<std::int64_t>(version.cells().front().second));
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
        connection->execute(QStringLiteral("BEGIN EXCLUSIVE"));
        try {
            if (stored == 0)
                DatabaseMigrations::createV1(executor);
            else if (upgrading)
                DatabaseMigrations::upgrade(executor, stored);
            connection->execute(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
            connection->execute(QStringLiteral("COMMIT"));
        } catch (...) {
            if (connection->inTransaction()) {
                try {
                    connection->execute(QStringLiteral("ROLLBACK"));
                } catch (...) {
                }
            }
            throw; // the connection closes with it; the next use tries again
        }
        if (upgrading)
            connection->execute(foreignKeys);
    }
    DatabaseMigrations::ensureLedgerIndexes(executor);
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
    for (const QString &relative : candidates) {
        const QFileInfo candidate(parent.filePath(relative));
        if (!candidate.exists() || candidate.size() == 0)
            continue;
        if (candidate.absoluteFilePath() == store.absoluteFilePath())
            continue;
        const bool storeEmpty = !store.exists() || store.size() == 0;
        if (!storeEmpty && store.size() >= candidate.size())
            continue;
        // Failures here are ignored: the store at its own path is opened as it is.
        if (!storeEmpty) {
            const QString backup = storePath + QStringLiteral(".pre_discovery_backup_")
                                   + QString::number(nowLocal().toMSecsSinceEpoch());
            if (!QFile::copy(storePath, backup))
                return;
        }
        const QString staging = storePath + QStringLiteral(".discovery_tmp");
        QFile::remove(staging);
        if (!QFile::copy(candidate.absoluteFilePath(), staging))
            return;
        QFile::remove(storePath);
        QFile::rename(staging, storePath);
        return;
    }
}

std::optional<QString> DatabaseHelper::createBackup(const QString &label)
{
    const QString path = getDatabasePath();
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QString name = QStringLiteral("backup_") + nowIsoText().replace(QLatin1Char(':'), QLatin1Char('-'))
                         + QLatin1Char('_') + label + QStringLiteral(".db");
    const QDir folder(QFileInfo(path).dir().filePath(QStringLiteral("backups")));
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        throw std::runtime_error("Could not create the backups folder " + folder.path().toStdString());
    if (m_connection) {
        try {
            m_connection->execute(QStringLiteral("PRAGMA wal_checkpoint(FULL)"));
        } catch (...) {
        }
    }
    const QString target = folder.filePath(name);
    QFile source(path);
    if (!source.copy(target))
        throw std::runtime_error("Could not copy the store to " + target.toStdString() + ": "
                                 + source.errorString().toStdString());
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
    m_connection.execute(m_savepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_savepoint);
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
