#pragma once

#include "core/change_notifier.h"
#include "services/sync/neon_sync_client.h"
#include "services/sync/sync_progress.h"

#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// One cloud sync run at a time: a safety backup, then every synchronised table in order (journaled
// changes and deletions of rows the cloud holds, then the rows above its high-water mark, read in pages
// of a batch), then a financial reconciliation. Also the local discovery summary the settings show.
class NeonSyncService final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NeonSyncService)

public:
    using Json = nlohmann::ordered_json;
    static constexpr int kBatchSize = 50;
    static constexpr int kKeptBackups = 3;
    static constexpr const char *kBackupLabel = "pre_neon_sync";

    static NeonSyncService &instance();
    static void resetForTesting();

    // Pairs (local, cloud), parents first.
    static const QList<QPair<QString, QString>> &tableMap();
    // "tenant_" + the user name with "@" and "." made "_".
    static QString tenantIdFor(const QString &userName);

    const SyncProgress &progress() const { return m_progress; }
    const std::optional<Json> &discoverySummary() const { return m_discovery; }
    bool isDiscovering() const { return m_discovering; }

    // The configuration of the next runs; read from the settings when never set.
    void setConfig(NeonSyncConfig config) { m_config = std::move(config); }
    // The user name of the tenant when nobody is signed in (a scheduled run).
    void setFallbackUserName(QString name) { m_fallbackUser = std::move(name); }

    // The final snapshot; while a run is under way, the current snapshot at once.
    QCoro::Task<SyncProgress> startCloudSynchronization(bool historical);
    QCoro::Task<Json> discoverLocalRecords();

private:
    NeonSyncService() = default;

    void setProgress(SyncProgress progress);
    QString tenantId() const;
    QCoro::Task<std::optional<QString>> makeBackup();
    void pruneBackups();

    SyncProgress m_progress;
    std::optional<Json> m_discovery;
    bool m_discovering = false;
    std::optional<NeonSyncConfig> m_config;
    QString m_fallbackUser = QStringLiteral("admin");
};
