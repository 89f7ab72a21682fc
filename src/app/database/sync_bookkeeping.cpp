/*
 * Reads and writes the sync bookkeeping tables through an Executor built fresh on each call, over
 * this object's own connection when it has one and otherwise over the helper's database. A run
 * opens a sync_log row that counts nothing yet and closes it later by session id with its final
 * counts. sync_metadata holds each table's last synced id and is rewritten whole on each update.
 * The summaries count rows with plain SQL and gather them into ordered JSON, so keys come out in
 * the order written.
 */
#include "database/sync_bookkeeping.h"

#include "database/database_helper.h"

#include "database/sqlite/executor.h"
#include "database/sqlite/sqlite_connection.h"
#include "database/sqlite/store_error.h"
#include "database/sync_journal.h"
#include "format/date_time_text.h"
#include "models/model_parsing.h"

namespace {

using Json = nlohmann::ordered_json;

// Reads a named column as a double through asDouble; the audit sums come through here, and
// COALESCE in their SQL makes them 0.0 rather than NULL when a table has no bills.
double cellDouble(const Row &row, QStringView column)
{
    return asDouble(row.value(column));
}

} // namespace

// The second constructor sets m_connection and the first leaves it null, so a worker's own
// connection wins and otherwise every query goes to the helper's database.
SqliteConnection &SyncBookkeeping::connection()
{
    return m_connection ? *m_connection : m_db->database();
}

// Follows connection(): the path given with a worker connection, else the helper's own path.
QString SyncBookkeeping::databasePath() const
{
    return m_connection ? m_path : m_db->getDatabasePath();
}

// Starts status at in_progress, all three counts at zero and started_at at the local clock, and
// returns what Executor::insert gives back; completeSyncSession later finds the row by sessionId,
// not by this number.
std::int64_t SyncBookkeeping::startSyncSession(const std::optional<QString> &backupPath,
                                               const QString &sessionId, const QString &syncType)
{
    return Executor(connection())
        .insert(QStringLiteral("sync_log"), {{QStringLiteral("sync_session_id"), sessionId},
                                             {QStringLiteral("sync_type"), syncType},
                                             {QStringLiteral("status"), QStringLiteral("in_progress")},
                                             {QStringLiteral("total_records"), std::int64_t(0)},
                                             {QStringLiteral("synced_records"), std::int64_t(0)},
                                             {QStringLiteral("failed_records"), std::int64_t(0)},
                                             {QStringLiteral("backup_path"), optionalValue(backupPath)},
                                             {QStringLiteral("started_at"), nowIsoText()}});
}

// Sets every sync_log row with this sessionId; if none matches, the UPDATE changes nothing and
// raises no error.
void SyncBookkeeping::completeSyncSession(const QString &sessionId, const QString &status,
                                          std::int64_t syncedRecords, std::int64_t totalRecords,
                                          const std::optional<QString> &errorMessage,
                                          std::int64_t failedRecords)
{
    Executor(connection())
        .update(QStringLiteral("sync_log"),
                {{QStringLiteral("status"), status},
                 {QStringLiteral("total_records"), totalRecords},
                 {QStringLiteral("synced_records"), syncedRecords},
                 {QStringLiteral("failed_records"), failedRecords},
                 {QStringLiteral("error_message"), optionalValue(errorMessage)},
                 {QStringLiteral("completed_at"), nowIsoText()}},
                QStringLiteral("sync_session_id = ?"), {sessionId});
}

// INSERT OR REPLACE deletes any row that clashes on a unique key before writing, so each call
// rewrites the whole row: sync_status becomes 'synced', checksum is cleared and updated_at takes
// the local time.
void SyncBookkeeping::updateSyncMetadata(const QString &syncedAt, std::int64_t lastSyncedId,
                                         std::int64_t recordsSynced, const QString &tableName)
{
    Executor(connection())
        .rawQuery(QStringLiteral(
                      "INSERT OR REPLACE INTO sync_metadata (table_name, last_synced_at, last_synced_id, "
                      "records_synced, sync_status, checksum, updated_at) VALUES (?, ?, ?, ?, 'synced', "
                      "NULL, ?)"),
                  {tableName, syncedAt, lastSyncedId, recordsSynced, nowIsoText()});
}

