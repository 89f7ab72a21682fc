/*
 * Starts the desktop runner. It reads the raw command line, builds the application, points the
 * engine project at the data folder beside the executable, creates the window and runs the event
 * loop. A window that fails to create ends the process with exit code 1, after onCreate has
 * printed the reason.
 */
#include "ledgerbay_version.h"
#include "runner/engine_window.h"
#include "runner/runner_utils.h"
#include "runner/win32_window.h"

#include <QApplication>
#include <QDir>

#ifdef Q_OS_WIN
#include <shellapi.h>
#include <windows.h>
#endif

namespace {

std::vector<std::u16string> commandLine(int argc, char **argv)
{
    std::vector<std::u16string> args;
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    // The wide command line keeps characters the local code page cannot hold; the array it returns
    // is released with LocalFree.
    if (wchar_t **wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            args.emplace_back(reinterpret_cast<const char16_t *>(wide[i]));
        ::LocalFree(wide);
    }
#else
    // Elsewhere arguments are decoded from the local 8-bit encoding.
    for (int i = 0; i < argc; ++i)
        args.push_back(QString::fromLocal8Bit(argv[i]).toStdU16String());
#endif
    return args;
}

} // namespace

int main(int argc, char **argv)
{
    runner::platform::attachConsole();
    const runner::platform::ComScope com;
    // Read before QApplication is constructed, since it may strip options it recognises from argv.
    const auto arguments = runner::toModuleArguments(commandLine(argc, argv));

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Nimbric"));
    QApplication::setApplicationName(QStringLiteral("Korvane Trade Desk"));
    QApplication::setApplicationVersion(QStringLiteral(LEDGERBAY_VERSION_TEXT));

    // Resolved against the executable's directory, so the working directory does not matter.
    const QDir data(QApplication::applicationDirPath() + QStringLiteral("/data"));
    engine::EngineProject project;
    project.assetsPath = data.filePath(QString::fromLatin1(engine::kAssetFolderName));
    project.icuDataPath = data.filePath(QStringLiteral("icudtl.dat"));
    project.applicationLibraryPath = data.filePath(QStringLiteral("app.so"));
    project.entrypointArguments = arguments;

    runner::EngineWindow window(project);
    if (!window.create(QStringLiteral("Korvane Trade Desk"), QPoint(10, 10), QSize(1280, 720)))
        return 1;
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}
