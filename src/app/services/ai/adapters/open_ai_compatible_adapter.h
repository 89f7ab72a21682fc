#pragma once

#include "services/ai/adapters/open_ai_adapter.h"

// Any server that speaks OpenAI's chat completions (Groq, a local Ollama, ...). A server on this machine
// may go without a key; no Authorization header is sent then.
class OpenAiCompatibleAdapter final : public OpenAiAdapter
{
public:
    std::optional<QString> validateConfiguration(const QString &apiEndpoint, const QString &apiKey,
                                                 const QString &modelName) const override;

protected:
    net::HttpHeaders authHeaders(const QString &apiKey) const override;
    const Texts &texts() const override;
    AiConnectionState validationState(const QString &apiEndpoint, const QString &apiKey) const override;
};
