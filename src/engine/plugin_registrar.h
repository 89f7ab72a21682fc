#pragma once

#include "engine/messenger.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace engine {

// Handed to a native plug-in: the messenger to listen on and the view it serves.
class PluginRegistrar final
{
public:
    PluginRegistrar(QString name, Messenger *messenger, QWidget *view);

    const QString &name() const { return m_name; }
    Messenger *messenger() const { return m_messenger; }
    // The engine's view; its window() is the top-level window.
    QWidget *view() const { return m_view; }

private:
    QString m_name;
    Messenger *m_messenger;
    QPointer<QWidget> m_view;
};

} // namespace engine
