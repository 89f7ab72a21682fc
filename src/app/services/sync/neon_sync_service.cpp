/*
 * Runs the cloud sync and the local discovery summary behind the single service instance kept in
 * `slot`. Counts, sums and audits over whole tables go through `apart`, which runs them in a
 * worker on a read-only connection of its own, and `take`, which returns the result or rethrows
 * the worker's exception; `g_workersRunning` counts the pending ones so `resetForTesting` can wait
 * for them. A run makes a backup, opens a session, fixes the journal head, and then works through
 * each table in `tableMap` order. For each table it first re-sends or deletes the journaled rows
 * at or below the mark, then pages through the rows above the start, moving the mark after each
 * accepted page. It ends with a reconciliation against the cloud. Every stage is published through
 * `setProgress`, and failures end in the snapshot built by `fail`.
 */
#include "services/sync/neon_sync_service.h"

#include "core/debug_log.h"
#include "core/value_json.h"
#include "database/database_helper.h"
#include "database/sqlite/sqlite_connection.h"
#include "database/sync_bookkeeping.h"
#include "database/sync_journal.h"
#include "format/date_time_text.h"
#include "models/model_parsing.h"
#include "services/auth_service.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

using Json = NeonSyncService::Json;

// A function-local static owns the instance, so `resetForTesting` can destroy it and the next
// `instance()` call builds a fresh one.
std::unique_ptr<NeonSyncService> &slot()
{
    static std::unique_ptr<NeonSyncService> s;
    return s;
}

// Runs `work` in a worker on a read-only connection of its own to the store: counting or summing a whole
// table of a large store takes a good part of a second, and the window keeps answering meanwhile. The
// work's exception is thrown here.
int g_workersRunning = 0; // started by apart and not yet taken

// The worker's result paired with any exception it caught. On failure the result is
// default-constructed, so every Result used here must be default-constructible.
template<typename Result> using Apart = std::pair<Result, std::exception_ptr>;

// The type `work` returns when called with a connection and the database path.
template<typename Work>
using ApartResult = decltype(std::declval<Work &>()(std::declval<SqliteConnection &>(), QString()));

// Starts `work` in a worker on a read-only connection of its own to the store: counting or summing a whole
// table of a large store takes a good part of a second, and the window keeps answering meanwhile. The
// awaited result goes through take.
template<typename Work> QFuture<Apart<ApartResult<Work>>> apart(Work work)
{
    using Result = ApartResult<Work>;
    // Raised on the calling thread before the worker starts and lowered only in `take`, so the
    // count stays up until the awaited result has been taken.
    ++g_workersRunning;
    return QtConcurrent::run(
        [path = DatabaseHelper::instance().getDatabasePath(), work = std::move(work)]() -> Apart<Result> {
            try {
                // Each worker opens its own read-only connection, which is closed when the
                // worker's scope ends.
                SqliteConnection connection(path, SqliteConnection::Mode::ReadOnly);
                return {work(connection, path), nullptr};
            } catch (...) {
                // The exception is kept, not allowed to escape the worker thread, so `take` can
                // rethrow it on the awaiting side.
                return {Result(), std::current_exception()};
            }
        });
}

// The worker's result, or its exception thrown here.
template<typename Result> Result take(Apart<Result> done)
{
    // Lowered before any rethrow, so a failed worker is counted out too.
    --g_workersRunning;
    if (done.second)
        std::rethrow_exception(done.second);
    return std::move(done.first);
}

// A local row as the cloud takes it: tenant and local id set, id removed, flags as booleans, and no
// password hash ever.
Json prepare(const Row &row, const QString &table, const QString &tenantId)
{
    // An ordered object, so columns keep the row's order. `tenant_id` and `local_id` are written
    // after the loop and so replace any columns of those names.
    Json record = Json::object();
    for (const auto &[column, value] : row) {
        if (column == QLatin1String("id"))
            continue;
        if (table == QLatin1String("users") && column == QLatin1String("password_hash"))
            continue;
        if (column == QLatin1String("is_active")) {
            // Only the value 1 becomes true; 0 and every other value become false.
            record["is_active"] = asInt(value) == 1;
            continue;
        }
        record[column.toStdString()] = valueToJson(value);
    }
    record["tenant_id"] = tenantId.toStdString();
    // `id` was skipped in the loop, so the local id reaches the cloud only under this key.
    record["local_id"] = asInt(row.value(u"id"));
    return record;
}

