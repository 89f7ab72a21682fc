/*
 * Copies one tenant's rows from the cloud PostgreSQL tables into a fresh SQLite store made by the
 * application's own schema code, marks every row as already synced, and compares the two financial
 * audits. restoreTenant opens a read-only repeatable-read transaction, so every page that
 * restoreTable reads comes from one snapshot. SupportFolderGuard points the process's
 * DatabaseHelper at a work folder while the store is filled, in one local transaction with foreign
 * keys off. The guard resets the helper before the file is renamed into the target folder.
 */
#include "cloud_restore.h"

#include "cloud_schema.h"
#include "pg_connection.h"

#include "core/app_paths.h"
#include "database/bill_listing_index.h"
#include "database/database_helper.h"
#include "database/payment_listing_index.h"
#include "database/sync_bookkeeping.h"
#include "database/sync_journal.h"
#include "format/date_time_text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace cloud_restore {

namespace {

using json = nlohmann::ordered_json;
using cloud_schema::ColumnType;

// Rows per keyset page; a page shorter than this ends a table's read loop.
constexpr int kPageRows = 2000;

// Turns one cloud cell, given in PostgreSQL's text form, into a local value. A SQL null becomes
// monostate, and integers and reals are parsed from base-10 text. A boolean becomes 1 only for the
// text "t", so "f" gives 0. Text stays as it is.
Value localValue(const std::optional<std::string> &text, ColumnType type)
{
    if (!text)
        return std::monostate{};
    switch (type) {
    case ColumnType::Integer:
        return static_cast<std::int64_t>(std::strtoll(text->c_str(), nullptr, 10));
    case ColumnType::Real:
        return std::strtod(text->c_str(), nullptr);
    case ColumnType::Boolean:
        return std::int64_t{*text == "t" ? 1 : 0};
    case ColumnType::Text:
        break;
    }
    return QString::fromStdString(*text);
}

// Copies every row of one table for the tenant and returns how many were inserted. The column list
// is built once, in schema order, from the columns that have a local counterpart. Select column
// c+1 therefore lines up with insert placeholder c+1, after the leading local_id/id pair.
long long restoreTable(PgConnection &cloud, Executor &store, const cloud_schema::Table &table,
                       const std::string &tenant)
{
    std::vector<const cloud_schema::Column *> columns;
    std::string select = "SELECT local_id";
    QString insert = QStringLiteral("INSERT INTO %1 (id").arg(QString::fromStdString(table.local));
    QString placeholders = QStringLiteral("?");
    for (const cloud_schema::Column &c : table.columns) {
        if (!c.local)
            continue;
        columns.push_back(&c);
        select += ", " + cloud_schema::quoteIdentifier(c.name);
        insert += QStringLiteral(", ") + QString::fromStdString(c.name);
        placeholders += QStringLiteral(", ?");
    }
    // Local users rows need a password_hash that the cloud copy does not carry, so each row binds
    // one extra column to an empty string.
    const bool users = table.local == "users";
    if (users) {
        insert += QStringLiteral(", password_hash");
        placeholders += QStringLiteral(", ?");
    }
    insert += QStringLiteral(") VALUES (") + placeholders + QLatin1Char(')');
    select += " FROM " + cloud_schema::quoteIdentifier(table.cloud) +
              " WHERE tenant_id = $1 AND local_id > $2 ORDER BY local_id LIMIT " + std::to_string(kPageRows);

    long long restored = 0;
    // Keyset paging asks for ids above the last one seen, starting below every possible id. With
    // 4500 rows the pages hold 2000, 2000 and 500 rows, and the short third page ends the loop.
    // With exactly 4000 rows a fourth, empty query is needed to stop.
    long long after = std::numeric_limits<long long>::min();
    for (;;) {
        const PgResult page = cloud.exec(select, {tenant, std::to_string(after)});
        for (int r = 0; r < page.rows(); ++r) {
            std::vector<Value> values;
            values.reserve(columns.size() + 2);
            // The cloud's local_id becomes the local id and also the cursor for the next page.
            // This works because the query orders by local_id.
            after = std::strtoll(page.text(r, 0).c_str(), nullptr, 10);
            values.emplace_back(static_cast<std::int64_t>(after));
            for (std::size_t c = 0; c < columns.size(); ++c)
                values.push_back(localValue(page.value(r, static_cast<int>(c) + 1), columns[c]->type));
            if (users)
                values.emplace_back(QString(QLatin1String("")));
            store.execute(insert, values);
        }
        restored += page.rows();
        if (page.rows() < kPageRows)
            return restored;
    }
}

// Compares one audit figure from each side. When either is a float, they match within 0.005:
// 100.004 against 100 matches, 100.006 does not. Otherwise the integers must be equal. Anything
// non-numeric never matches, so it is reported as a mismatch.
bool sameFigure(const json &a, const json &b)
{
    if (!a.is_number() || !b.is_number())
        return false;
    if (a.is_number_float() || b.is_number_float())
        return std::fabs(a.get<double>() - b.get<double>()) <= 0.005;
    return a.get<long long>() == b.get<long long>();
}

// The support folder and the store of the process, put back when the restore ends.
struct SupportFolderGuard
{
    // Captured when the guard is built, before restoreTenant repoints the support folder.
    QString previous = app_paths::supportDirectory();
    ~SupportFolderGuard()
    {
        // The helper is reset before the folder is put back, so the restored store is released
        // while it still sits at its work path, ahead of the rename.
        DatabaseHelper::resetForTesting();
        app_paths::setSupportDirectoryForTesting(previous);
    }
};

} // namespace

