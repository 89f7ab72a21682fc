/*
 * Converts the update channel to and from text: "test" and its aliases become the test channel,
 * and every other string, the empty one included, becomes production.
 */
#include "services/updater/update_channel.h"

namespace update_channel {

QString textValue(UpdateChannel channel)
{
    return channel == UpdateChannel::test ? QStringLiteral("test") : QStringLiteral("production");
}

UpdateChannel fromString(const QString &text)
{
    const QString value = text.trimmed().toLower();
    if (value == QLatin1String("test") || value == QLatin1String("beta") || value == QLatin1String("staging"))
        return UpdateChannel::test;
    return UpdateChannel::production;
}

} // namespace update_channel
