/*
 * Loosens the OpenAI adapter's rules for any server that speaks the same API. A local endpoint may
 * use plain HTTP and may have no key, while a remote one needs HTTPS and a key. No auth header is
 * sent when the key is empty, and the message texts avoid naming a vendor. Request building and
 * reply parsing are inherited unchanged from OpenAiAdapter.
 */
#include "services/ai/adapters/open_ai_compatible_adapter.h"

#include "services/ai/models/ai_endpoint.h"
#include "services/ai/models/ai_provider_type.h"

std::optional<QString> OpenAiCompatibleAdapter::validateConfiguration(const QString &apiEndpoint,
                                                                      const QString &apiKey,
                                                                      const QString &modelName) const
{
    // Locality is computed once and gates both the HTTPS check and the key check; the model check
    // applies to local and remote endpoints alike.
    const bool local = ai_endpoint::isLocalEndpoint(apiEndpoint);
    if (!local && !ai_endpoint::isSecure(apiEndpoint))
        return QStringLiteral(
                   "Remote endpoint must be a secure HTTPS URL (e.g. %1). Local endpoints may use HTTP.")
            .arg(ai_provider::defaultEndpoint(AiProviderType::customOpenAiCompatible));
    if (!local && apiKey.trimmed().isEmpty())
        return QStringLiteral("API key is required for remote OpenAI-compatible endpoints.");
    if (modelName.trimmed().isEmpty())
        return QStringLiteral(
            "Model identifier cannot be empty (e.g. llama-3.3-70b-versatile, deepseek-chat).");
    return std::nullopt;
}

// A local endpoint counts as usable without a key: a local URL with an empty key gives
// modelUnavailable rather than notConfigured.
AiConnectionState OpenAiCompatibleAdapter::validationState(const QString &apiEndpoint,
                                                           const QString &apiKey) const
{
    return !apiKey.trimmed().isEmpty() || ai_endpoint::isLocalEndpoint(apiEndpoint)
               ? AiConnectionState::modelUnavailable
               : AiConnectionState::notConfigured;
}

net::HttpHeaders OpenAiCompatibleAdapter::authHeaders(const QString &apiKey) const
{
    // An empty key yields no headers at all, so keyless local servers get no Authorization header;
    // any other key uses the inherited Bearer form.
    if (apiKey.isEmpty())
        return {};
    return OpenAiAdapter::authHeaders(apiKey);
}

// Same positional layout as the OpenAI texts. The network message carries an {E} token in place of
// a vendor name.
const ChatAdapterBase::Texts &OpenAiCompatibleAdapter::texts() const
{
    static const Texts t{
        QStringLiteral("OpenAI-compatible server returned an empty response."),
        QStringLiteral("API error ({S}): {B}"),
        QStringLiteral("Connected successfully to OpenAI-compatible model {QM}."),
        QStringLiteral("Received 200 OK, but response content was empty."),
        QStringLiteral("Authentication failed (HTTP {S}). Please verify your API key."),
        QStringLiteral("Model {QM} not found on this endpoint (HTTP 404)."),
        QStringLiteral("Quota or rate limit reached (HTTP 429)."),
        QStringLiteral("Server returned HTTP {S}: {B}"),
        QStringLiteral("Network unavailable. Could not connect to {E}."),
        QStringLiteral("Extraction returned empty candidate content."),
        QStringLiteral("Extraction failed ({S}): {B}"),
    };
    return t;
}
