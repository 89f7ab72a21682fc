#pragma once

#include <QString>

#include <array>

// The four cloud language-model providers, in the order the settings list them.
enum class AiProviderType
{
    gemini,
    openAi,
    anthropic,
    customOpenAiCompatible,
};

inline constexpr std::array<AiProviderType, 4> kAllAiProviders = {
    AiProviderType::gemini, AiProviderType::openAi, AiProviderType::anthropic,
    AiProviderType::customOpenAiCompatible};

enum class AiMode
{
    offlineOnly,
    hybridCloud,
};

enum class AiConnectionState
{
    notConfigured,
    savedNotTested,
    connecting,
    connectedVerified,
    authFailed,
    modelUnavailable,
    rateLimited,
    networkUnavailable,
    timeout,
    providerError,
};

namespace ai_provider {

// "gemini", "openai", "anthropic", "custom_openai": the settings file's and credential store's name.
QString configKey(AiProviderType provider);
QString displayName(AiProviderType provider);
QString defaultEndpoint(AiProviderType provider);
QString defaultModel(AiProviderType provider);
// "ai_secret_api_key_" + the config key.
QString secureStorageKey(AiProviderType provider);
// Gemini's key name of older versions.
inline const QString kLegacyGeminiKey = QStringLiteral("ai_secret_api_key");
// Lenient: "claude" is Anthropic, "custom"/"openai_compatible" the custom kind; anything else Gemini.
AiProviderType fromString(const QString &text);
std::size_t indexOf(AiProviderType provider);

QString modeText(AiMode mode);

} // namespace ai_provider
