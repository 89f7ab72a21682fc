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

// A program working on another installation's folder (a scheduled backup) points the support folder at
// it; an empty path restores the real one.
void setSupportDirectory(const QString &path);
// Tests point the support folder at a temporary one; an empty path restores the real one.
void setSupportDirectoryForTesting(const QString &path);

} // namespace app_paths
