/*
 * Drives the host's top-level window by sending one named method per call over the window-manager
 * channel, with an optional argument map. Every public call awaits the host's reply and discards
 * its value, so completion only means the host answered. The calls are independent of each other.
 * Any ordering, such as waiting until the window is ready before showing it, is left to the
 * caller.
 */
#include "services/platform/window_manager_service.h"

#include "engine/platform_channels.h"
#include "services/platform/platform_messenger.h"

#include <QVariantMap>

namespace platform {

namespace {
// Arguments are built before the coroutine starts: g++ 12 miscompiles braced lists inside co_await.
QCoro::Task<> call(const QString &method, const QVariantMap &arguments = {})
{
    const QVariant args = arguments;
    co_await channel(engine::channels::kWindowManager).invokeMethod(method, args);
}

// setSize and setMinimumSize both use this, so they send the same width and height keys.
QVariantMap sizeArguments(QSize size)
{
    QVariantMap map;
    map.insert(QStringLiteral("width"), size.width());
    map.insert(QStringLiteral("height"), size.height());
    return map;
}
} // namespace

QCoro::Task<> WindowManagerService::setTitle(const QString &title)
{
    QVariantMap args;
    args.insert(QStringLiteral("title"), title);
    co_await call(QStringLiteral("setTitle"), args);
}

QCoro::Task<> WindowManagerService::setSize(QSize size)
{
    const QVariantMap args = sizeArguments(size);
    co_await call(QStringLiteral("setSize"), args);
}

QCoro::Task<> WindowManagerService::setMinimumSize(QSize size)
{
    const QVariantMap args = sizeArguments(size);
    co_await call(QStringLiteral("setMinimumSize"), args);
}

QCoro::Task<> WindowManagerService::center()
{
    // Methods that take no arguments send the default empty map.
    co_await call(QStringLiteral("center"));
}

QCoro::Task<> WindowManagerService::show()
{
    co_await call(QStringLiteral("show"));
}

QCoro::Task<> WindowManagerService::focus()
{
    co_await call(QStringLiteral("focus"));
}

QCoro::Task<> WindowManagerService::setIcon(const QString &path)
{
    QVariantMap args;
    args.insert(QStringLiteral("path"), path);
    co_await call(QStringLiteral("setIcon"), args);
}

QCoro::Task<> WindowManagerService::waitUntilReadyToShow()
{
    co_await call(QStringLiteral("waitUntilReadyToShow"));
}

} // namespace platform
