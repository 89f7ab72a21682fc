/*
 * Answers getScreenInfo with the size, available geometry, device pixel ratio and logical DPI of
 * one screen, as a map. Any other method is an unimplemented error, and the arguments are ignored.
 */
#include "runner/plugins/screen_info_plugin.h"

#include "engine/platform_channels.h"
#include "engine/plugin_registrar.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVariantMap>
#include <QWidget>

namespace runner::plugins {

void registerScreenInfoPlugin(engine::PluginRegistrar *registrar)
{
    QPointer<QWidget> view = registrar->view();
    registrar->messenger()->setHandler(
        QString::fromLatin1(engine::channels::kScreenInfo),
        [view](const QString &method, const QVariant &) -> QCoro::Task<QVariant> {
            if (method != QLatin1String("getScreenInfo"))
                throw engine::PlatformError(QStringLiteral("unimplemented"),
                                            QStringLiteral("Unknown screen method %1").arg(method));
            // window() is never null for a live view, since it returns the view itself when there
            // is no parent. A destroyed view, or a window with no screen, falls back to the
            // primary screen.
            const QScreen *screen = view ? view->window()->screen() : nullptr;
            if (!screen)
                screen = QGuiApplication::primaryScreen();
            if (!screen)
                throw engine::PlatformError(QStringLiteral("no-screen"),
                                            QStringLiteral("No screen is attached"));
            // Available geometry leaves out the areas the system reserves, such as taskbars.
            const QRect available = screen->availableGeometry();
            // Sizes and positions are in Qt's logical pixels; devicePixelRatio converts them to
            // device pixels.
            co_return QVariantMap{
                {QStringLiteral("width"), screen->size().width()},
                {QStringLiteral("height"), screen->size().height()},
                {QStringLiteral("availableX"), available.x()},
                {QStringLiteral("availableY"), available.y()},
                {QStringLiteral("availableWidth"), available.width()},
                {QStringLiteral("availableHeight"), available.height()},
                {QStringLiteral("devicePixelRatio"), screen->devicePixelRatio()},
                {QStringLiteral("logicalDpi"), screen->logicalDotsPerInch()},
            };
        });
}

} // namespace runner::plugins
