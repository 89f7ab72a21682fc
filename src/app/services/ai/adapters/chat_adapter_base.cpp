/*
 * Runs every provider call through one flow. post builds the request from the adapter's URL rule,
 * headers and body, applies the time limits for the kind of call and refuses redirects.
 * generateText and extractInvoiceDocument turn transport failures, non-200 statuses, unparsable
 * bodies and missing replies into AiProviderError. testConnection instead returns an
 * AiConnectionResult for every outcome. Messages come from the adapter's Texts through fill, with
 * the provider's body passed through quoteBody. The time divisor is the only state, and it is
 * shared by all adapters.
 */
#include "services/ai/adapters/chat_adapter_base.h"

#include "services/ai/adapters/ai_provider_error.h"

#include <atomic>

using ordered_json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// Atomic and process-wide; every adapter's timeLimits reads it on each call.
std::atomic<int> g_timeDivisor{1};

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString quoted(const QString &model)
{
    return QLatin1Char('"') + model + QLatin1Char('"');
}

// Any parser exception is rethrown as a Format AiProviderError carrying the parser's message, so
// callers only need to handle AiProviderError.
ordered_json parseBody(const QByteArray &body)
{
    try {
        // The parser insists on well-formed UTF-8 in every string.
        return ordered_json::parse(body.constBegin(), body.constEnd());
    } catch (const ordered_json::exception &e) {
        throw AiProviderError(AiProviderError::Kind::Format, e.what());
    }
}

// Turns a transport failure into the error the callers get.
void throwOnTransportError(const net::HttpResult &result)
{
    // Only a connection failure counts as Network. A timeout uses the fixed kTimeoutMessage, and
    // every other transport error becomes Other with the transport's own text.
    switch (result.error) {
    case net::HttpError::None:
        return;
    case net::HttpError::Timeout:
        throw AiProviderError(AiProviderError::Kind::Timeout, utf8(ChatAdapterBase::kTimeoutMessage));
    case net::HttpError::Connection:
        throw AiProviderError(AiProviderError::Kind::Network, utf8(result.errorText));
    default:
        throw AiProviderError(AiProviderError::Kind::Other, utf8(result.errorText));
    }
}

} // namespace

const QString ChatAdapterBase::kTestPrompt = QStringLiteral("Ping. Respond with \"OK\".");
const QString ChatAdapterBase::kExtractionPrompt = QStringLiteral(
    "You are an expert accounting OCR system. Extract the invoice fields into strict JSON: "
    "{\"supplier_name\": \"\", \"invoice_number\": \"\", \"invoice_date\": \"YYYY-MM-DD\", "
    "\"due_date\": \"YYYY-MM-DD\", \"subtotal\": 0.0, \"tax\": 0.0, \"discount\": 0.0, \"total_amount\": "
    "0.0, "
    "\"items\": [{\"description\": \"\", \"quantity\": 1.0, \"unit\": \"PCS\", \"unit_price\": 0.0, "
    "\"total\": 0.0}]}. Return valid raw JSON only. Do not wrap in markdown or backticks.");
const QString ChatAdapterBase::kTimeoutMessage =
    QStringLiteral("Connection timed out after 15 seconds. Please check network speed or endpoint.");

// Base limits are 15 s for headers and 60 s for the body (Test). Generate raises headers to 25 s,
// and Extract uses 30 s and 120 s. Integer division follows: a divisor of 4 gives Extract 7.5 s
// and 30 s, and a divisor of 7 turns 15 s into 2142 ms.
ChatAdapterBase::TimeLimits ChatAdapterBase::timeLimits(Call call)
{
    TimeLimits limits{15s, 60s};
    if (call == Call::Generate)
        limits.headers = 25s;
    else if (call == Call::Extract)
        limits = {30s, 120s};
    const int divisor = g_timeDivisor.load();
    return {limits.headers / divisor, limits.body / divisor};
}

void ChatAdapterBase::setTimeDivisorForTesting(int divisor)
{
    // Values below 1 are raised to 1, so timeLimits never divides by zero or flips the sign.
    g_timeDivisor = std::max(1, divisor);
}

