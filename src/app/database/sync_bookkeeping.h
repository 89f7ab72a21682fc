#pragma once

#include "core/value.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <utility>

class DatabaseHelper;
class SqliteConnection;

// The store's side of the cloud copy: one sync_log row per run, one sync_metadata row per synchronised
// table, and the counts and money the run and the settings report. Kept beside the helper so that its
// header does not carry JSON into every file.
class SyncBookkeeping final
{
public:
    explicit SyncBookkeeping(DatabaseHelper &db)
        : m_db(&db)
    {}
    // On a connection of its own to the store at `path`, as a worker thread reads it.
    SyncBookkeeping(SqliteConnection &connection, QString path)
        : m_connection(&connection)
        , m_path(std::move(path))
    {}

    std::int64_t startSyncSession(const std::optional<QString> &backupPath, const QString &sessionId,
                                  const QString &syncType);
    void completeSyncSession(const QString &sessionId, const QString &status, std::int64_t syncedRecords,
                             std::int64_t totalRecords,
                             const std::optional<QString> &errorMessage = std::nullopt,
                             std::int64_t failedRecords = 0);
    void updateSyncMetadata(const QString &syncedAt, std::int64_t lastSyncedId, std::int64_t recordsSynced,
                            const QString &tableName);
    std::optional<Row> getSyncMetadata(const QString &tableName);
    std::int64_t getTableCount(const QString &table);
    // Bill counts and money of purchases and sales, and the counts of products, buyers and sellers.
    nlohmann::ordered_json getFinancialAuditSummary();
    // Per synchronised table its rows, last synced id and rows the cloud lacks (new rows and journaled
    // changes), with the totals and the financial audit.
    nlohmann::ordered_json discoverLocalDatabaseSummary();

private:
    SqliteConnection &connection();
    QString databasePath() const;

    DatabaseHelper *m_db = nullptr;
    SqliteConnection *m_connection = nullptr;
    QString m_path;
};
