/*
 * Implements the Anthropic Messages API for the shared chat flow in ChatAdapterBase. It completes
 * the endpoint to a .../v1/messages URL, sends the key in x-api-key with a fixed anthropic-version
 * header, and builds the test, text and extraction bodies that the base posts. Replies are read
 * from the first element of the top-level "content" array. testConnection refuses an empty key, a
 * non-HTTPS endpoint or an empty model without sending anything.
 */
#include "services/ai/adapters/anthropic_claude_adapter.h"

#include "services/ai/models/ai_endpoint.h"
#include "services/ai/models/ai_provider_type.h"

using ordered_json = nlohmann::ordered_json;

QUrl AnthropicClaudeAdapter::buildEndpointUrl(const QString &apiEndpoint, const QString &) const
{
    QString url = apiEndpoint;
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    if (url.endsWith(QLatin1String("/messages")))
        return QUrl(url);
    if (url.endsWith(QLatin1String("/v1")))
        return QUrl(url + QStringLiteral("/messages"));
    return QUrl(url + QStringLiteral("/v1/messages"));
}

std::optional<QString> AnthropicClaudeAdapter::validateConfiguration(const QString &apiEndpoint,
                                                                     const QString &apiKey,
                                                                     const QString &modelName) const
{
    if (apiKey.trimmed().isEmpty())
        return QStringLiteral("Anthropic API key cannot be empty.");
    if (!ai_endpoint::isSecure(apiEndpoint))
        return QStringLiteral("Anthropic endpoint must be a secure HTTPS URL (e.g. %1).")
            .arg(ai_provider::defaultEndpoint(AiProviderType::anthropic));
    if (modelName.trimmed().isEmpty())
        return QStringLiteral("Model name cannot be empty. (Recommended: claude-3-5-haiku-20241022)");
    return std::nullopt;
}

// The endpoint is not consulted. An empty key reports notConfigured; every other refusal,
// including a non-HTTPS endpoint or an empty model, reports modelUnavailable.
AiConnectionState AnthropicClaudeAdapter::validationState(const QString &, const QString &apiKey) const
{
    return apiKey.trimmed().isEmpty() ? AiConnectionState::notConfigured
                                      : AiConnectionState::modelUnavailable;
}

net::HttpHeaders AnthropicClaudeAdapter::authHeaders(const QString &apiKey) const
{
    return {{QByteArrayLiteral("x-api-key"), apiKey.toUtf8()},
            {QByteArrayLiteral("anthropic-version"), QByteArrayLiteral("2023-06-01")}};
}

// Anthropic takes the system instruction as the top-level "system" field rather than as a message,
// and it is sent even when empty. The prompt is the single user message.
ordered_json AnthropicClaudeAdapter::textBody(const QString &model, int maxTokens, double temperature,
                                              const QString &prompt, const QString &systemInstruction) const
{
    ordered_json body;
    body["model"] = model.toStdString();
    body["max_tokens"] = maxTokens;
    body["temperature"] = temperature;
    body["messages"] =
        ordered_json::array({ordered_json{{"role", "user"}, {"content", prompt.toStdString()}}});
    body["system"] = systemInstruction.toStdString();
    return body;
}

// Sixteen tokens leave room for the "OK" that kTestPrompt asks for. No temperature is set.
ordered_json AnthropicClaudeAdapter::testBody(const QString &model) const
{
    ordered_json body;
    body["model"] = model.toStdString();
    body["max_tokens"] = 16;
    body["messages"] =
        ordered_json::array({ordered_json{{"role", "user"}, {"content", kTestPrompt.toStdString()}}});
    return body;
}

ordered_json AnthropicClaudeAdapter::extractBody(const QString &model, const QString &base64,
                                                 const QString &mimeType) const
{
    ordered_json parts = ordered_json::array();
    // Only images can be sent; any other document goes as the prompt alone.
    if (mimeType.startsWith(QLatin1String("image/"))) {
        ordered_json source;
        source["type"] = "base64";
        source["media_type"] = mimeType.toStdString();
        source["data"] = base64.toStdString();
        parts.push_back(ordered_json{{"type", "image"}, {"source", source}});
    }
    // The instruction text always goes last, after the image part when there is one.
    parts.push_back(ordered_json{{"type", "text"}, {"text", kExtractionPrompt.toStdString()}});
    ordered_json message;
    message["role"] = "user";
    message["content"] = parts;
    ordered_json body;
    body["model"] = model.toStdString();
    body["max_tokens"] = 2048;
    body["messages"] = ordered_json::array({message});
    return body;
}

// listPresent becomes true as soon as "content" is a non-empty array, even if its first block has
// no string "text". In extraction, an empty list then fails with extractEmpty. A first block
// without text yields an empty reply, which cleanAndParseJson rejects as a Format error.
ChatAdapterBase::Reply AnthropicClaudeAdapter::replyText(const ordered_json &body) const
{
    Reply reply;
    if (!body.is_object())
        return reply;
    const auto content = body.find("content");
    if (content == body.end() || !content->is_array() || content->empty())
        return reply;
    reply.listPresent = true;
    const ordered_json &first = content->front();
    if (!first.is_object())
        return reply;
    const auto text = first.find("text");
    if (text != first.end() && text->is_string())
        reply.text = QString::fromStdString(text->get<std::string>());
    return reply;
}

const ChatAdapterBase::Texts &AnthropicClaudeAdapter::texts() const
{
    // The values are positional and must follow the field order of ChatAdapterBase::Texts. They
    // are built once, on the first call.
    static const Texts t{
        QStringLiteral("Anthropic returned an empty response."),
        QStringLiteral("Anthropic API error ({S}): {B}"),
        QStringLiteral("Connected successfully to Anthropic Claude model {QM}."),
        QStringLiteral("Received 200 OK from Anthropic, but response content was empty."),
        QStringLiteral("Invalid Anthropic API Key (HTTP {S}). Please check your key."),
        QStringLiteral("Model {QM} not found on Anthropic (HTTP 404)."),
        QStringLiteral("Quota exhausted or rate limit reached on your Anthropic account (HTTP 429)."),
        QStringLiteral("Anthropic returned HTTP {S}: {B}"),
        QStringLiteral("Network unavailable. Could not connect to Anthropic."),
        QStringLiteral("Anthropic extraction returned empty candidate content."),
        QStringLiteral("Anthropic extraction failed ({S}): {B}"),
    };
    return t;
}
