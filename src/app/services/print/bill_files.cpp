/*
 * Saves a bill's bytes into the first folder in an ordered list that accepts them. The default
 * list is built from the app's known folders and the user's profile folders.
 */
#include "services/print/bill_files.h"

#include "core/app_paths.h"

#include <QDir>
#include <QSaveFile>

#include <stdexcept>

namespace bill_files {

QStringList candidateFolders()
{
    QStringList folders;
    folders << app_paths::downloadsDirectory();
    const QString profile = qEnvironmentVariable("USERPROFILE");
    if (!profile.isEmpty()) {
        folders << QDir(profile).filePath(QStringLiteral("Downloads"));
        folders << QDir(profile).filePath(QStringLiteral("Documents"));
    }
    folders << app_paths::documentsDirectory() << app_paths::temporaryDirectory();
    // Drops empty entries, because an empty path would resolve against the current directory.
    folders.removeAll(QString());
    return folders;
}

QString writeToFirstWritableFolder(const QByteArray &bytes, const QString &fileName,
                                   const QStringList &folders)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')))
        throw std::invalid_argument("not a bare file name");
    for (const QString &folder : folders) {
        // A folder that cannot be created is skipped. A folder that exists but refuses the write
        // is also skipped, and the uncommitted QSaveFile leaves no partial file behind.
        if (!QDir().mkpath(folder))
            continue;
        const QString path = QDir(folder).filePath(fileName);
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
            return QDir::toNativeSeparators(path);
    }
    throw std::runtime_error("Could not find a writable directory on this device.");
}

} // namespace bill_files
