#pragma once

#include <QString>

enum class UpdateChannel
{
    production,
    test
};

namespace update_channel {

// "production" or "test".
QString textValue(UpdateChannel channel);
// Trimmed and lower-cased: "test", "beta" and "staging" are the test channel, anything else production.
UpdateChannel fromString(const QString &text);

} // namespace update_channel
