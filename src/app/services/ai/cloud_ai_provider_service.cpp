/*
 * Routes cloud AI calls to one adapter per provider, held in an array indexed by
 * ai_provider::indexOf. generateText and extractInvoiceDocument first ask AiSettingsService and
 * throw AiGatingException unless the current provider is cloud-verified. They then fetch the key
 * and pass the current provider's endpoint and model to its adapter. testConnection skips that
 * gate and uses the caller's values, so unsaved settings can be tested.
 */
#include "services/ai/cloud_ai_provider_service.h"

#include "services/ai/adapters/anthropic_claude_adapter.h"
#include "services/ai/adapters/google_gemini_adapter.h"
#include "services/ai/adapters/open_ai_adapter.h"
#include "services/ai/adapters/open_ai_compatible_adapter.h"
#include "services/ai/ai_gating_exception.h"
#include "services/ai/ai_settings_service.h"

const QString CloudAiProviderService::kSystemInstruction = QStringLiteral(
    "You are Korvane AI Business Copilot, an executive financial advisor for Indian retail and "
    "wholesale merchants. Always respond in English only.");

CloudAiProviderService &CloudAiProviderService::instance()
{
    // Stateless: nothing to reset between tests.
    static CloudAiProviderService service;
    return service;
}

CloudAiProviderService::CloudAiProviderService()
{
    // Each of the four providers listed here gets its own adapter instance; the compatible adapter
    // reuses the OpenAI request and reply handling through inheritance.
    m_adapters[ai_provider::indexOf(AiProviderType::gemini)] = std::make_unique<GoogleGeminiAdapter>();
    m_adapters[ai_provider::indexOf(AiProviderType::openAi)] = std::make_unique<OpenAiAdapter>();
    m_adapters[ai_provider::indexOf(AiProviderType::anthropic)] = std::make_unique<AnthropicClaudeAdapter>();
    m_adapters[ai_provider::indexOf(AiProviderType::customOpenAiCompatible)] =
        std::make_unique<OpenAiCompatibleAdapter>();
}

CloudAiProviderService::~CloudAiProviderService() = default;

// An index outside the array, or an empty entry, falls back to the Gemini adapter instead of
// dereferencing null.
const AiProviderAdapter &CloudAiProviderService::getAdapter(AiProviderType provider) const
{
    const std::size_t index = ai_provider::indexOf(provider);
    if (index < m_adapters.size() && m_adapters[index])
        return *m_adapters[index];
    return *m_adapters[ai_provider::indexOf(AiProviderType::gemini)];
}

QCoro::Task<QString> CloudAiProviderService::generateText(QString prompt) const
{
    AiSettingsService &settings = AiSettingsService::instance();
    if (!settings.isCloudVerified())
        throw AiGatingException(
            "Cloud AI is not verified. Please test and verify your connection in Settings > "
            "AI Intelligence.");
    // The provider is captured before the await; the argument-less getApiKey resolves to this same
    // current provider.
    const AiProviderType provider = settings.currentProvider();
    const QString key = co_await settings.getApiKey();
    // Only the OpenAI-compatible provider may run without a key, as a local server may need none.
    if (key.isEmpty() && provider != AiProviderType::customOpenAiCompatible)
        throw AiGatingException(("API Key is missing for " + ai_provider::displayName(provider) +
                                 ". Please save and verify your key in Settings.")
                                    .toStdString());
    // Endpoint and model are looked up for the provider captured before the await, even if the
    // current provider changed meanwhile. The token cap of 1024 and temperature of 0.4 are fixed
    // for text generation.
    const AiSettingsService &now = AiSettingsService::instance();
    co_return co_await getAdapter(provider).generateText(
        now.apiEndpoint(provider), key, 1024, now.modelName(provider), 0.4, prompt, kSystemInstruction);
}

QCoro::Task<nlohmann::ordered_json> CloudAiProviderService::extractInvoiceDocument(QByteArray document,
                                                                                   QString mimeType) const
{
    AiSettingsService &settings = AiSettingsService::instance();
    if (!settings.isCloudVerified())
        throw AiGatingException(
            "Cloud AI is not verified. Please test and verify your API connection in Settings.");
    const AiProviderType provider = settings.currentProvider();
    // Unlike generateText, an empty key is not rejected here; the adapter receives it as is.
    const QString key = co_await settings.getApiKey();
    const AiSettingsService &now = AiSettingsService::instance();
    co_return co_await getAdapter(provider).extractInvoiceDocument(now.apiEndpoint(provider), key, document,
                                                                   mimeType, now.modelName(provider));
}

QCoro::Task<AiConnectionResult> CloudAiProviderService::testConnection(QString apiEndpoint, QString apiKey,
                                                                       QString modelName,
                                                                       AiProviderType provider) const
{
    // No settings are read or checked: the caller supplies endpoint, key, model and provider.
    co_return co_await getAdapter(provider).testConnection(apiEndpoint, apiKey, modelName);
}
