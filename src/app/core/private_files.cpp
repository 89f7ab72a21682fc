/*
 * Creates folders and files closed to other users; outside Windows, permissions are set explicitly
 * after creation.
 */
#include "core/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

bool makeOwnerOnlyDirectory(const QString &path)
{
    // An existing folder is accepted as it is; its permissions are not narrowed.
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir().mkpath(path))
        return false;
#ifndef Q_OS_WIN
    QFile::setPermissions(path, kOwnerFile | QFileDevice::ExeOwner);
#endif
    return true;
}

bool createOwnerOnlyFile(const QString &path)
{
    if (QFileInfo::exists(path))
        return true;
    QFile file(path);
    // NewOnly makes the open fail, returning false, when the file appears between the existence
    // check and this call.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile);
}

void restrictToOwner(const QString &path)
{
#ifndef Q_OS_WIN
    QFile::setPermissions(path, kOwnerFile);
#else
    Q_UNUSED(path);
#endif
}
