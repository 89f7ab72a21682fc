/*
 * Handles downloaded update installers. privateFolder finds or creates the per-user updates
 * folder, installerFileName builds a name from a version through safeFileText, digestOf gives a
 * file's size and SHA-256, and startDetached launches the file without waiting. On Windows the
 * launch goes through the shell so that elevation can be asked for; elsewhere it goes through
 * QProcess.
 */
#include "services/updater/installer_files.h"

#include "core/app_paths.h"
#include "core/private_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <stdexcept>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace installer_files {

// lstat looks at the path itself rather than a link target, so a symbolic link is rejected. An
// existing folder of the current effective user that has any group or other permission bits is
// narrowed to 0700. When lstat fails, for example because the folder does not exist, and always on
// Windows, makeOwnerOnlyDirectory creates it.
QString privateFolder()
{
    const QString path = QDir(app_paths::supportDirectory()).filePath(QStringLiteral("updates"));
#ifndef Q_OS_WIN
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
        if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode))
            throw std::runtime_error("The update folder " + path.toStdString() + " is not a plain folder.");
        if (info.st_uid != ::geteuid())
            throw std::runtime_error("The update folder " + path.toStdString() + " belongs to another user.");
        if ((info.st_mode & 077) != 0 && ::chmod(QFile::encodeName(path).constData(), 0700) != 0)
            throw std::runtime_error("The update folder " + path.toStdString() +
                                     " could not be made private.");
        return path;
    }
#endif
    if (!makeOwnerOnlyDirectory(path))
        throw std::runtime_error("The update folder " + path.toStdString() + " could not be created.");
    return path;
}

// Maps one character to one character: "beta 1/2" becomes "beta_1_2", and a character outside the
// 16-bit range, stored as two QChars, becomes "__".
QString safeFileText(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
                          c == QLatin1Char('-') || c == QLatin1Char('_');
        out += keep ? c : QLatin1Char('_');
    }
    // Never "." or "..", and never a hidden name.
    while (out.startsWith(QLatin1Char('.')))
        out[0] = QLatin1Char('_');
    return out;
}

// Only Windows gets the ".exe" extension.
QString installerFileName(const SemanticVersion &version)
{
    QString name = QStringLiteral("korvane_setup_") + safeFileText(version.displayVersion());
#ifdef Q_OS_WIN
    name += QStringLiteral(".exe");
#endif
    return name;
}

std::optional<Digest> digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the file to its end; a read error gives nothing.
    if (!hash.addData(&file))
        return std::nullopt;
    // toHex yields lower-case digits.
    return Digest{file.size(), QString::fromLatin1(hash.result().toHex())};
}

bool startDetached(const QString &path, QString *error)
{
#ifdef Q_OS_WIN
    // The shell asks for elevation when the installer's manifest wants it; a refusal ends in ERROR_CANCELLED.
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NOCLOSEPROCESS hands back a process handle, which is closed at once because nothing waits on
    // it. FLAG_NO_UI keeps error dialogs away, so the reason reaches the caller instead.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) {
        if (info.hProcess)
            CloseHandle(info.hProcess);
        return true;
    }
    const DWORD code = GetLastError();
    if (error) {
        if (code == ERROR_CANCELLED) {
            *error = QStringLiteral("the request to run it as administrator was declined.");
        } else {
            wchar_t *text = nullptr;
            // FORMAT_MESSAGE_ALLOCATE_BUFFER has the system allocate the text, which LocalFree
            // releases. Without a text the code number is reported.
            FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
            *error = text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("error %1").arg(code);
            LocalFree(text);
        }
    }
    return false;
#else
    QProcess process;
    process.setProgram(path);
    // The installer runs from its own folder, and with no input it cannot read from the launching
    // terminal.
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
#endif
}

} // namespace installer_files
