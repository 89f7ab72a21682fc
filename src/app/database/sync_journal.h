#pragma once

#include "database/sqlite/executor.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The change journal of the tables copied to the cloud. Triggers on each of them write one row into
// sync_changes (table, row id, "upsert" or "delete") for every insert, update or delete of a row whose id
// is at or below the table's watched id in sync_watch: the rows the cloud already holds, or is being sent.
// Rows above it are new and reach the cloud by id order, so a store that never synced journals nothing.
namespace sync_journal {

inline constexpr const char *kChanges = "sync_changes";
inline constexpr const char *kWatch = "sync_watch";
inline constexpr const char *kUpsert = "upsert";
inline constexpr const char *kDelete = "delete";

// The tables copied to the cloud, parents before the rows that refer to them.
const QStringList &syncedTables();

bool isJournalTable(const QString &name);

// Creates the journal, its watch list and the triggers of every synchronised table that exists.
void ensure(Executor &db);

// Journals changes of rows of `table` up to `id` from now on (the watched id never goes down).
void watchUpTo(Executor &db, const QString &table, std::int64_t id);
std::int64_t watchedId(Executor &db, const QString &table);

} // namespace sync_journal
