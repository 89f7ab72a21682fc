/*
 * Implements the OpenAI chat-completions variant of ChatAdapterBase. It turns whatever endpoint is
 * configured into a /chat/completions URL and checks the key, the HTTPS endpoint and the model in
 * that order. It builds the JSON bodies for text generation, the connection test and image
 * extraction. Replies are read by walking choices[0].message.content, and the reply separately
 * records whether a non-empty choices list existed. The message texts carry {S}, {B} and {QM}
 * tokens that are meant to be substituted.
 */
#include "services/ai/adapters/open_ai_adapter.h"

#include "services/ai/models/ai_endpoint.h"
#include "services/ai/models/ai_provider_type.h"

using ordered_json = nlohmann::ordered_json;

QUrl OpenAiAdapter::buildEndpointUrl(const QString &apiEndpoint, const QString &) const
{
    QString url = apiEndpoint;
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    if (url.endsWith(QLatin1String("/chat/completions")))
        return QUrl(url);
    if (url.endsWith(QLatin1String("/v1")))
        return QUrl(url + QStringLiteral("/chat/completions"));
    return QUrl(url + QStringLiteral("/v1/chat/completions"));
}

// Returns the first failing check's message, or nullopt when all three pass; a key or model made
// only of whitespace counts as empty.
std::optional<QString> OpenAiAdapter::validateConfiguration(const QString &apiEndpoint, const QString &apiKey,
                                                            const QString &modelName) const
{
    if (apiKey.trimmed().isEmpty())
        return QStringLiteral("OpenAI API key cannot be empty.");
    // The HTTPS rule applies to every endpoint here, local hosts included; only the compatible
    // adapter exempts local ones.
    if (!ai_endpoint::isSecure(apiEndpoint))
        return QStringLiteral("OpenAI endpoint must be a secure HTTPS URL (e.g. %1).")
            .arg(ai_provider::defaultEndpoint(AiProviderType::openAi));
    if (modelName.trimmed().isEmpty())
        return QStringLiteral("Model name cannot be empty. (Recommended: gpt-4o-mini)");
    return std::nullopt;
}

// The endpoint is ignored: a non-blank key yields modelUnavailable and a blank one notConfigured.
AiConnectionState OpenAiAdapter::validationState(const QString &, const QString &apiKey) const
{
    return apiKey.trimmed().isEmpty() ? AiConnectionState::notConfigured
                                      : AiConnectionState::modelUnavailable;
}

// Bearer-token auth; the key is sent exactly as passed, without trimming.
net::HttpHeaders OpenAiAdapter::authHeaders(const QString &apiKey) const
{
    return {{QByteArrayLiteral("Authorization"), "Bearer " + apiKey.toUtf8()}};
}

// The system instruction goes first as a 'system' role message, followed by the user prompt;
// ordered_json keeps keys in insertion order when dumped.
ordered_json OpenAiAdapter::textBody(const QString &model, int maxTokens, double temperature,
                                     const QString &prompt, const QString &systemInstruction) const
{
    ordered_json body;
    body["model"] = model.toStdString();
    body["messages"] =
        ordered_json::array({ordered_json{{"role", "system"}, {"content", systemInstruction.toStdString()}},
                             ordered_json{{"role", "user"}, {"content", prompt.toStdString()}}});
    body["max_tokens"] = maxTokens;
    body["temperature"] = temperature;
    return body;
}

// The fixed test prompt only, with no system message, a 16-token cap and low temperature.
ordered_json OpenAiAdapter::testBody(const QString &model) const
{
    ordered_json body;
    body["model"] = model.toStdString();
    body["messages"] =
        ordered_json::array({ordered_json{{"role", "user"}, {"content", kTestPrompt.toStdString()}}});
    body["max_tokens"] = 16;
    body["temperature"] = 0.1;
    return body;
}

// The image is inlined as a data URL: mimeType 'image/png' gives 'data:image/png;base64,<base64>'.
// It is sent after the extraction prompt inside a single user message, capped at 2048 tokens.
ordered_json OpenAiAdapter::extractBody(const QString &model, const QString &base64,
                                        const QString &mimeType) const
{
    ordered_json image;
    image["type"] = "image_url";
    image["image_url"] = ordered_json{{"url", ("data:" + mimeType + ";base64," + base64).toStdString()}};
    ordered_json message;
    message["role"] = "user";
    message["content"] = ordered_json::array(
        {ordered_json{{"type", "text"}, {"text", kExtractionPrompt.toStdString()}}, image});
    ordered_json body;
    body["model"] = model.toStdString();
    body["messages"] = ordered_json::array({message});
    body["max_tokens"] = 2048;
    body["temperature"] = 0.1;
    return body;
}

// Any shape mismatch returns a default Reply. listPresent becomes true as soon as a non-empty
// choices array exists, so an empty-text reply can still say whether choices were there. Content
// that is not a string, such as null, leaves text empty.
ChatAdapterBase::Reply OpenAiAdapter::replyText(const ordered_json &body) const
{
    Reply reply;
    if (!body.is_object())
        return reply;
    const auto choices = body.find("choices");
    if (choices == body.end() || !choices->is_array() || choices->empty())
        return reply;
    reply.listPresent = true;
    const ordered_json &first = choices->front();
    if (!first.is_object())
        return reply;
    const auto message = first.find("message");
    if (message == first.end() || !message->is_object())
        return reply;
    const auto content = message->find("content");
    if (content != message->end() && content->is_string())
        reply.text = QString::fromStdString(content->get<std::string>());
    return reply;
}

// A function-local static built on first call and returned by reference. The entries are
// aggregate-initialised by position, so their order must follow the Texts field order.
const ChatAdapterBase::Texts &OpenAiAdapter::texts() const
{
    static const Texts t{
        QStringLiteral("OpenAI returned an empty response."),
        QStringLiteral("OpenAI API error ({S}): {B}"),
        QStringLiteral("Connected successfully to OpenAI model {QM}."),
        QStringLiteral("Received 200 OK from OpenAI, but response content was empty."),
        QStringLiteral("Invalid OpenAI API Key (HTTP {S}). Please check your key."),
        QStringLiteral("Model {QM} not found on OpenAI (HTTP 404)."),
        QStringLiteral("Quota exhausted or rate limit reached on your OpenAI account (HTTP 429)."),
        QStringLiteral("OpenAI returned HTTP {S}: {B}"),
        QStringLiteral("Network unavailable. Could not connect to OpenAI."),
        QStringLiteral("OpenAI extraction returned empty candidate content."),
        QStringLiteral("OpenAI extraction failed ({S}): {B}"),
    };
    return t;
}