// Comma-separated question marks for an IN list: 3 gives "?, ?, ?" and 0 gives an empty string.
QString placeholders(std::size_t count)
{
    QStringList marks;
    for (std::size_t i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

// The run's work on one table: journaled rows first, then the rows above the mark.
struct TablePlan
{
    QString local;
    QString cloud;
    std::int64_t mark = 0;      // last synced id before the run
    std::int64_t start = 0;     // where the new rows start
    std::int64_t journaled = 0; // distinct rows with a journaled change at or below the mark
    std::int64_t newRows = 0;   // rows above start
    // Rows this table will send in the run; for example, 4 journaled plus 50 new gives 54.
    std::int64_t count() const { return journaled + newRows; }
};

} // namespace

NeonSyncService &NeonSyncService::instance()
{
    // Built lazily with `new` because the constructor is private, which `std::make_unique` could
    // not reach.
    if (!slot())
        slot().reset(new NeonSyncService());
    return *slot();
}

void NeonSyncService::resetForTesting()
{
    // Work in a worker resumes on the instance: it finishes first.
    QDeadlineTimer deadline(30000);
    // Events are processed so that awaiting coroutines can resume and call `take`. After 30
    // seconds the instance is destroyed even if workers remain.
    while (g_workersRunning > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    slot().reset();
}

const QList<QPair<QString, QString>> &NeonSyncService::tableMap()
{
    // Built once, in the order of the synced tables; for example, "users" pairs with "neon_users".
    static const QList<QPair<QString, QString>> map = [] {
        QList<QPair<QString, QString>> pairs;
        for (const QString &table : sync_journal::syncedTables())
            pairs.append({table, QStringLiteral("neon_") + table});
        return pairs;
    }();
    return map;
}

QString NeonSyncService::tenantIdFor(const QString &userName)
{
    QString id = userName;
    id.replace(QLatin1Char('@'), QLatin1Char('_')).replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("tenant_") + id;
}

QString NeonSyncService::tenantId() const
{
    const auto &user = AuthService::instance().currentUser();
    // Used by a run with nobody signed in.
    return tenantIdFor(user ? user->username : m_fallbackUser);
}

void NeonSyncService::setProgress(SyncProgress progress)
{
    // Every snapshot change is announced to listeners.
    m_progress = std::move(progress);
    notifyListeners();
}

QCoro::Task<std::optional<QString>> NeonSyncService::makeBackup()
{
    QString error;
    try {
        DatabaseHelper &db = DatabaseHelper::instance();
        const std::optional<QString> target = db.prepareBackup(QLatin1String(kBackupLabel));
        // When no backup target is prepared, this returns nullopt without logging anything.
        if (!target)
            co_return std::nullopt;
        // The copy is made on a connection of its own in a worker, so the window keeps answering.
        QFuture<QString> copy = QtConcurrent::run([source = db.getDatabasePath(), target = *target] {
            try {
                // A failed copy removes its partial file and hands back the message instead of
                // throwing out of the worker.
                SqliteConnection(source, SqliteConnection::Mode::ReadWrite).backupTo(target);
                return QString();
            } catch (const std::exception &e) {
                QFile::remove(target);
                return QString::fromUtf8(e.what());
            }
        });
        // Resumes on this side once the worker's copy has finished.
        error = co_await copy;
        if (error.isEmpty()) {
            // Old backups are pruned only after a new one has succeeded.
            pruneBackups();
            co_return target;
        }
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // Every failure ends here as a log line and a nullopt. The caller carries on with no backup
    // path.
    debugLog(QStringLiteral("Pre-sync safety backup notice: ") + error);
    co_return std::nullopt;
}

void NeonSyncService::pruneBackups()
{
    // The backups folder sits beside the database file.
    QDir folder(
        QFileInfo(DatabaseHelper::instance().getDatabasePath()).dir().filePath(QStringLiteral("backups")));
    // The names start with the time they were made, so name order is age order.
    const QStringList backups =
        folder.entryList({QStringLiteral("backup_*_%1.db").arg(QLatin1String(kBackupLabel))}, QDir::Files,
                         QDir::Name | QDir::Reversed);
    // Reversed name order puts the newest first, so the first `kKeptBackups` are kept; with 5
    // files, the 2 oldest are removed.
    for (qsizetype i = kKeptBackups; i < backups.size(); ++i)
        folder.remove(backups[i]);
}

QCoro::Task<NeonSyncService::Json> NeonSyncService::discoverLocalRecords()
{
    // Listeners learn of the flag before the worker starts.
    m_discovering = true;
    notifyListeners();
    std::optional<Json> found;
    try {
        auto counting = apart([](SqliteConnection &connection, const QString &path) {
            return SyncBookkeeping(connection, path).discoverLocalDatabaseSummary();
        });
        found = take(co_await counting);
    } catch (...) {
        // The flag is cleared and announced, and `m_discovery` keeps its previous value, before
        // the error goes on to the awaiting caller.
        m_discovering = false;
        notifyListeners();
        throw;
    }
    m_discovering = false;
    m_discovery = std::move(found);
    notifyListeners();
    // A copy: the task's result is moved out of whatever co_return names.
    Json summary = *m_discovery;
    co_return summary;
}

QCoro::Task<SyncProgress> NeonSyncService::startCloudSynchronization(bool historical)
{
    // While a run is under way, no second run starts.
    if (m_progress.isRunning()) {
        SyncProgress current = m_progress; // the task's result is moved out of what co_return names
        co_return current;
    }

    DatabaseHelper &db = DatabaseHelper::instance();
    SyncBookkeeping book(db);
    // `m_config` is used when it was set; otherwise the app configuration is read fresh for every
    // run.
    NeonSyncClient client(m_config.value_or(NeonSyncConfig::fromAppConfig()));
    // The session id is made unique by the current time in milliseconds.
    const QString sessionId = QStringLiteral("sync_%1").arg(QDateTime::currentMSecsSinceEpoch());
    const SyncStage uploading =
        historical ? SyncStage::uploadingHistoricalData : SyncStage::uploadingIncrementalData;
    const int tableCount = static_cast<int>(tableMap().size());

    SyncProgress p;
    p.stage = SyncStage::creatingSafetyBackup;
    p.message = QStringLiteral("Creating local safety backup before cloud synchronization...");
    p.progress = 0.1;
    setProgress(p);

    // Builds the failed snapshot from the run's backup path, counts and current table, publishes
    // it, and returns a copy of it.
    const auto fail = [&](const QString &message, const QString &error) {
        SyncProgress failed;
        failed.stage = SyncStage::failed;
        failed.message = message;
        failed.error = error;
        failed.backupPath = p.backupPath;
        failed.recordsSynced = p.recordsSynced;
        failed.tablesCompleted = p.tablesCompleted;
        failed.currentTable = p.currentTable;
        setProgress(failed);
        return m_progress;
    };

    // Nothing is sent, and no secret leaves, unless the address is safe for it.
    if (const QString problem = client.transportProblem(); !problem.isEmpty())
        co_return fail(QStringLiteral("Cloud sync is not configured: ") + problem, problem);

    QString tenant;
    QString batchError;
    // Tells the catch block whether the session still needs closing as interrupted.
    bool sessionOpen = false;
    std::int64_t failedRecords = 0;
    std::int64_t totalRecords = 0;
    try {
        tenant = tenantId();
        db.database(); // a store not opened yet has no file to back up
        p.backupPath = co_await makeBackup();
        // The session opens even when the backup returned nullopt.
        book.startSyncSession(p.backupPath, sessionId,
                              historical ? QStringLiteral("historical_backfill")
                                         : QStringLiteral("incremental"));
        sessionOpen = true;
        p.stage = uploading;
        p.message = QStringLiteral("Starting historical data backfill to Neon PostgreSQL...");
        p.progress = 0.15;
        setProgress(p);

        // Changes journaled from here on are left for the next run.
        const std::int64_t journalHead =
            firstInt(db.rawQuery(QStringLiteral("SELECT MAX(seq) FROM sync_changes")));

        for (int i = 0; i < tableCount; ++i) {
            TablePlan plan;
            plan.local = tableMap()[i].first;
            plan.cloud = tableMap()[i].second;
            if (const auto meta = book.getSyncMetadata(plan.local))
                plan.mark = asInt(meta->value(u"last_synced_id"));
            // A historical run re-reads every row from id 0. An incremental run starts at the
            // mark.
            plan.start = historical ? 0 : plan.mark;
            // Only rows at or below the mark are counted, because rows above it are sent by the
            // paging loop anyway.
            plan.journaled =
                firstInt(db.rawQuery(QStringLiteral("SELECT COUNT(DISTINCT row_id) FROM sync_changes "
                                                    "WHERE table_name = ? AND seq <= ? AND row_id <= ?"),
                                     {plan.local, journalHead, plan.mark}));
            // The SQL text is built here with the table name, and the count runs in a worker.
            auto counting =
                apart([sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id > ?").arg(plan.local),
                       start = plan.start](SqliteConnection &connection, const QString &) {
                    return firstInt(Executor(connection).rawQuery(sql, {start}));
                });
            plan.newRows = take(co_await counting);
            // Rows already sent for earlier tables plus this table's plan.
            totalRecords = p.recordsSynced + plan.count();
            std::int64_t uploaded = 0;
            std::int64_t mark = plan.mark;

            // On success, `size` is added to both counts. On failure, the session is closed as
            // interrupted and `sessionOpen` is cleared so the catch block will not close it again.
            // The failed count covers only the rest of this table: a plan of 120 with 50 uploaded
            // gives 70.
            const auto sendBatch = [&](Json records, std::vector<std::int64_t> deletions,
                                       std::int64_t size) -> QCoro::Task<bool> {
                const Json result =
                    co_await client.uploadBatch(std::move(records), plan.cloud, tenant, std::move(deletions));
                if (result.value("success", false)) {
                    uploaded += size;
                    p.recordsSynced += size;
                    co_return true;
                }
                const QString error = result.contains("error") && result["error"].is_string()
                                          ? QString::fromStdString(result["error"].get<std::string>())
                                          : QStringLiteral("Batch upload failed for ") + plan.cloud;
                batchError = error;
                failedRecords = plan.count() - uploaded;
                totalRecords = p.recordsSynced + failedRecords;
                book.completeSyncSession(sessionId, QStringLiteral("interrupted"), p.recordsSynced,
                                         totalRecords, error, failedRecords);
                sessionOpen = false;
                co_return false;
            };
            const auto report = [&] {
                p.stage = uploading;
                p.message = QStringLiteral("Uploaded %1 (%2/%3 records)...")
                                .arg(plan.local)
                                .arg(uploaded)
                                .arg(plan.count());
                // For example, with 4 tables, i = 1 and 25 of 50 uploaded, the result is 0.15 +
                // 0.75 × 1.5 / 4 ≈ 0.431, kept within 0.15 to 0.9.
                p.progress = std::clamp(
                    0.15 + 0.75 * (i + double(uploaded) / double(std::max<std::int64_t>(plan.count(), 1))) /
                               tableCount,
                    0.15, 0.9);
                // The number of tables before this one.
                p.tablesCompleted = i;
                p.currentTable = plan.local;
                setProgress(p);
            };

            // Rows the cloud holds that changed or went since they were sent.
            std::int64_t cursor = 0;
            // `journaled` only decides whether to enter the loop. The loop ends when no ids remain
            // above the cursor.
            while (plan.journaled > 0) {
                std::vector<std::int64_t> ids;
                // `ORDER BY row_id` keeps the ids sorted and distinct, which `std::set_difference`
                // needs.
                for (const Row &r :
                     db.rawQuery(QStringLiteral("SELECT DISTINCT row_id FROM sync_changes WHERE "
                                                "table_name = ? AND seq <= ? AND row_id > ? AND row_id <= ? "
                                                "ORDER BY row_id LIMIT %1")
                                     .arg(kBatchSize),
                                 {plan.local, journalHead, cursor, plan.mark}))
                    ids.push_back(asInt(r.value(u"row_id")));
                if (ids.empty())
                    break;
                std::vector<Value> args(ids.begin(), ids.end());
                // Ids missing from this result are rows deleted locally. `ORDER BY id` keeps
                // `present` sorted.
                const Rows rows = db.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE id IN (%2) ORDER BY id")
                                                  .arg(plan.local, placeholders(ids.size())),
                                              args);
                Json records = Json::array();
                std::vector<std::int64_t> present;
                for (const Row &row : rows) {
                    records.push_back(prepare(row, plan.local, tenant));
                    present.push_back(asInt(row.value(u"id")));
                }
                std::vector<std::int64_t> deletions;
                // For example, ids {3, 5, 9} with {3, 9} present give deletions {5}.
                std::set_difference(ids.begin(), ids.end(), present.begin(), present.end(),
                                    std::back_inserter(deletions));
                // Deleted ids count toward the batch's size and toward the records synced.
                if (!co_await sendBatch(std::move(records), std::move(deletions), std::int64_t(ids.size())))
                    co_return fail(
                        QStringLiteral("Sync interrupted at %1. Resume available.").arg(plan.local),
                        batchError);
                // The table and the journal head come first, matching the order of the
                // placeholders in the DELETE.
                args.insert(args.begin(), {plan.local, journalHead});
                // Journal entries are cleared only once the batch has been accepted. Entries above
                // the head stay for the next run.
                db.rawQuery(
                    QStringLiteral(
                        "DELETE FROM sync_changes WHERE table_name = ? AND seq <= ? AND row_id IN (%1)")
                        .arg(placeholders(ids.size())),
                    args);
                // The next query starts above the last id of this batch.
                cursor = ids.back();
                report();
            }

            // Rows above the mark, a page at a time.
            cursor = plan.start;
            while (true) {
                const Rows rows =
                    db.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE id > ? ORDER BY id LIMIT %2")
                                    .arg(plan.local)
                                    .arg(kBatchSize),
                                {cursor});
                if (rows.empty())
                    break;
                // The highest id in the page, because the page is read in id order.
                const std::int64_t last = asInt(rows.back().value(u"id"));
                // From now on a change to these rows is journaled, even while they are on their way.
                {
                    Executor executor(db.database());
                    // The executor's scope ends before the upload is awaited.
                    sync_journal::watchUpTo(executor, plan.local, last);
                }
                Json records = Json::array();
                for (const Row &row : rows)
                    records.push_back(prepare(row, plan.local, tenant));
                if (!co_await sendBatch(std::move(records), {}, std::int64_t(rows.size())))
                    co_return fail(
                        QStringLiteral("Sync interrupted at %1. Resume available.").arg(plan.local),
                        batchError);
                // The mark never moves back. In a historical run, with an old mark of 200 and a
                // first page ending at 50, the mark stays 200.
                mark = std::max(mark, last);
                // The mark and the cleared journal rows are committed together: one write per batch.
                db.transaction([&](Executor &) {
                    book.updateSyncMetadata(nowIsoText(), mark, uploaded, plan.local);
                    db.rawQuery(
                        QStringLiteral(
                            "DELETE FROM sync_changes WHERE table_name = ? AND seq <= ? AND row_id > ? "
                            "AND row_id <= ?"),
                        {plan.local, journalHead, cursor, last});
                });
                // The next page starts above this one.
                cursor = last;
                report();
            }
            // An empty table sends no report, so progress jumps to the end of its share here.
            if (plan.count() == 0) {
                p.tablesCompleted = i;
                p.progress = std::clamp(0.15 + 0.75 * (i + 1.0) / tableCount, 0.15, 0.9);
            }
        }

        p.stage = SyncStage::reconcilingTotals;
        p.message = QStringLiteral("Reconciling financial integrity and record counts with Neon...");
        p.progress = 0.95;
        setProgress(p);
        auto auditing = apart([](SqliteConnection &connection, const QString &path) {
            return SyncBookkeeping(connection, path).getFinancialAuditSummary();
        });
        const Json localAudit = take(co_await auditing);
        // A failed verification does not fail the run: the session is still completed, and the
        // error goes into the report with verified set to false.
        const Json cloud = co_await client.verifyReconciliation(tenant);
        // A completed run records its synced count as both synced and total.
        book.completeSyncSession(sessionId, QStringLiteral("completed"), p.recordsSynced, p.recordsSynced);
        sessionOpen = false;
        Json cloudResponse = cloud.contains("data")
                                 ? cloud["data"]
                                 : Json{{"verified", false}, {"error", cloud.value("error", "")}};
        p.report = Json{{"tenant_id", tenant.toStdString()},
                        {"local_audit", localAudit},
                        {"cloud_response", std::move(cloudResponse)},
                        {"completed_at", nowIsoText().toStdString()}};
    } catch (const std::exception &e) {
        const QString error = QString::fromUtf8(e.what());
        // The session is closed only if it is still open. The total is never below the synced
        // count, and the failed count is never negative.
        if (sessionOpen) {
            try {
                book.completeSyncSession(sessionId, QStringLiteral("interrupted"), p.recordsSynced,
                                         std::max(totalRecords, p.recordsSynced), error,
                                         std::max<std::int64_t>(totalRecords - p.recordsSynced, 0));
            } catch (const std::exception &logError) {
                // A failure to write the log is only noted, so the failed snapshot is still
                // published.
                debugLog(QStringLiteral("Sync log notice: ") + QString::fromUtf8(logError.what()));
            }
        }
        // The table is named only once a batch report has set `currentTable`.
        co_return fail(p.currentTable
                           ? QStringLiteral("Sync interrupted at %1. Resume available.").arg(*p.currentTable)
                           : QStringLiteral("Sync interrupted. Resume available."),
                       error);
    }

    p.stage = SyncStage::completed;
    p.message = QStringLiteral("Cloud Synchronization & Historical Backfill Completed Successfully!");
    p.progress = 1.0;
    p.tablesCompleted = tableCount;
    // Clears any error left in the snapshot, so a completed run reports none.
    p.error.reset();
    setProgress(p);
    co_return p;
}
