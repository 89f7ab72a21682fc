/*
 * Serves the window manager channel by acting on the top-level window of the engine's view; each
 * method changes that window and answers null. The window is resolved first, so while the view is
 * gone every method, known or not, fails with no-window. waitUntilReadyToShow suspends the message
 * until the engine's view reports its first frame.
 */
#include "runner/plugins/window_manager_plugin.h"

#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/platform_channels.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QScreen>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorosignal.h>

namespace runner::plugins {

namespace {
QSize sizeOf(const QVariant &arguments)
{
    const QVariantMap map = arguments.toMap();
    // Missing fields read as 0: {"width": 800} gives 800x0.
    return QSize(map.value(QStringLiteral("width")).toInt(), map.value(QStringLiteral("height")).toInt());
}
} // namespace

void registerWindowManagerPlugin(engine::PluginRegistrar *registrar, engine::Engine *engine)
{
    QPointer<QWidget> view = registrar->view();
    QPointer<engine::Engine> enginePtr = engine;
    registrar->messenger()->setHandler(
        QString::fromLatin1(engine::channels::kWindowManager),
        [view, enginePtr](const QString &method, const QVariant &arguments) -> QCoro::Task<QVariant> {
            QWidget *window = view ? view->window() : nullptr;
            if (!window)
                throw engine::PlatformError(QStringLiteral("no-window"),
                                            QStringLiteral("The window is gone"));
            const QVariantMap map = arguments.toMap();
            if (method == QLatin1String("setTitle")) {
                window->setWindowTitle(map.value(QStringLiteral("title")).toString());
            } else if (method == QLatin1String("setSize")) {
                window->resize(sizeOf(arguments));
            } else if (method == QLatin1String("setMinimumSize")) {
                window->setMinimumSize(sizeOf(arguments));
            } else if (method == QLatin1String("center")) {
                const QScreen *screen =
                    window->screen() ? window->screen() : QGuiApplication::primaryScreen();
                if (screen) {
                    // The frame includes the decorations. With available geometry 0,0,1920x1040
                    // and a 1296x759 frame, the centre is (959, 519) and the window moves to (312,
                    // 140).
                    QRect frame = window->frameGeometry();
                    frame.moveCenter(screen->availableGeometry().center());
                    window->move(frame.topLeft());
                }
            } else if (method == QLatin1String("show")) {
                window->show();
            } else if (method == QLatin1String("focus")) {
                // Raised above other windows and then asked for keyboard focus.
                window->raise();
                window->activateWindow();
            } else if (method == QLatin1String("setIcon")) {
                window->setWindowIcon(QIcon(map.value(QStringLiteral("path")).toString()));
            } else if (method == QLatin1String("waitUntilReadyToShow")) {
                // Returns at once when a frame is already drawn or the engine or its view is gone;
                // otherwise the message waits for frameReady.
                if (enginePtr && enginePtr->view() && !enginePtr->view()->hasFrame())
                    co_await qCoro(enginePtr->view(), &engine::EngineView::frameReady);
            } else {
                throw engine::PlatformError(QStringLiteral("unimplemented"),
                                            QStringLiteral("Unknown window method %1").arg(method));
            }
            co_return QVariant();
        });
}

} // namespace runner::plugins
