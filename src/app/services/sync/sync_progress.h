/*
 * Holds the state of one cloud sync run: its stage, the message and progress shown for it,
 * counters, and optional table, error, backup path and report. isRunning treats every stage except
 * idle, completed and failed as in progress.
 */
#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

enum class SyncStage
{
    idle,
    creatingSafetyBackup,
    uploadingHistoricalData,
    uploadingIncrementalData,
    reconcilingTotals,
    completed,
    failed,
};

// One snapshot of a cloud sync run; the service keeps the latest.
struct SyncProgress
{
    SyncStage stage = SyncStage::idle;
    QString message = QStringLiteral("Ready for Cloud Synchronization");
    double progress = 0.0;
    int tablesCompleted = 0;
    std::int64_t recordsSynced = 0;
    std::optional<QString> currentTable;
    std::optional<QString> error;
    std::optional<QString> backupPath;
    std::optional<nlohmann::ordered_json> report;

    bool isRunning() const
    {
        return stage != SyncStage::idle && stage != SyncStage::completed && stage != SyncStage::failed;
    }
};
