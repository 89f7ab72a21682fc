#pragma once

#include "services/ai/adapters/ai_provider_adapter.h"
#include "services/net/http_client.h"

#include <chrono>

// The flow the four adapters share: validation, the request rules, time limits, status mapping and
// reply cleaning. Each adapter gives its URL rule, headers, bodies, reply paths and texts.
class ChatAdapterBase : public AiProviderAdapter
{
public:
    enum class Call
    {
        Test,
        Generate,
        Extract,
    };

    // Until the response head, then until the whole body.
    struct TimeLimits
    {
        std::chrono::milliseconds headers;
        std::chrono::milliseconds body;
    };
    static TimeLimits timeLimits(Call call);
    // Tests shorten every limit by this divisor; 1 restores them.
    static void setTimeDivisorForTesting(int divisor);

    // Texts of one adapter. Placeholders: {S} status, {QM} the model in double quotes, {B} the quoted body,
    // {E} the endpoint as given.
    struct Texts
    {
        QString emptyReply;
        QString statusError;
        QString testConnected;
        QString testEmpty;
        QString testAuth;
        QString testNotFound;
        QString testRateLimited;
        QString testOther;
        QString testNetwork;
        QString extractEmpty;
        QString extractStatus;
    };

    // What the reply path led to: whether its first list had an element, and the text found.
    struct Reply
    {
        bool listPresent = false;
        std::optional<QString> text;
    };

    static const QString kTestPrompt;
    static const QString kExtractionPrompt;
    static const QString kTimeoutMessage;

    QCoro::Task<QString> generateText(QString apiEndpoint, QString apiKey, int maxTokens, QString modelName,
                                      double temperature, QString prompt,
                                      QString systemInstruction) const override;
    QCoro::Task<AiConnectionResult> testConnection(QString apiEndpoint, QString apiKey,
                                                   QString modelName) const override;
    QCoro::Task<nlohmann::ordered_json> extractInvoiceDocument(QString apiEndpoint, QString apiKey,
                                                               QByteArray document, QString mimeType,
                                                               QString modelName) const override;

    virtual QUrl buildEndpointUrl(const QString &apiEndpoint, const QString &modelName) const = 0;

    // Trims, drops a ```json (any letter case) or ``` fence, and parses; anything but an object fails.
    static nlohmann::ordered_json cleanAndParseJson(const QString &text);
    // A provider's body for a message: at most about 500 characters, the key never shown.
    static QString quoteBody(const QByteArray &body, const QString &apiKey);
    // Fills the placeholders of a text in one pass.
    static QString fill(const QString &text, int status, const QString &model, const QString &body,
                        const QString &endpoint = {});

protected:
    virtual net::HttpHeaders authHeaders(const QString &apiKey) const = 0;
    virtual nlohmann::ordered_json textBody(const QString &model, int maxTokens, double temperature,
                                            const QString &prompt,
                                            const QString &systemInstruction) const = 0;
    virtual nlohmann::ordered_json testBody(const QString &model) const = 0;
    virtual nlohmann::ordered_json extractBody(const QString &model, const QString &base64,
                                               const QString &mimeType) const = 0;
    virtual Reply replyText(const nlohmann::ordered_json &body) const = 0;
    // The test's own rule for "a reply is present"; by default a non-empty text at the reply path.
    virtual bool testReplyPresent(const nlohmann::ordered_json &body) const;
    virtual const Texts &texts() const = 0;
    // State when validation refuses the configuration.
    virtual AiConnectionState validationState(const QString &apiEndpoint, const QString &apiKey) const = 0;
    // A body that does not parse in a test: Gemini names it, the others report a failed test.
    virtual QString malformedTestMessage(const QString &error) const;

private:
    QCoro::Task<net::HttpResult> post(Call call, QString endpoint, QString key, QString model,
                                      nlohmann::ordered_json body) const;
};
