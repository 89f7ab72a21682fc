/*
 * Holds the single engine messenger that the platform services talk through and builds a named
 * method channel on it for each call. The messenger is kept in a QPointer, so it reads as null
 * once that object is destroyed.
 */
#include "services/platform/platform_messenger.h"

#include <QPointer>

namespace platform {

namespace {
QPointer<engine::Messenger> g_messenger;
}

void setMessenger(engine::Messenger *messenger)
{
    g_messenger = messenger;
}

engine::Messenger *messenger()
{
    return g_messenger.data();
}

engine::MethodChannel channel(const char *name)
{
    return engine::MethodChannel(g_messenger.data(), QString::fromLatin1(name));
}

} // namespace platform
