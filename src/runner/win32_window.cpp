/*
 * Hides the Windows-only start-up steps of the host behind plain functions: attaching a console,
 * holding a COM apartment for the thread, reading the user's light-theme registry value and
 * setting the DWM title-bar mode. On other platforms each of these does nothing or returns
 * nullopt. ComScope pairs CoInitializeEx in its constructor with CoUninitialize in its destructor,
 * and the destructor only uninitialises when the constructor's call succeeded. dpiNearPoint is
 * shared by all platforms and works through Qt's screen list.
 */
#include "runner/win32_window.h"

#include <QGuiApplication>
#include <QScreen>

#ifdef Q_OS_WIN
#include <QSettings>
#include <cstdio>
#include <dwmapi.h>
#include <io.h>
#include <objbase.h>
#include <windows.h>
#endif

namespace runner::platform {

#ifdef Q_OS_WIN

void attachConsole()
{
    // A new console is allocated only when there is no parent console to attach to and a debugger
    // is running.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent()) {
        if (::AllocConsole()) {
            FILE *unused = nullptr;
            // Reopens the C streams on the new console's output device so that stdout and stderr
            // writes appear in it.
            if (freopen_s(&unused, "CONOUT$", "w", stdout))
                _dup2(_fileno(stdout), 1);
            if (freopen_s(&unused, "CONOUT$", "w", stderr))
                _dup2(_fileno(stdout), 2);
            std::ios::sync_with_stdio();
        }
    }
}

ComScope::ComScope()
{
    // SUCCEEDED also accepts S_FALSE, which is returned when this thread was already initialised;
    // that call must be balanced too, so it counts as success.
    m_initialised = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComScope::~ComScope()
{
    if (m_initialised)
        ::CoUninitialize();
}

std::optional<unsigned long> readAppsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    // RRF_RT_REG_DWORD limits the read to a DWORD value. A missing key, a missing value or a value
    // of another type gives a non-success status and so nullopt.
    const LSTATUS status = ::RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void setDarkTitleBar(QWidget *window, bool dark)
{
    if (!window)
        return;
    const BOOL enable = dark ? TRUE : FALSE;
    // The attribute is passed by its numeric id, and the result of DwmSetWindowAttribute is not
    // checked.
    constexpr DWORD kUseImmersiveDarkMode = 20;
    ::DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), kUseImmersiveDarkMode, &enable,
                            sizeof(enable));
}

#else

void attachConsole() {}

ComScope::ComScope() = default;
ComScope::~ComScope() = default;

std::optional<unsigned long> readAppsUseLightTheme()
{
    return std::nullopt;
}

void setDarkTitleBar(QWidget *, bool) {}

#endif

unsigned dpiNearPoint(int x, int y)
{
    // Qt already places windows in logical pixels; this reports the monitor's scale as a DPI.
    const QScreen *screen = QGuiApplication::screenAt(QPoint(x, y));
    // A point that lies off every screen falls back to the primary screen, and having no screen at
    // all falls back to 96.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    // Example: a monitor at 150 % has devicePixelRatio 1.5, so qRound(96.0 × 1.5) gives 144.
    return static_cast<unsigned>(qRound(96.0 * screen->devicePixelRatio()));
}

} // namespace runner::platform
