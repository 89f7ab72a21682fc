/*
 * Maps each AiProviderType to its fixed texts: settings key, display name, default endpoint and
 * default model. fromString maps a settings string back to a type. configKey also feeds
 * secureStorageKey, so changing a key text changes where stored credentials are looked up. Every
 * switch covers all four enumerators, so the return after it runs only for a value outside the
 * enum.
 */
#include "services/ai/models/ai_provider_type.h"

namespace ai_provider {

QString configKey(AiProviderType provider)
{
    switch (provider) {
    case AiProviderType::gemini:
        return QStringLiteral("gemini");
    case AiProviderType::openAi:
        return QStringLiteral("openai");
    case AiProviderType::anthropic:
        return QStringLiteral("anthropic");
    case AiProviderType::customOpenAiCompatible:
        return QStringLiteral("custom_openai");
    }
    // An out-of-range value falls back to Gemini's key, the same as fromString's fallback.
    return QStringLiteral("gemini");
}

QString displayName(AiProviderType provider)
{
    switch (provider) {
    case AiProviderType::gemini:
        return QStringLiteral("Google Gemini");
    case AiProviderType::openAi:
        return QStringLiteral("OpenAI");
    case AiProviderType::anthropic:
        return QStringLiteral("Anthropic Claude");
    case AiProviderType::customOpenAiCompatible:
        return QStringLiteral("OpenAI-Compatible (Custom / Ollama / Groq)");
    }
    return {};
}

QString defaultEndpoint(AiProviderType provider)
{
    switch (provider) {
    case AiProviderType::gemini:
        return QStringLiteral("https://generativelanguage.googleapis.com");
    case AiProviderType::openAi:
        return QStringLiteral("https://api.openai.com/v1");
    case AiProviderType::anthropic:
        return QStringLiteral("https://api.anthropic.com/v1");
    case AiProviderType::customOpenAiCompatible:
        return QStringLiteral("https://api.groq.com/openai/v1");
    }
    return {};
}

QString defaultModel(AiProviderType provider)
{
    switch (provider) {
    case AiProviderType::gemini:
        return QStringLiteral("gemini-3.5-flash");
    case AiProviderType::openAi:
        return QStringLiteral("gpt-4o-mini");
    case AiProviderType::anthropic:
        return QStringLiteral("claude-3-5-haiku-20241022");
    case AiProviderType::customOpenAiCompatible:
        return QStringLiteral("llama-3.3-70b-versatile");
    }
    return {};
}

QString secureStorageKey(AiProviderType provider)
{
    // For example, anthropic gives "ai_secret_api_key_anthropic".
    return QStringLiteral("ai_secret_api_key_") + configKey(provider);
}

AiProviderType fromString(const QString &text)
{
    // Case is ignored, so "Claude" and "OPENAI" are recognised; unknown or empty text gives
    // Gemini.
    const QString lower = text.toLower();
    if (lower == QLatin1String("openai"))
        return AiProviderType::openAi;
    if (lower == QLatin1String("anthropic") || lower == QLatin1String("claude"))
        return AiProviderType::anthropic;
    if (lower == QLatin1String("custom_openai") || lower == QLatin1String("custom") ||
        lower == QLatin1String("openai_compatible"))
        return AiProviderType::customOpenAiCompatible;
    return AiProviderType::gemini;
}

std::size_t indexOf(AiProviderType provider)
{
    // The result is the enumerator's position, 0 to 3, which matches kAllAiProviders' order.
    return static_cast<std::size_t>(provider);
}

QString modeText(AiMode mode)
{
    // Any mode other than hybridCloud reads as "offlineOnly".
    return mode == AiMode::hybridCloud ? QStringLiteral("hybridCloud") : QStringLiteral("offlineOnly");
}

} // namespace ai_provider
