#pragma once

#include <QString>

// The per-user folders the program writes to.
namespace app_paths {

// Application support folder: on Windows %APPDATA%/Nimbric/Korvane Trade Desk, on Linux
// ~/.local/share/Nimbric/Korvane Trade Desk. Created when missing.
QString supportDirectory();
QString documentsDirectory();
QString downloadsDirectory();
QString temporaryDirectory();

// Tests point the support folder at a temporary one; an empty path restores the real one.
void setSupportDirectoryForTesting(const QString &path);

} // namespace app_paths