// One left-to-right scan. A recognised placeholder is replaced and skipped; any other character is
// copied. Inserted text is not scanned again, so a body containing "{S}" stays literal. Example:
// "API error ({S}): {B}" with status 429 and body "busy" gives "API error (429): busy".
QString ChatAdapterBase::fill(const QString &text, int status, const QString &model, const QString &body,
                              const QString &endpoint)
{
    QString out;
    out.reserve(text.size() + body.size() + model.size());
    for (qsizetype i = 0; i < text.size();) {
        const auto token = [&](QLatin1String name) { return QStringView(text).mid(i).startsWith(name); };
        if (token(QLatin1String("{S}"))) {
            out += QString::number(status);
            i += 3;
        } else if (token(QLatin1String("{QM}"))) {
            out += quoted(model);
            i += 4;
        } else if (token(QLatin1String("{B}"))) {
            out += body;
            i += 3;
        } else if (token(QLatin1String("{E}"))) {
            out += endpoint;
            i += 3;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The trimmed key is masked before the cut, so no part of it can survive at the 500-unit boundary.
// An empty key skips masking. The limit counts UTF-16 units: a 600-unit body becomes its first 500
// units plus "…".
QString ChatAdapterBase::quoteBody(const QByteArray &body, const QString &apiKey)
{
    constexpr qsizetype kLimit = 500;
    QString text = QString::fromUtf8(body);
    const QString key = apiKey.trimmed();
    if (!key.isEmpty())
        text.replace(key, QStringLiteral("\u2022\u2022\u2022"));
    if (text.size() > kLimit)
        text = text.left(kLimit) + QStringLiteral("\u2026");
    return text;
}

// Only one leading and one trailing fence are removed. Example: "```json\n{\"a\":1}\n```" loses
// seven characters at the front and three at the back, then parses to {"a":1}. Text around the
// JSON, or a top-level array, fails.
ordered_json ChatAdapterBase::cleanAndParseJson(const QString &reply)
{
    QString text = reply.trimmed();
    if (text.startsWith(QLatin1String("```json"), Qt::CaseInsensitive))
        text.remove(0, 7);
    else if (text.startsWith(QLatin1String("```")))
        text.remove(0, 3);
    if (text.endsWith(QLatin1String("```")))
        text.chop(3);
    const ordered_json parsed = parseBody(text.trimmed().toUtf8());
    if (!parsed.is_object())
        throw AiProviderError(AiProviderError::Kind::Format, "The extracted content is not a JSON object.");
    return parsed;
}

// By default a reply counts only if its text is non-empty after trimming.
bool ChatAdapterBase::testReplyPresent(const ordered_json &body) const
{
    const Reply reply = replyText(body);
    return reply.text && !reply.text->trimmed().isEmpty();
}

QString ChatAdapterBase::malformedTestMessage(const QString &error) const
{
    return QStringLiteral("Connection test failed: ") + error;
}

// The endpoint, model and key are trimmed here, so every caller gets the same trimming.
// Content-Length is taken from the serialized body.
QCoro::Task<net::HttpResult> ChatAdapterBase::post(Call call, QString endpoint, QString key, QString model,
                                                   ordered_json body) const
{
    net::HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = buildEndpointUrl(endpoint.trimmed(), model.trimmed());
    request.body = QByteArray::fromStdString(body.dump());
    request.setHeader(QByteArrayLiteral("Content-Type"),
                      QByteArrayLiteral("application/json; charset=utf-8"));
    request.setHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(request.body.size()));
    for (const auto &[name, value] : authHeaders(key.trimmed()))
        request.setHeader(name, value);
    const TimeLimits limits = timeLimits(call);
    request.headersTimeout = limits.headers;
    request.bodyTimeout = limits.body;
    // A redirect would carry the key to another address: it is an answer like any other status.
    request.followRedirects = false;
    co_return co_await net::HttpClient::send(std::move(request));
}

// Checks run in order: transport error, status, body parse, empty text. The returned text is
// trimmed.
QCoro::Task<QString> ChatAdapterBase::generateText(QString apiEndpoint, QString apiKey, int maxTokens,
                                                   QString modelName, double temperature, QString prompt,
                                                   QString systemInstruction) const
{
    const QString model = modelName.trimmed();
    const net::HttpResult result =
        co_await post(Call::Generate, apiEndpoint, apiKey, model,
                      textBody(model, maxTokens, temperature, prompt, systemInstruction));
    throwOnTransportError(result);
    if (result.status != 200)
        throw AiProviderError(
            AiProviderError::Kind::Status,
            utf8(fill(texts().statusError, result.status, model, quoteBody(result.body, apiKey))));
    const Reply reply = replyText(parseBody(result.body));
    const QString text = reply.text.value_or(QString()).trimmed();
    if (text.isEmpty())
        throw AiProviderError(AiProviderError::Kind::EmptyReply, utf8(texts().emptyReply));
    co_return text;
}

QCoro::Task<ordered_json> ChatAdapterBase::extractInvoiceDocument(QString apiEndpoint, QString apiKey,
                                                                  QByteArray document, QString mimeType,
                                                                  QString modelName) const
{
    const QString model = modelName.trimmed();
    // The document is always encoded here; the adapter's extractBody decides whether it is sent.
    const QString base64 = QString::fromLatin1(document.toBase64());
    const net::HttpResult result =
        co_await post(Call::Extract, apiEndpoint, apiKey, model, extractBody(model, base64, mimeType));
    throwOnTransportError(result);
    if (result.status != 200)
        throw AiProviderError(
            AiProviderError::Kind::Status,
            utf8(fill(texts().extractStatus, result.status, model, quoteBody(result.body, apiKey))));
    // A missing reply list fails with extractEmpty. A list whose first element has no text
    // continues with an empty string, which cleanAndParseJson then rejects as a Format error.
    const Reply reply = replyText(parseBody(result.body));
    if (!reply.listPresent)
        throw AiProviderError(AiProviderError::Kind::EmptyReply, utf8(texts().extractEmpty));
    co_return cleanAndParseJson(reply.text.value_or(QString()));
}

QCoro::Task<AiConnectionResult> ChatAdapterBase::testConnection(QString apiEndpoint, QString apiKey,
                                                                QString modelName) const
{
    // A refused configuration is reported without any request, in the state the adapter chooses
    // for it.
    if (const auto problem = validateConfiguration(apiEndpoint, apiKey, modelName))
        co_return AiConnectionResult{validationState(apiEndpoint, apiKey), *problem, std::nullopt};

    const QString model = modelName.trimmed();
    const Texts &t = texts();
    net::HttpResult result;
    try {
        // Any exception thrown while posting becomes providerError instead of escaping the test.
        result = co_await post(Call::Test, apiEndpoint, apiKey, model, testBody(model));
    } catch (const std::exception &e) {
        co_return AiConnectionResult{AiConnectionState::providerError,
                                     QStringLiteral("Connection test failed: ") + QString::fromUtf8(e.what()),
                                     std::nullopt};
    }
    // Transport failures carry no model in the result. The network text gets status 0, no body and
    // the endpoint as given for {E}.
    switch (result.error) {
    case net::HttpError::None:
        break;
    case net::HttpError::Timeout:
        co_return AiConnectionResult{AiConnectionState::timeout, kTimeoutMessage, std::nullopt};
    case net::HttpError::Connection:
        co_return AiConnectionResult{AiConnectionState::networkUnavailable,
                                     fill(t.testNetwork, 0, model, {}, apiEndpoint), std::nullopt};
    default:
        co_return AiConnectionResult{AiConnectionState::providerError,
                                     QStringLiteral("Connection test failed: ") + result.errorText,
                                     std::nullopt};
    }

    const int status = result.status;
    // Every status answer passes the body through quoteBody and reports the trimmed model.
    const auto answer = [&](AiConnectionState state, const QString &text) {
        return AiConnectionResult{state, fill(text, status, model, quoteBody(result.body, apiKey)), model};
    };
    switch (status) {
    case 200:
        // A 200 whose body does not parse gets the adapter's malformedTestMessage rather than
        // testEmpty.
        try {
            const bool present = testReplyPresent(parseBody(result.body));
            co_return present ? answer(AiConnectionState::connectedVerified, t.testConnected)
                              : answer(AiConnectionState::providerError, t.testEmpty);
        } catch (const AiProviderError &e) {
            co_return AiConnectionResult{AiConnectionState::providerError,
                                         malformedTestMessage(QString::fromUtf8(e.what())), model};
        }
    // 401 and 403 both mean the key was refused.
    case 401:
    case 403:
        co_return answer(AiConnectionState::authFailed, t.testAuth);
    case 404:
        co_return answer(AiConnectionState::modelUnavailable, t.testNotFound);
    case 429:
        co_return answer(AiConnectionState::rateLimited, t.testRateLimited);
    default:
        co_return answer(AiConnectionState::providerError, t.testOther);
    }
}
