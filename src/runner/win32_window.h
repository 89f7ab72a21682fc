#pragma once

#include <QWidget>

#include <optional>

// The steps of the host that only exist on Windows. Elsewhere they do nothing, so the runner builds
// and runs on every platform.
namespace runner::platform {

// Attaches to the parent's console, or opens one when a debugger is present and there is none.
void attachConsole();

// COM for this thread (single-threaded apartment) for as long as the object lives.
class ComScope final
{
public:
    ComScope();
    ~ComScope();
    ComScope(const ComScope &) = delete;
    ComScope &operator=(const ComScope &) = delete;

private:
    bool m_initialised = false;
};

// "AppsUseLightTheme" of the current user, when it can be read.
std::optional<unsigned long> readAppsUseLightTheme();

// Applies the dark or light title bar to the top-level window.
void setDarkTitleBar(QWidget *window, bool dark);

// The DPI of the monitor nearest to a point in logical pixels (96 where the system does not say).
unsigned dpiNearPoint(int x, int y);

} // namespace runner::platform
