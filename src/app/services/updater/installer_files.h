#pragma once

#include "services/updater/semantic_version.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Where installers are kept and how they are checked and started.
namespace installer_files {

// The per-user folder installers are downloaded to: "updates" in the application support folder, made
// owner-only. Throws std::runtime_error when it is a symbolic link, not a folder, or owned by another
// user.
QString privateFolder();
// "korvane_setup_" + the version; a pre-release is reduced to letters, digits, "." and "-" so that it
// cannot name another folder.
QString installerFileName(const SemanticVersion &version);
// Text safe inside a file name (backup labels).
QString safeFileText(const QString &text);

struct Digest
{
    qint64 size = 0;
    QString sha256; // lower-case hexadecimal
};
// Reads the file whole; nothing when it cannot be read.
std::optional<Digest> digestOf(const QString &path);

// Starts the file as a new process with no arguments and does not wait; false with the reason when it
// could not be started (not executable, elevation refused, ...).
bool startDetached(const QString &path, QString *error);

} // namespace installer_files
