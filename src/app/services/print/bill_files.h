#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Where a bill's PDF lands when the save dialog of the platform cannot be used.
namespace bill_files {

// The folders tried in turn: the user's downloads folder; on Windows %USERPROFILE%\Downloads and
// \Documents; the documents folder; the temporary folder. Empty entries are left out.
QStringList candidateFolders();

// Writes the bytes to `fileName` inside the first candidate folder that takes them (created when
// missing), through a temporary file that replaces the target only once complete. Returns the path
// written; throws std::runtime_error("Could not find a writable directory on this device.") when no
// folder takes it. `fileName` must be a bare name (no folder part).
QString writeToFirstWritableFolder(const QByteArray &bytes, const QString &fileName,
                                   const QStringList &folders = candidateFolders());

} // namespace bill_files
