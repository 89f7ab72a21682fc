/*
 * Resolves the per-user folders, each falling back to the working folder when the platform reports
 * no writable location. The support folder can be redirected through setSupportDirectory. It is
 * created owner-only on every call before its path is returned.
 */
#include "core/app_paths.h"

#include "core/private_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace app_paths {

namespace {
// Empty means no redirection, and the platform folder is used.
QString g_supportOverride;

QString writable(QStandardPaths::StandardLocation location)
{
    QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty())
        path = QDir::currentPath();
    return path;
}
} // namespace

QString supportDirectory()
{
    QString path = g_supportOverride;
    if (path.isEmpty()) {
        // The folder follows the company and product names whatever the host process calls itself.
#ifdef Q_OS_WIN
        QString base = qEnvironmentVariable("APPDATA");
        if (base.isEmpty())
            base = writable(QStandardPaths::GenericDataLocation);
#else
        const QString base = writable(QStandardPaths::GenericDataLocation);
#endif
        path = QDir(base).filePath(QStringLiteral("Nimbric/Korvane Trade Desk"));
    }
    // Runs on every call, so a folder removed while the program runs is made again; the result is
    // not checked.
    makeOwnerOnlyDirectory(path);
    return path;
}

QString documentsDirectory()
{
    return writable(QStandardPaths::DocumentsLocation);
}

QString downloadsDirectory()
{
    return writable(QStandardPaths::DownloadLocation);
}

QString temporaryDirectory()
{
    return writable(QStandardPaths::TempLocation);
}

void setSupportDirectory(const QString &path)
{
    g_supportOverride = path;
}

void setSupportDirectoryForTesting(const QString &path)
{
    setSupportDirectory(path);
}

} // namespace app_paths
