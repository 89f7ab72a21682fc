#pragma once

#include "services/ai/models/ai_connection_result.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

// One provider's HTTP API. Each call opens its own connection through the shared transport and closes it
// whatever the outcome. generateText and extractInvoiceDocument fail with AiProviderError; testConnection
// never fails.
class AiProviderAdapter
{
public:
    virtual ~AiProviderAdapter() = default;

    virtual QCoro::Task<QString> generateText(QString apiEndpoint, QString apiKey, int maxTokens,
                                              QString modelName, double temperature, QString prompt,
                                              QString systemInstruction) const = 0;
    virtual QCoro::Task<AiConnectionResult> testConnection(QString apiEndpoint, QString apiKey,
                                                           QString modelName) const = 0;
    virtual QCoro::Task<nlohmann::ordered_json> extractInvoiceDocument(QString apiEndpoint, QString apiKey,
                                                                       QByteArray document, QString mimeType,
                                                                       QString modelName) const = 0;
    // A message when the configuration must not be sent.
    virtual std::optional<QString> validateConfiguration(const QString &apiEndpoint, const QString &apiKey,
                                                         const QString &modelName) const = 0;
};
