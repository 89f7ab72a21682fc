#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace engine {

// A failed platform message: the handler's error code and text, or "missing-plugin" when nobody listens.
class PlatformError : public std::runtime_error
{
public:
    PlatformError(QString code, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_code(std::move(code))
    {}
    const QString &code() const { return m_code; }

private:
    QString m_code;
};

using MethodHandler = std::function<QCoro::Task<QVariant>(const QString &method, const QVariant &arguments)>;

// Routes messages (channel + method + arguments) from the module to the handler registered for the channel.
class Messenger final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Messenger)

public:
    explicit Messenger(QObject *parent = nullptr);

    void setHandler(const QString &channel, MethodHandler handler);
    bool hasHandler(const QString &channel) const;

    // Answers asynchronously; throws PlatformError when no handler listens or the handler fails.
    QCoro::Task<QVariant> send(const QString &channel, const QString &method, QVariant arguments);

private:
    QHash<QString, MethodHandler> m_handlers;
};

// The module's view of one channel.
class MethodChannel final
{
public:
    MethodChannel(Messenger *messenger, QString name)
        : m_messenger(messenger)
        , m_name(std::move(name))
    {}

    QCoro::Task<QVariant> invokeMethod(const QString &method, QVariant arguments = {}) const;
    void setMethodCallHandler(MethodHandler handler) const;
    const QString &name() const { return m_name; }

private:
    Messenger *m_messenger;
    QString m_name;
};

} // namespace engine
