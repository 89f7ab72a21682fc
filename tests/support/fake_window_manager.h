#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace engine {
class Messenger;
}

// Records what the module asks of the window.
class FakeWindowManager final
{
public:
    void install(engine::Messenger *messenger);

    QString title;
    QSize size;
    QSize minimumSize;
    bool centred = false;
    bool shown = false;
    bool focused = false;
    QString iconPath;
    // Every method in the order received.
    QStringList calls;
};
