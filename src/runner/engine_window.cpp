/*
 * Hosts the engine in a top-level window. create sets title, position and size, then onCreate
 * builds the view controller, makes its view the central widget, registers the platform services
 * and starts the module. The window itself is shown only from the engine's first-frame callback.
 * Theme and palette events reapply the title bar colour, and font changes make the engine reload
 * system fonts.
 */
#include "runner/engine_window.h"

#include "runner/plugins/register_plugins.h"
#include "runner/runner_utils.h"
#include "runner/win32_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QTextStream>

#include <cstdio>

namespace runner {

EngineWindow::EngineWindow(engine::EngineProject project)
    : m_project(std::move(project))
{}

EngineWindow::~EngineWindow()
{
    // The view belongs to the engine; take it out of the window before the engine goes.
    if (m_viewController && m_viewController->view())
        takeCentralWidget();
    // QMainWindow owns its central widget; taking it out above keeps the window from deleting the
    // view that the engine deletes when the controller is reset here.
    m_viewController.reset();
}

bool EngineWindow::create(const QString &title, QPoint origin, QSize size)
{
    setWindowTitle(title);
    // Qt positions in logical pixels and scales by the monitor's DPI itself.
    move(origin);
    // Sized before onCreate, which builds the view from width() and height().
    resize(size);
    applyTitleBarTheme();
    return onCreate();
}

bool EngineWindow::onCreate()
{
    m_viewController = std::make_unique<engine::ViewController>(width(), height(), m_project);
    if (!m_viewController->engine() || !m_viewController->view()) {
        // Copied before the reset below, since the text lives in the controller.
        m_error = m_viewController->error();
        std::fputs("Failed to create view controller.\n", stderr);
        if (!m_error.isEmpty())
            std::fprintf(stderr, "%s\n", m_error.toLocal8Bit().constData());
        m_viewController.reset();
        return false;
    }
    engine::Engine *engine = m_viewController->engine();
    setCentralWidget(m_viewController->view());
    plugins::registerPlugins(engine);
    m_viewController->view()->setFocus();
    // The window appears once the module has drawn its first frame.
    engine->setNextFrameCallback([this] { show(); });
    // Services are registered before startModule queues the module's entry, so its first messages
    // find their handlers.
    m_viewController->startModule();
    return true;
}

void EngineWindow::applyTitleBarTheme()
{
    if (const auto dark = useDarkTitleBar(platform::readAppsUseLightTheme()))
        platform::setDarkTitleBar(this, *dark);
}

bool EngineWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ThemeChange:
    case QEvent::ApplicationPaletteChange:
        applyTitleBarTheme();
        break;
    case QEvent::ApplicationFontChange:
        if (m_viewController && m_viewController->engine())
            m_viewController->engine()->reloadSystemFonts();
        break;
    default:
        break;
    }
    // Every event still reaches QMainWindow, so default handling is kept.
    return QMainWindow::event(event);
}

void EngineWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
}

} // namespace runner
