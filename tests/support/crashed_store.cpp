/*
 * Builds SQLite files for recovery tests with the C API. It makes plain stores of tagged 1 kB
 * rows, and stores frozen mid-transaction with a hot rollback journal beside them. The frozen
 * store is produced in a separate .work database whose file and journal are copied while a
 * transaction is still open. readTaggedStore runs an integrity check before it reports the tag set
 * and the row count.
 */
#include "support/crashed_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace {

void run(sqlite3 *db, const std::string &sql)
{
    char *error = nullptr;
    // Any failure becomes a std::runtime_error that carries SQLite's message; the message buffer
    // is freed before the throw.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "sqlite error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

void addRows(sqlite3 *db, const QString &tag, int rows)
{
    // A recursive CTE counts from 1 to rows and inserts one row per number, each with 1000 random
    // bytes, all in one statement.
    run(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                std::to_string(rows) + ") INSERT INTO t (tag, body) SELECT '" + tag.toStdString() +
                "', randomblob(1000) FROM n");
}

sqlite3 *open(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open " + path.toStdString());
    // DELETE journal mode keeps the rollback journal as a separate -journal file, which
    // writeCrashedStore needs to copy.
    run(db, "PRAGMA journal_mode = DELETE; CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, tag TEXT, "
            "body BLOB)");
    return db;
}

void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy " + from.toStdString());
}

} // namespace

void writeTaggedStore(const QString &path, const QString &tag, int rows)
{
    sqlite3 *db = open(path);
    addRows(db, tag, rows);
    sqlite3_close(db);
}

void writeCrashedStore(const QString &path, const QString &tag, int committedRows, int interruptedRows)
{
    const QString work = path + QStringLiteral(".work");
    sqlite3 *db = open(work);
    addRows(db, tag, committedRows);
    // A tiny page cache makes the transaction write its pages into the file before it commits.
    run(db, "PRAGMA cache_size = 5; BEGIN; UPDATE t SET tag = 'uncommitted', body = randomblob(1000)");
    addRows(db, QStringLiteral("uncommitted"), interruptedRows);
    if (!QFileInfo::exists(work + QStringLiteral("-journal")))
        throw std::runtime_error("the transaction left no journal");
    // Both files are copied while the transaction is open. The copy therefore holds uncommitted
    // pages, and its journal holds the committed originals. The rollback afterwards changes only
    // the work file.
    copyFile(work, path);
    copyFile(work + QStringLiteral("-journal"), path + QStringLiteral("-journal"));
    run(db, "ROLLBACK");
    sqlite3_close(db);
    QFile::remove(work);
}

TaggedContent readTaggedStore(const QString &path)
{
    sqlite3 *db = nullptr;
    TaggedContent content;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt *check = nullptr;
        bool sound = false;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW)
            sound = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
        sqlite3_stmt *stmt = nullptr;
        if (sound &&
            sqlite3_prepare_v2(db, "SELECT group_concat(DISTINCT tag), COUNT(*) FROM t", -1, &stmt,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            // group_concat(DISTINCT tag) joins the distinct tags with commas, so a store that
            // mixes committed and uncommitted rows reports more than one tag.
            content.tag = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            content.rows = sqlite3_column_int(stmt, 1);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return content;
}
