/*
 * Runs one cloud sync without a window. It points the app at the given support folder, configures
 * the sync singleton, and blocks on the sync while printing each new progress line. The final
 * stage is then turned into an exit code.
 */
#include "services/sync/headless_sync.h"

#include "core/app_paths.h"
#include "services/sync/neon_sync_service.h"

#include <QFileInfo>
#include <QObject>

#include <qcoro/qcorotask.h>

namespace headless_sync {

int runBackup(const QString &supportFolder, const NeonSyncConfig &config, bool historical, QTextStream &out)
{
    if (!QFileInfo(supportFolder + QStringLiteral("/business.db")).isFile()) {
        out << "No store (business.db) in " << supportFolder << Qt::endl;
        return 1;
    }
    app_paths::setSupportDirectory(supportFolder);
    NeonSyncService &service = NeonSyncService::instance();
    service.setConfig(config);
    QString lastLine;
    const QMetaObject::Connection printer = QObject::connect(&service, &ChangeNotifier::changed, [&] {
        const SyncProgress &p = service.progress();
        // The percentage is rounded and right-aligned in three places. For example, progress 0.456
        // prints "[ 46%] " followed by the message.
        const QString line = QStringLiteral("[%1%] %2").arg(qRound(p.progress * 100), 3).arg(p.message);
        // Change signals that bring the same text print nothing, so no line is repeated twice in a
        // row.
        if (line != lastLine)
            out << line << Qt::endl;
        lastLine = line;
    });
    const SyncProgress result = QCoro::waitFor(service.startCloudSynchronization(historical));
    // Disconnected before returning, because the lambda captures locals of this function.
    QObject::disconnect(printer);
    if (result.stage != SyncStage::completed) {
        out << "Error: " << result.error.value_or(result.message) << Qt::endl;
        return 1;
    }
    out << "Records synced: " << result.recordsSynced << Qt::endl;
    if (result.report)
        out << "Reconciliation: " << QString::fromStdString((*result.report)["cloud_response"].dump())
            << Qt::endl;
    return 0;
}

} // namespace headless_sync
