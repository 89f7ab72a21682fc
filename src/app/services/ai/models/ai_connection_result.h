#pragma once

#include "services/ai/models/ai_provider_type.h"

#include <QString>

#include <optional>

// The outcome of a connection test.
struct AiConnectionResult
{
    AiConnectionState state = AiConnectionState::notConfigured;
    QString message;
    // The model tested; none when the test ended before an HTTP answer.
    std::optional<QString> verifiedModel;
};
