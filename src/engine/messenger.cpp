/*
 * Keeps one coroutine handler per channel name and dispatches each message to it. MethodChannel
 * binds a messenger to one channel name, so the module can send and register without repeating the
 * name.
 */
#include "engine/messenger.h"

namespace engine {

Messenger::Messenger(QObject *parent)
    : QObject(parent)
{}

// An empty handler unregisters the channel; a non-empty one replaces any previous handler.
void Messenger::setHandler(const QString &channel, MethodHandler handler)
{
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

bool Messenger::hasHandler(const QString &channel) const
{
    return m_handlers.contains(channel);
}

QCoro::Task<QVariant> Messenger::send(const QString &channel, const QString &method, QVariant arguments)
{
    // Copy the handler: it may be replaced while the message is under way.
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.constEnd())
        throw PlatformError(
            QStringLiteral("missing-plugin"),
            QStringLiteral("No implementation found for method %1 on channel %2").arg(method, channel));
    const MethodHandler handler = *it;
    co_return co_await handler(method, arguments);
}

// Without a messenger the call fails with "missing-plugin", the same code send uses for an
// unregistered channel.
QCoro::Task<QVariant> MethodChannel::invokeMethod(const QString &method, QVariant arguments) const
{
    if (!m_messenger)
        throw PlatformError(QStringLiteral("missing-plugin"),
                            QStringLiteral("No engine to send %1").arg(method));
    co_return co_await m_messenger->send(m_name, method, std::move(arguments));
}

// With no messenger the handler is discarded.
void MethodChannel::setMethodCallHandler(MethodHandler handler) const
{
    if (m_messenger)
        m_messenger->setHandler(m_name, std::move(handler));
}

} // namespace engine