// Returns the first matching row, or nothing when the table has never been recorded.
std::optional<Row> SyncBookkeeping::getSyncMetadata(const QString &tableName)
{
    const Rows rows =
        Executor(connection())
            .rawQuery(QStringLiteral("SELECT * FROM sync_metadata WHERE table_name = ? LIMIT 1"),
                      {tableName});
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

// The name is spliced into the SQL text because SQLite binds values, not table names; callers here
// pass literals or names from syncedTables.
std::int64_t SyncBookkeeping::getTableCount(const QString &table)
{
    return firstInt(Executor(connection()).rawQuery(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)));
}

// Each query aggregates without GROUP BY, so it yields exactly one row even on an empty table and
// front() always has a row to read.
nlohmann::ordered_json SyncBookkeeping::getFinancialAuditSummary()
{
    const Row purchases =
        Executor(connection())
            .rawQuery(QStringLiteral("SELECT COUNT(*) AS c, COALESCE(SUM(total_amount), 0.0) AS total, "
                                     "COALESCE(SUM(paid_amount), 0.0) AS paid FROM purchases"))
            .front();
    const Row sales =
        Executor(connection())
            .rawQuery(QStringLiteral("SELECT COUNT(*) AS c, COALESCE(SUM(total_amount), 0.0) AS total, "
                                     "COALESCE(SUM(paid_amount), 0.0) AS paid FROM sales"))
            .front();
    return Json{{"products_count", getTableCount(QStringLiteral("products"))},
                {"customers_count", getTableCount(QStringLiteral("customers"))},
                {"vendors_count", getTableCount(QStringLiteral("vendors"))},
                {"purchase_invoices_count", asInt(purchases.value(u"c"))},
                {"purchase_total_amount", cellDouble(purchases, u"total")},
                {"purchase_paid_amount", cellDouble(purchases, u"paid")},
                {"sale_invoices_count", asInt(sales.value(u"c"))},
                {"sale_total_amount", cellDouble(sales, u"total")},
                {"sale_paid_amount", cellDouble(sales, u"paid")}};
}

nlohmann::ordered_json SyncBookkeeping::discoverLocalDatabaseSummary()
{
    Json tables = Json::object();
    std::int64_t totalRecords = 0;
    std::int64_t totalUnsynced = 0;
    // A StoreError in one table, such as a missing table, is caught below and recorded with zero
    // counts and its message; that table adds nothing to the totals and the loop goes on. A
    // StoreError from the financial audit at the end is not caught here.
    for (const QString &table : sync_journal::syncedTables()) {
        try {
            const std::int64_t count = getTableCount(table);
            std::int64_t lastId = 0;
            if (const auto meta = getSyncMetadata(table))
                lastId = asInt(meta->value(u"last_synced_id"));
            // Every row is new to a table never sent; otherwise the rows above its mark are counted.
            std::int64_t unsynced = lastId <= 0 ? count : 0;
            // Example: count 120 and last_synced_id 100 with ids 101 to 120 present gives 20 here;
            // three distinct journaled row ids at or below 100 then make unsynced 23. An empty
            // table skips this query and keeps 0.
            if (count >= 1 && lastId > 0)
                unsynced =
                    firstInt(Executor(connection())
                                 .rawQuery(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id > ?").arg(table),
                                           {lastId}));
            // Rows the cloud holds in an older state, or holds though they are gone here.
            unsynced +=
                firstInt(Executor(connection())
                             .rawQuery(QStringLiteral("SELECT COUNT(DISTINCT row_id) FROM sync_changes "
                                                      "WHERE table_name = ? AND row_id <= ?"),
                                       {table, lastId}));
            tables[table.toStdString()] = {
                {"count", count}, {"last_synced_id", lastId}, {"unsynced_count", unsynced}};
            totalRecords += count;
            totalUnsynced += unsynced;
        } catch (const StoreError &e) {
            tables[table.toStdString()] = {
                {"count", 0}, {"last_synced_id", 0}, {"unsynced_count", 0}, {"error", e.what()}};
        }
    }
    return Json{{"tables", std::move(tables)},
                {"total_records", totalRecords},
                {"total_unsynced", totalUnsynced},
                {"database_path", databasePath().toStdString()},
                {"discovered_at", nowIsoText().toStdString()},
                {"financial_summary", getFinancialAuditSummary()}};
}
