/*
 * Declares the Google Gemini variant of ChatAdapterBase. It overrides the per-provider hooks:
 * building the request URL from an endpoint and a model name, checking a configuration, and
 * supplying auth headers. It also shapes the JSON bodies for text, connection test and extraction
 * requests, reads reply text from a response body, and supplies the message texts and a validation
 * state.
 */
#pragma once

#include "services/ai/adapters/chat_adapter_base.h"

// Google Gemini's generateContent.
class GoogleGeminiAdapter final : public ChatAdapterBase
{
public:
    QUrl buildEndpointUrl(const QString &apiEndpoint, const QString &modelName) const override;
    std::optional<QString> validateConfiguration(const QString &apiEndpoint, const QString &apiKey,
                                                 const QString &modelName) const override;

protected:
    net::HttpHeaders authHeaders(const QString &apiKey) const override;
    nlohmann::ordered_json textBody(const QString &model, int maxTokens, double temperature,
                                    const QString &prompt, const QString &systemInstruction) const override;
    nlohmann::ordered_json testBody(const QString &model) const override;
    nlohmann::ordered_json extractBody(const QString &model, const QString &base64,
                                       const QString &mimeType) const override;
    Reply replyText(const nlohmann::ordered_json &body) const override;
    bool testReplyPresent(const nlohmann::ordered_json &body) const override;
    QString malformedTestMessage(const QString &error) const override;
    const Texts &texts() const override;
    AiConnectionState validationState(const QString &apiEndpoint, const QString &apiKey) const override;
};
