/*
 * Sets up and maintains the change journal: ensure creates sync_changes and sync_watch when they
 * are absent and installs three triggers on each existing synchronised table, all gated by that
 * table's watched id. watchUpTo raises the watched id and watchedId reads it back. The triggers
 * read sync_watch on every write, so a raised watched id applies to the next change without
 * recreating any trigger.
 */
#include "database/sync_journal.h"

#include "database/database_migrations.h"
#include "database/derived_tables.h"

namespace sync_journal {
namespace {

QString triggerBody(const QString &table, const char *event, const char *row, const char *kind)
{
    return QStringLiteral("AFTER %1 ON %2 WHEN %3.id <= COALESCE((SELECT watched_id FROM sync_watch "
                          "WHERE table_name = '%2'), 0) BEGIN INSERT INTO sync_changes "
                          "(table_name, row_id, change) VALUES ('%2', %3.id, '%4'); END")
        .arg(QLatin1String(event), table, QLatin1String(row), QLatin1String(kind));
}

} // namespace

// Built once on first call; the returned reference stays valid for the rest of the program.
const QStringList &syncedTables()
{
    static const QStringList tables = {
        QStringLiteral("roles"),           QStringLiteral("users"),
        QStringLiteral("categories"),      QStringLiteral("vendors"),
        QStringLiteral("customers"),       QStringLiteral("products"),
        QStringLiteral("vendor_products"), QStringLiteral("purchases"),
        QStringLiteral("purchase_items"),  QStringLiteral("stock_batches"),
        QStringLiteral("stock_movements"), QStringLiteral("sales"),
        QStringLiteral("sale_items"),      QStringLiteral("fifo_batch_consumption"),
        QStringLiteral("payments"),        QStringLiteral("audit_logs"),
    };
    return tables;
}

bool isJournalTable(const QString &name)
{
    return name == QLatin1String(kChanges) || name == QLatin1String(kWatch);
}

// Each step checks before it creates, so running this again on a store that already has the
// journal creates no table twice.
void ensure(Executor &db)
{
    if (!DatabaseMigrations::tableExists(db, QLatin1String(kChanges))) {
        db.execute(
            QStringLiteral("CREATE TABLE sync_changes (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "table_name TEXT NOT NULL, row_id INTEGER NOT NULL, change TEXT NOT NULL)"));
        db.execute(
            QStringLiteral("CREATE INDEX idx_sync_changes_row ON sync_changes (table_name, row_id, seq)"));
    }
    // The watch list is seeded only when it is created here, from the last synced ids in
    // sync_metadata; INSERT OR IGNORE keeps one row per table name, its primary key.
    if (!DatabaseMigrations::tableExists(db, QLatin1String(kWatch))) {
        db.execute(QStringLiteral("CREATE TABLE sync_watch (table_name TEXT PRIMARY KEY, "
                                  "watched_id INTEGER NOT NULL DEFAULT 0)"));
        // A store that synced before it had a journal: the rows it sent are the cloud's already.
        if (DatabaseMigrations::tableExists(db, QStringLiteral("sync_metadata")))
            db.execute(QStringLiteral("INSERT OR IGNORE INTO sync_watch (table_name, watched_id) "
                                      "SELECT table_name, COALESCE(last_synced_id, 0) FROM sync_metadata"));
    }
    for (const QString &table : syncedTables()) {
        // SQLite cannot create a trigger on a table that does not exist, so absent tables get none
        // until a later call.
        if (!DatabaseMigrations::tableExists(db, table))
            continue;
        derived_tables::ensureTrigger(db, {QStringLiteral("trg_sync_%1_insert").arg(table),
                                           triggerBody(table, "INSERT", "new", kUpsert)});
        derived_tables::ensureTrigger(db, {QStringLiteral("trg_sync_%1_update").arg(table),
                                           triggerBody(table, "UPDATE", "new", kUpsert)});
        derived_tables::ensureTrigger(db, {QStringLiteral("trg_sync_%1_delete").arg(table),
                                           triggerBody(table, "DELETE", "old", kDelete)});
    }
}

// Example: with watched id 100, a call with 80 leaves 100 and one with 150 sets 150; a table
// without a row gets the id as given.
void watchUpTo(Executor &db, const QString &table, std::int64_t id)
{
    db.execute(QStringLiteral("INSERT INTO sync_watch (table_name, watched_id) VALUES (?, ?) "
                              "ON CONFLICT (table_name) DO UPDATE SET "
                              "watched_id = MAX(watched_id, excluded.watched_id)"),
               {table, id});
}

// 0 when the table has no watch row or its value is not an integer, the same default the triggers'
// COALESCE uses.
std::int64_t watchedId(Executor &db, const QString &table)
{
    const Rows rows =
        db.rawQuery(QStringLiteral("SELECT watched_id FROM sync_watch WHERE table_name = ?"), {table});
    if (rows.empty())
        return 0;
    const Value v = rows.front().value(u"watched_id");
    return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
}

} // namespace sync_journal