Report restoreTenant(const std::string &databaseUrl, const std::string &tenant, const QString &outDir,
                     const std::function<void(const std::string &)> &progress)
{
    const auto say = [&](const std::string &line) {
        if (progress)
            progress(line);
    };
    if (tenant.empty())
        throw std::runtime_error("A tenant id is needed");
    const QDir target(outDir);
    if (!QDir().mkpath(target.absolutePath()))
        throw std::runtime_error("Cannot create the folder " + outDir.toStdString());
    const QString storePath = target.absoluteFilePath(QStringLiteral("business.db"));
    // Checked before any cloud connection is made, so an existing store is never touched.
    if (QFileInfo::exists(storePath))
        throw std::runtime_error(storePath.toStdString() + " already exists; choose an empty folder");

    PgConnection cloud(databaseUrl);
    // Every cloud read below, the audit call included, runs in this read-only snapshot. The copied
    // rows and the cloud audit therefore describe the same moment. It is committed only after the
    // audit.
    PgTransaction snapshot(cloud, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    // Confirms that the database has the backup's marker table and audit function before any
    // tenant data is read.
    if (cloud
            .exec("SELECT to_regclass('neon_roles') IS NOT NULL AND "
                  "to_regprocedure('neon_verify_tenant_financial_totals(text)') IS NOT NULL")
            .text(0, 0) != "t")
        throw std::runtime_error("This database holds no cloud backup tables");
    if (cloud.exec("SELECT 1 FROM tenants WHERE id = $1", {tenant}).rows() == 0)
        throw std::runtime_error("This database holds no backup of " + tenant);

    // Built two folders down, where no older installation can be taken over, and moved when complete.
    QDir work(target.absoluteFilePath(QStringLiteral(".ledgerbay-restore")));
    // Clears anything an earlier run left in the work folder.
    work.removeRecursively();
    const QString workFolder = work.absoluteFilePath(QStringLiteral("store"));
    if (!QDir().mkpath(workFolder))
        throw std::runtime_error("Cannot create " + workFolder.toStdString());

    Report report;
    try {
        // The guard lives only inside the try block. The store is therefore reset and the old
        // support folder restored both on failure and before the rename below.
        SupportFolderGuard guard;
        app_paths::setSupportDirectoryForTesting(workFolder);
        DatabaseHelper::resetForTesting();
        DatabaseHelper &helper = DatabaseHelper::instance();
        SqliteConnection &connection = helper.database(); // the schema of a new store, with its first rows
        // Rows arrive table by table; their references are checked once all are in.
        connection.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        const auto &tables = cloud_schema::tables();
        // All deletes, inserts and bookkeeping run in one local transaction, so a throw partway
        // through commits none of them.
        helper.transaction([&](Executor &store) {
            // The new store's first rows are deleted, in reverse table order, before any table is
            // filled, so only the cloud's rows remain.
            for (auto t = tables.rbegin(); t != tables.rend(); ++t)
                store.execute(QStringLiteral("DELETE FROM %1").arg(QString::fromStdString(t->local)));
            for (const cloud_schema::Table &table : tables) {
                const long long rows = restoreTable(cloud, store, table, tenant);
                report.rows.emplace_back(table.local, rows);
                say("Restored " + table.local + " (" + std::to_string(rows) + " rows)");
            }
            // The listing indexes are derived from bills and payments, so they are rebuilt only
            // once every table is in.
            bill_listing::rebuild(store);
            payment_listing::rebuild(store);
            // The store now equals the cloud copy: nothing is waiting to be sent.
            const QString now = nowIsoText();
            for (const auto &[table, rows] : report.rows) {
                const QString name = QString::fromStdString(table);
                const Rows last =
                    store.rawQuery(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM %1").arg(name));
                store.execute(
                    QStringLiteral("INSERT OR REPLACE INTO sync_metadata (table_name, last_synced_at, "
                                   "last_synced_id, records_synced, sync_status, checksum, updated_at) "
                                   "VALUES (?, ?, ?, ?, 'synced', NULL, ?)"),
                    {name, now, last.front().cells().front().second, static_cast<std::int64_t>(rows), now});
                // Every restored row is the cloud's: later changes to it are journaled for the next run.
                const Value lastId = last.front().cells().front().second;
                sync_journal::watchUpTo(
                    store, name,
                    std::holds_alternative<std::int64_t>(lastId) ? std::get<std::int64_t>(lastId) : 0);
            }
            // Clears pending change records, so nothing already in the cloud is queued for sending
            // again.
            store.execute(QStringLiteral("DELETE FROM sync_changes"));
            long long total = 0;
            for (const auto &entry : report.rows)
                total += entry.second;
            // Logs one completed restore run, counting every row as both total and synced. The
            // session id is restore_ followed by the current milliseconds since the epoch.
            store.execute(
                QStringLiteral("INSERT INTO sync_log (sync_session_id, sync_type, status, total_records, "
                               "synced_records, failed_records, backup_path, error_message, started_at, "
                               "completed_at) VALUES (?, 'restore', 'completed', ?, ?, 0, NULL, NULL, ?, ?)"),
                {QStringLiteral("restore_%1").arg(QDateTime::currentMSecsSinceEpoch()),
                 static_cast<std::int64_t>(total), static_cast<std::int64_t>(total), now, now});
        });
        Executor executor(connection);
        // Runs after the transaction has committed. Each row of foreign_key_check names a child
        // row whose parent is absent, and it becomes a warning rather than an error.
        for (const Row &problem : executor.rawQuery(QStringLiteral("PRAGMA foreign_key_check"))) {
            const auto text = [](const Value &v) {
                return std::holds_alternative<QString>(v)        ? std::get<QString>(v).toStdString()
                       : std::holds_alternative<std::int64_t>(v) ? std::to_string(std::get<std::int64_t>(v))
                                                                 : std::string("?");
            };
            report.warnings.push_back(text(problem.value(u"table")) + " row " +
                                      text(problem.value(u"rowid")) + " refers to a missing " +
                                      text(problem.value(u"parent")) + " row");
        }
        // Turned back on only after the check, for the audit and any later use of this connection.
        connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        report.localAudit = SyncBookkeeping(helper).getFinancialAuditSummary();
    } catch (...) {
        // The half-built store is removed before the error is passed on.
        work.removeRecursively();
        throw;
    }
    const PgResult cloudAudit = cloud.exec("SELECT neon_verify_tenant_financial_totals($1)::text", {tenant});
    report.cloudAudit = json::parse(cloudAudit.text(0, 0), nullptr, false);
    snapshot.commit();
    // Only the local audit's keys are checked: a key missing from the cloud figures, or a
    // differing value, is a mismatch. Keys that only the cloud has are ignored.
    for (const auto &[key, value] : report.localAudit.items()) {
        if (!report.cloudAudit.contains(key) || !sameFigure(value, report.cloudAudit[key]))
            report.mismatches.push_back(key);
    }

    // The file moves into outDir only now. If the move fails, the work folder is dropped and
    // outDir is left without a business.db.
    if (!QFile::rename(QDir(workFolder).filePath(QStringLiteral("business.db")), storePath)) {
        work.removeRecursively();
        throw std::runtime_error("Cannot move the restored store to " + storePath.toStdString());
    }
    work.removeRecursively();
    report.storePath = storePath;
    return report;
}

} // namespace cloud_restore
