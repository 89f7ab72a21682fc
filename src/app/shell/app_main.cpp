/*
 * Starts the module inside the engine: it binds the platform messenger, initialises configuration
 * and SQLite, sizes and titles the window, awaits the account and AI-settings services, then
 * starts language, connectivity and update services, applies the theme and installs the root
 * widget. Errors from window calls are logged rather than thrown, so start-up always goes on to
 * the services. The window is shown by a separate task that runs alongside start-up and is not
 * awaited.
 */
#include "shell/app_main.h"

#include "components/app_theme.h"
#include "core/app_config.h"
#include "core/debug_log.h"
#include "engine/engine.h"
#include "engine/engine_view.h"
#include "l10n/locale_controller.h"
#include "services/ai/ai_settings_service.h"
#include "services/auth/google_sign_in.h"
#include "services/auth_service.h"
#include "services/connectivity_service.h"
#include "services/platform/platform_messenger.h"
#include "services/platform/window_manager_service.h"
#include "services/updater/update_service.h"
#include "shell/business_app.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>

#include <sqlite3.h>

namespace {

// Each step waits for the one before it: ready, then show, then focus, then icon. An exception
// skips the rest and is only logged, because no caller awaits this task to catch it.
QCoro::Task<> showWhenReady(QString iconPath)
{
    try {
        co_await platform::WindowManagerService::waitUntilReadyToShow();
        co_await platform::WindowManagerService::show();
        co_await platform::WindowManagerService::focus();
        co_await platform::WindowManagerService::setIcon(iconPath);
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("[main] Window could not be shown: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

QCoro::Task<> appMain(engine::Engine *engine)
{
    // Bound first, so that every platform:: call later in this function comes after it.
    platform::setMessenger(engine->messenger());
    const QString assets = engine->project().assetsPath;

    AppConfig::init();
    // Runs before the services below, which may open the store.
    sqlite3_initialize();

    try {
        // A single catch covers all four calls, so if setSize throws, the minimum size, centring
        // and title are skipped too.
        co_await platform::WindowManagerService::setSize(QSize(1280, 800));
        co_await platform::WindowManagerService::setMinimumSize(QSize(1024, 768));
        co_await platform::WindowManagerService::center();
        co_await platform::WindowManagerService::setTitle(AppConfig::windowTitle());
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("[main] Window options not applied: ") + QString::fromUtf8(e.what()));
    }
    // Not awaited: the window shows itself once the first frame is ready.
    showWhenReady(QDir(assets).filePath(QStringLiteral("assets/logo.png")));

    // Awaited so that the signed-in user is known before BusinessApp's first rebuild chooses its
    // home.
    co_await AuthService::instance().init();

    co_await AiSettingsService::instance().init();

    LocaleController::instance().init();

    GoogleSignIn::setSystemBrowser([](const QUrl &url) { return QDesktopServices::openUrl(url); });
    // Back in front after a while: check again at once (the service itself knows no windows).
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &ConnectivityService::instance(),
                     &ConnectivityService::didChangeAppLifecycleState, Qt::UniqueConnection);
    // Not awaited: without a network the probes take up to their time limits, and the window shows
    // "Checking..." meanwhile instead of staying empty.
    ConnectivityService::instance().init();

    // Uses the test update channel only when AppConfig::isTest() is true, otherwise production.
    UpdateService::instance().init(AppConfig::isTest() ? UpdateChannel::test : UpdateChannel::production);

    // Fonts are loaded before the theme is built, because the theme's font is applied next.
    AppTheme::loadFonts(assets);
    const AppTheme::Theme theme = AppTheme::lightTheme();
    QApplication::setPalette(theme.palette);
    QApplication::setFont(theme.font);
    qApp->setStyleSheet(theme.styleSheet);

    // Without a view, start-up ends without creating any root widget.
    if (engine->view())
        engine->view()->setRootWidget(new BusinessApp());
}
