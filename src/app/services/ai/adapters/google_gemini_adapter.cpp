/*
 * Implements Google's generateContent API for the shared chat flow. The model goes into the URL
 * path and the key into x-goog-api-key. Prompts, the system instruction and generation settings
 * travel as "contents" and "generationConfig". Replies are read at
 * candidates[0].content.parts[0].text through firstParts. The connection test's notion of a reply
 * is overridden to need only a non-empty parts list, and a malformed test body is reported by
 * name.
 */
#include "services/ai/adapters/google_gemini_adapter.h"

#include "services/ai/models/ai_endpoint.h"
#include "services/ai/models/ai_provider_type.h"

using ordered_json = nlohmann::ordered_json;

namespace {
ordered_json textPart(const QString &text)
{
    return ordered_json{{"text", text.toStdString()}};
}

// The "parts" list of the first candidate, or null.
const ordered_json *firstParts(const ordered_json &body)
{
    if (!body.is_object())
        return nullptr;
    const auto candidates = body.find("candidates");
    if (candidates == body.end() || !candidates->is_array() || candidates->empty() ||
        !candidates->front().is_object())
        return nullptr;
    const ordered_json &first = candidates->front();
    const auto content = first.find("content");
    if (content == first.end() || !content->is_object())
        return nullptr;
    const auto parts = content->find("parts");
    if (parts == content->end() || !parts->is_array() || parts->empty())
        return nullptr;
    return &*parts;
}
} // namespace

QUrl GoogleGeminiAdapter::buildEndpointUrl(const QString &apiEndpoint, const QString &modelName) const
{
    QString base = apiEndpoint;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString model = modelName;
    if (model.startsWith(QLatin1String("models/")))
        model.remove(0, 7);
    // The model is one path segment, whatever it holds.
    return QUrl(base + QStringLiteral("/v1beta/models/") +
                QString::fromLatin1(QUrl::toPercentEncoding(model)) + QStringLiteral(":generateContent"));
}

std::optional<QString> GoogleGeminiAdapter::validateConfiguration(const QString &apiEndpoint,
                                                                  const QString &apiKey,
                                                                  const QString &modelName) const
{
    if (apiKey.trimmed().isEmpty())
        return QStringLiteral("Google Gemini API key cannot be empty.");
    if (!ai_endpoint::isSecure(apiEndpoint))
        return QStringLiteral("Gemini endpoint must be a secure HTTPS URL (e.g. %1).")
            .arg(ai_provider::defaultEndpoint(AiProviderType::gemini));
    if (modelName.trimmed().isEmpty())
        return QStringLiteral("Model name cannot be empty. (Recommended: gemini-3.5-flash)");
    return std::nullopt;
}

// A key plus an HTTPS endpoint means only the model was refused, so the result is
// modelUnavailable; anything else is notConfigured. This differs from Anthropic, where a non-HTTPS
// endpoint gives modelUnavailable.
AiConnectionState GoogleGeminiAdapter::validationState(const QString &apiEndpoint,
                                                       const QString &apiKey) const
{
    return !apiKey.trimmed().isEmpty() && ai_endpoint::isSecure(apiEndpoint)
               ? AiConnectionState::modelUnavailable
               : AiConnectionState::notConfigured;
}

net::HttpHeaders GoogleGeminiAdapter::authHeaders(const QString &apiKey) const
{
    return {{QByteArrayLiteral("x-goog-api-key"), apiKey.toUtf8()}};
}

// The model is unused because it is already in the URL. The system instruction is always sent,
// even when empty.
ordered_json GoogleGeminiAdapter::textBody(const QString &, int maxTokens, double temperature,
                                           const QString &prompt, const QString &systemInstruction) const
{
    ordered_json body;
    body["contents"] =
        ordered_json::array({ordered_json{{"parts", ordered_json::array({textPart(prompt)})}}});
    ordered_json config;
    config["maxOutputTokens"] = maxTokens;
    config["temperature"] = temperature;
    body["generationConfig"] = config;
    body["systemInstruction"] = ordered_json{{"parts", ordered_json::array({textPart(systemInstruction)})}};
    return body;
}

// The test asks for up to 256 tokens at temperature 0.1.
ordered_json GoogleGeminiAdapter::testBody(const QString &) const
{
    ordered_json body;
    body["contents"] =
        ordered_json::array({ordered_json{{"parts", ordered_json::array({textPart(kTestPrompt)})}}});
    ordered_json config;
    config["maxOutputTokens"] = 256;
    config["temperature"] = 0.1;
    body["generationConfig"] = config;
    return body;
}

// Unlike Anthropic, any MIME type is sent inline, after the prompt. responseMimeType asks for a
// JSON reply, which cleanAndParseJson still unwraps if it comes fenced.
ordered_json GoogleGeminiAdapter::extractBody(const QString &, const QString &base64,
                                              const QString &mimeType) const
{
    ordered_json inlineData;
    inlineData["mime_type"] = mimeType.toStdString();
    inlineData["data"] = base64.toStdString();
    ordered_json body;
    body["contents"] = ordered_json::array(
        {ordered_json{{"parts", ordered_json::array({textPart(kExtractionPrompt),
                                                     ordered_json{{"inline_data", inlineData}}})}}});
    ordered_json config;
    config["responseMimeType"] = "application/json";
    config["maxOutputTokens"] = 2048;
    config["temperature"] = 0.1;
    body["generationConfig"] = config;
    return body;
}

// listPresent follows firstParts alone, so a first part without a string "text" still counts as
// present but yields no text.
ChatAdapterBase::Reply GoogleGeminiAdapter::replyText(const ordered_json &body) const
{
    Reply reply;
    const ordered_json *parts = firstParts(body);
    if (!parts)
        return reply;
    reply.listPresent = true;
    const ordered_json &first = parts->front();
    if (!first.is_object())
        return reply;
    const auto text = first.find("text");
    if (text != first.end() && text->is_string())
        reply.text = QString::fromStdString(text->get<std::string>());
    return reply;
}

// Any non-empty parts list counts as a reply, even without text. A body with no candidates or no
// parts, as when content is blocked, gives testEmpty.
bool GoogleGeminiAdapter::testReplyPresent(const ordered_json &body) const
{
    return firstParts(body) != nullptr;
}

QString GoogleGeminiAdapter::malformedTestMessage(const QString &error) const
{
    return QStringLiteral("Malformed response from Google Gemini: ") + error;
}

const ChatAdapterBase::Texts &GoogleGeminiAdapter::texts() const
{
    // The values are positional and must follow the field order of ChatAdapterBase::Texts. {QM}
    // puts the model in double quotes.
    static const Texts t{
        QStringLiteral("Gemini returned an empty response."),
        QStringLiteral("Gemini API error ({S}): {B}"),
        QStringLiteral("Connected successfully to Google Gemini model {QM}."),
        QStringLiteral("Received 200 OK from Gemini, but response content was empty or blocked."),
        QStringLiteral(
            "Authentication failed: Invalid Google Gemini API Key (HTTP {S}). Please check your key."),
        QStringLiteral("Model {QM} not found (HTTP 404). Please verify model name."),
        QStringLiteral("Quota exhausted or rate limit reached on your Gemini account (HTTP 429)."),
        QStringLiteral("Google Gemini returned HTTP {S}: {B}"),
        QStringLiteral("Network unreachable: Could not connect to Google Gemini."),
        QStringLiteral("Gemini extraction returned empty candidate content."),
        QStringLiteral("Gemini extraction failed ({S}): {B}"),
    };
    return t;
}
