#pragma once

#include "services/sync/neon_sync_client.h"

#include <QString>
#include <QTextStream>

// A cloud sync run without the window, for a scheduled job.
namespace headless_sync {

// Runs one sync of the store in `supportFolder` (the folder of its business.db) and writes every progress
// line to `out`: 0 when the run completed, 1 when it failed. Needs a QCoreApplication.
int runBackup(const QString &supportFolder, const NeonSyncConfig &config, bool historical, QTextStream &out);

} // namespace headless_sync
