#pragma once

#include "services/ai/adapters/ai_provider_adapter.h"
#include "services/ai/models/ai_provider_type.h"

#include <array>
#include <memory>

// The one door to a cloud language model: checks the AI settings before every productive call and hands
// it to the current provider's adapter. Each call has its own connection, closed whatever the outcome.
class CloudAiProviderService final
{
    Q_DISABLE_COPY_MOVE(CloudAiProviderService)

public:
    static const QString kSystemInstruction;

    static CloudAiProviderService &instance();

    const AiProviderAdapter &getAdapter(AiProviderType provider) const;

    // Throw AiGatingException when the settings do not allow the call; adapter errors pass unchanged.
    QCoro::Task<QString> generateText(QString prompt) const;
    QCoro::Task<nlohmann::ordered_json> extractInvoiceDocument(QByteArray document, QString mimeType) const;
    // No precondition: the test is how a provider becomes verified.
    QCoro::Task<AiConnectionResult> testConnection(QString apiEndpoint, QString apiKey, QString modelName,
                                                   AiProviderType provider) const;

private:
    CloudAiProviderService();
    ~CloudAiProviderService();

    std::array<std::unique_ptr<AiProviderAdapter>, kAllAiProviders.size()> m_adapters;
};
