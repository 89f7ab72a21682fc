/*
 * Drives the four chat adapters (OpenAI, OpenAI-compatible, Anthropic, Gemini) against local HTTP
 * servers and checks URL building, configuration validation, request bodies and headers, the
 * mapping from HTTP status to connection state, transport failures and reply parsing. A Kind value
 * picks the adapter through adapterOf, and the fixture maps each kind to a server, a request path
 * and a reply shape. The helpers test, generate and extract run one adapter coroutine to
 * completion with runTask; test registers its own response, while generate and extract need the
 * caller to register one first. Most tests loop over Case tables under SCOPED_TRACE, so a failure
 * names the kind and input it came from.
 */
#include "services/ai/adapters/ai_provider_error.h"
#include "services/ai/adapters/anthropic_claude_adapter.h"
#include "services/ai/adapters/google_gemini_adapter.h"
#include "services/ai/adapters/open_ai_adapter.h"
#include "services/ai/adapters/open_ai_compatible_adapter.h"
#include "support/fake_http_server.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Json = nlohmann::ordered_json;
using Response = FakeHttpServer::Response;
using State = AiConnectionState;

namespace {

// Selects which adapter a case exercises; each switch in this file handles all four values.
enum class Kind
{
    openAi,
    compatible,
    anthropic,
    gemini
};

// Gives the label used in SCOPED_TRACE output; the trailing empty string is reached only for a
// value outside the enum.
const char *nameOf(Kind kind)
{
    switch (kind) {
    case Kind::openAi:
        return "OpenAI";
    case Kind::compatible:
        return "OpenAI-compatible";
    case Kind::anthropic:
        return "Anthropic";
    case Kind::gemini:
        return "Gemini";
    }
    return "";
}

// Builds a new adapter on every call, so no adapter state carries from one case to the next; the
// base-class pointer makes every test go through the shared ChatAdapterBase interface.
std::unique_ptr<ChatAdapterBase> adapterOf(Kind kind)
{
    switch (kind) {
    case Kind::openAi:
        return std::make_unique<OpenAiAdapter>();
    case Kind::compatible:
        return std::make_unique<OpenAiCompatibleAdapter>();
    case Kind::anthropic:
        return std::make_unique<AnthropicClaudeAdapter>();
    case Kind::gemini:
        return std::make_unique<GoogleGeminiAdapter>();
    }
    return nullptr;
}

// Appears in the Gemini request path, in the expected request bodies and in the expected messages,
// so changing it changes many expectations at once.
const QString kModel = QStringLiteral("test-model");
// Tests expect this key in the auth headers and look for it in error text to prove it is masked
// there.
const QString kKey = QStringLiteral("sk-secret-123");

// A provider stand-in per kind: TLS for the https-only kinds, plain http for the compatible one.
class AiAdapterTest : public ::testing::Test
{
protected:
    // The certificate is trusted before the TLS listener starts, so the adapters' https requests
    // accept the local server; ASSERT_TRUE ends the test early if either port cannot be bound.
    void SetUp() override
    {
        FakeHttpServer::trustTestCertificate();
        ASSERT_TRUE(tls.listenTls());
        ASSERT_TRUE(plain.listen());
    }
    // The time divisor is static and outlives a test, so it goes back to 1 here; otherwise the
    // shortened time-outs of the transport test would apply to later tests.
    void TearDown() override { ChatAdapterBase::setTimeDivisorForTesting(1); }

    // Only the compatible kind accepts plain http for a local endpoint, so it alone uses the plain
    // server; the other three share the TLS server and therefore its request log.
    FakeHttpServer &serverFor(Kind kind) { return kind == Kind::compatible ? plain : tls; }
    // An empty path yields the bare origin, so the adapter has to append its own path, which is
    // the one pathFor expects.
    QString endpointFor(Kind kind) { return serverFor(kind).url(QStringLiteral("")).toString(); }
    // The path each kind posts to with a bare endpoint.
    static QString pathFor(Kind kind)
    {
        // The default branch covers both OpenAI kinds, which post to the same chat-completions
        // path.
        switch (kind) {
        case Kind::anthropic:
            return QStringLiteral("/v1/messages");
        case Kind::gemini:
            return QStringLiteral("/v1beta/models/") + kModel + QStringLiteral(":generateContent");
        default:
            return QStringLiteral("/v1/chat/completions");
        }
    }
    // A 200 body holding `text` where the kind's reply path leads.
    static QByteArray replyWith(Kind kind, const QString &text)
    {
        // Json is ordered_json, so dump() writes members in the order they are built here.
        Json body;
        const std::string t = text.toStdString();
        if (kind == Kind::anthropic)
            body = {{"content", Json::array({{{"type", "text"}, {"text", t}}})}};
        else if (kind == Kind::gemini)
            body = {{"candidates", Json::array({{{"content", {{"parts", Json::array({{{"text", t}}})}}}}})}};
        else
            body = {{"choices", Json::array({{{"message", {{"role", "assistant"}, {"content", t}}}}})}};
        // Returns the serialized body, ready for Response::json, with the reply text wherever each
        // kind's parser looks for it.
        return QByteArray::fromStdString(body.dump());
    }
    // Registers the response on this kind's path and then runs testConnection; passing an empty
    // key exercises the keyless path of the compatible kind.
    AiConnectionResult test(Kind kind, const Response &response, const QString &key = kKey)
    {
        serverFor(kind).on(pathFor(kind), response);
        return runTask(adapterOf(kind)->testConnection(endpointFor(kind), key, kModel));
    }
    // Sends a fixed request (1024 tokens, temperature 0.4, prompt "P", system "S") that matches
    // the expected bodies in the generation test; no response is registered here, so callers must
    // call on() first.
    QString generate(Kind kind, const QString &key = kKey)
    {
        return runTask(adapterOf(kind)->generateText(endpointFor(kind), key, 1024, kModel, 0.4,
                                                     QStringLiteral("P"), QStringLiteral("S")));
    }
    // As with generate, the caller registers the reply beforehand; the adapter returns the parsed
    // JSON or throws AiProviderError.
    Json extract(Kind kind, const QByteArray &document, const QString &mime)
    {
        return runTask(
            adapterOf(kind)->extractInvoiceDocument(endpointFor(kind), kKey, document, mime, kModel));
    }

    // Both servers live for the whole test, so requests() keeps growing across the cases in a
    // loop.
    FakeHttpServer tls;
    FakeHttpServer plain;
};

constexpr Kind kKinds[] = {Kind::openAi, Kind::compatible, Kind::anthropic, Kind::gemini};

} // namespace

// Builds URLs only, without a server: a trailing slash, an already complete path and a bare host
// all end at the same provider path.
TEST(AiAdapterUrls, EachKindBuildsItsEndpointUrl)
{
    struct Case
    {
        Kind kind;
        const char *endpoint;
        const char *model;
        const char *url;
    };
    // Gemini takes the model into its path, and a "models/" prefix on the model is not doubled;
    // the other kinds ignore the model here.
    const Case cases[] = {
        {Kind::openAi, "https://api.example.com/v1/", "m", "https://api.example.com/v1/chat/completions"},
        {Kind::openAi, "https://api.example.com/v1/chat/completions", "m",
         "https://api.example.com/v1/chat/completions"},
        {Kind::openAi, "https://api.example.com", "m", "https://api.example.com/v1/chat/completions"},
        {Kind::compatible, "http://localhost:11434/v1", "m", "http://localhost:11434/v1/chat/completions"},
        {Kind::compatible, "https://api.groq.com/openai/v1/", "m",
         "https://api.groq.com/openai/v1/chat/completions"},
        {Kind::anthropic, "https://api.example.com", "m", "https://api.example.com/v1/messages"},
        {Kind::anthropic, "https://api.example.com/v1/", "m", "https://api.example.com/v1/messages"},
        {Kind::anthropic, "https://api.example.com/v1/messages", "m", "https://api.example.com/v1/messages"},
        {Kind::gemini, "https://g.example.com/", "gemini-x",
         "https://g.example.com/v1beta/models/gemini-x:generateContent"},
        {Kind::gemini, "https://g.example.com", "models/gemini-x",
         "https://g.example.com/v1beta/models/gemini-x:generateContent"},
        // A model is one path segment: it cannot walk to another path or add a query.
        {Kind::gemini, "https://g.example.com", "../x?y",
         "https://g.example.com/v1beta/models/..%2Fx%3Fy:generateContent"},
    };
    // FullyEncoded keeps percent escapes, so the escaped model in the last case compares as it is
    // written.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.endpoint + std::string(" ") + c.model);
        EXPECT_EQ(adapterOf(c.kind)
                      ->buildEndpointUrl(QString::fromUtf8(c.endpoint), QString::fromUtf8(c.model))
                      .toString(QUrl::FullyEncoded),
                  QString::fromUtf8(c.url));
    }
}

// Each case gives the first rule that fails and the state testConnection must report for it, and
// no server is contacted.
TEST(AiAdapterValidation, RulesInOrderWithTheirStates)
{
    struct Case
    {
        Kind kind;
        const char *endpoint;
        const char *key;
        const char *model;
        // An empty message marks a configuration that passes validation; its state is then not
        // checked.
        const char *message; // empty: accepted
        State state;
    };
    const Case cases[] = {
        {Kind::openAi, "https://api.openai.com/v1", "", "m", "OpenAI API key cannot be empty.",
         State::notConfigured},
        {Kind::openAi, "http://api.openai.com/v1", "k", "m",
         "OpenAI endpoint must be a secure HTTPS URL (e.g. https://api.openai.com/v1).",
         State::modelUnavailable},
        {Kind::openAi, "https://api.openai.com/v1", "k", " ",
         "Model name cannot be empty. (Recommended: gpt-4o-mini)", State::modelUnavailable},
        {Kind::anthropic, "https://x", "", "m", "Anthropic API key cannot be empty.", State::notConfigured},
        {Kind::anthropic, "ftp://x", "k", "m",
         "Anthropic endpoint must be a secure HTTPS URL (e.g. https://api.anthropic.com/v1).",
         State::modelUnavailable},
        {Kind::anthropic, "https://x", "k", "",
         "Model name cannot be empty. (Recommended: claude-3-5-haiku-20241022)", State::modelUnavailable},
        {Kind::gemini, "https://x", "", "m", "Google Gemini API key cannot be empty.", State::notConfigured},
        {Kind::gemini, "http://localhost", "k", "m",
         "Gemini endpoint must be a secure HTTPS URL (e.g. https://generativelanguage.googleapis.com).",
         State::notConfigured},
        {Kind::gemini, "https://x", "k", "", "Model name cannot be empty. (Recommended: gemini-3.5-flash)",
         State::modelUnavailable},
        // "https://" alone has no host.
        {Kind::gemini, "https://", "k", "m",
         "Gemini endpoint must be a secure HTTPS URL (e.g. https://generativelanguage.googleapis.com).",
         State::notConfigured},
        {Kind::compatible, "http://192.168.1.5:11434/v1", "", "m",
         "Remote endpoint must be a secure HTTPS URL (e.g. https://api.groq.com/openai/v1). Local endpoints "
         "may use "
         "HTTP.",
         State::notConfigured},
        // Names that only contain a local name are remote.
        {Kind::compatible, "http://localhost.example.net/v1", "k", "m",
         "Remote endpoint must be a secure HTTPS URL (e.g. https://api.groq.com/openai/v1). Local endpoints "
         "may use "
         "HTTP.",
         State::modelUnavailable},
        {Kind::compatible, "http://127.0.0.1@evil.example/v1", "k", "m",
         "Remote endpoint must be a secure HTTPS URL (e.g. https://api.groq.com/openai/v1). Local endpoints "
         "may use "
         "HTTP.",
         State::modelUnavailable},
        {Kind::compatible, "https://api.groq.com/openai/v1", "", "m",
         "API key is required for remote OpenAI-compatible endpoints.", State::notConfigured},
        {Kind::compatible, "http://localhost:11434", "", "",
         "Model identifier cannot be empty (e.g. llama-3.3-70b-versatile, deepseek-chat).",
         State::modelUnavailable},
        {Kind::compatible, "http://localhost:11434", "", "m", "", State::notConfigured},
        {Kind::compatible, "http://127.0.0.2:8080/v1", "", "m", "", State::notConfigured},
        {Kind::compatible, "http://[::1]:8080/v1", "", "m", "", State::notConfigured},
        {Kind::openAi, "https://api.openai.com/v1", "k", "m", "", State::notConfigured},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.kind)) + " " + c.endpoint);
        auto adapter = adapterOf(c.kind);
        const auto message = adapter->validateConfiguration(
            QString::fromUtf8(c.endpoint), QString::fromUtf8(c.key), QString::fromUtf8(c.model));
        // Accepted cases stop here, because a connection test would need a server answer.
        if (*c.message == '\0') {
            EXPECT_EQ(message, std::nullopt);
            continue;
        }
        // Later lines dereference the message, so a missing one ends the case rather than crashing
        // it.
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(*message, QString::fromUtf8(c.message));
        // A refused configuration is answered without sending anything.
        const AiConnectionResult result = runTask(adapter->testConnection(
            QString::fromUtf8(c.endpoint), QString::fromUtf8(c.key), QString::fromUtf8(c.model)));
        EXPECT_EQ(result.state, c.state);
        EXPECT_EQ(result.message, *message);
        EXPECT_EQ(result.verifiedModel, std::nullopt);
    }
}

// Each kind's generation request is checked byte for byte, including the order of JSON members and
// the auth headers that kind uses.
TEST_F(AiAdapterTest, GenerationPostsOrderedBodiesWithEachKindsHeaders)
{
    struct Case
    {
        Kind kind;
        const char *body;
        std::vector<std::pair<QByteArray, QByteArray>> headers;
    };
    // Bodies are compared as exact strings, so reordering members in an adapter's JSON breaks this
    // test even when it is semantically the same. Anthropic and Gemini carry the system text in a
    // separate member rather than as a message.
    const Case cases[] = {
        {Kind::openAi,
         R"({"model":"test-model","messages":[{"role":"system","content":"S"},{"role":"user","content":"P"}],"max_tokens":1024,"temperature":0.4})",
         {{"Authorization", "Bearer sk-secret-123"}}},
        {Kind::compatible,
         R"({"model":"test-model","messages":[{"role":"system","content":"S"},{"role":"user","content":"P"}],"max_tokens":1024,"temperature":0.4})",
         {{"Authorization", "Bearer sk-secret-123"}}},
        {Kind::anthropic,
         R"({"model":"test-model","max_tokens":1024,"temperature":0.4,"messages":[{"role":"user","content":"P"}],"system":"S"})",
         {{"x-api-key", "sk-secret-123"}, {"anthropic-version", "2023-06-01"}}},
        {Kind::gemini,
         R"({"contents":[{"parts":[{"text":"P"}]}],"generationConfig":{"maxOutputTokens":1024,"temperature":0.4},"systemInstruction":{"parts":[{"text":"S"}]}})",
         {{"x-goog-api-key", "sk-secret-123"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(nameOf(c.kind));
        FakeHttpServer &server = serverFor(c.kind);
        // The reply is padded with spaces to show that generateText trims the text it returns.
        server.on(pathFor(c.kind), Response::json(replyWith(c.kind, QStringLiteral("  Sales rose.  "))));
        // The TLS server is shared by three kinds, so the request count is taken before the call
        // and compared after it rather than checked as an absolute number.
        const int before = int(server.requests().size());
        // Endpoint, key and model are trimmed before use.
        EXPECT_EQ(
            runTask(adapterOf(c.kind)->generateText(
                QStringLiteral(" ") + endpointFor(c.kind) + QStringLiteral(" "), QStringLiteral(" ") + kKey,
                1024, kModel + QStringLiteral(" "), 0.4, QStringLiteral("P"), QStringLiteral("S"))),
            QStringLiteral("Sales rose."));
        // Exactly one new request means the adapter sends the call once and does not retry.
        ASSERT_EQ(server.requests().size(), before + 1);
        const auto &request = server.requests().last();
        EXPECT_EQ(request.method, QByteArray("POST"));
        EXPECT_EQ(request.path, pathFor(c.kind));
        EXPECT_EQ(request.body, QByteArray(c.body));
        EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        // Content-Length must match the actual body size.
        EXPECT_EQ(request.header("Content-Length"), QByteArray::number(request.body.size()));
        for (const auto &[name, value] : c.headers)
            EXPECT_EQ(request.header(name), value) << name.constData();
    }
}

// Checks the connection-test bodies of three kinds and the extraction bodies of three kinds
// against JSON built in insertion order.
TEST_F(AiAdapterTest, ConnectionTestsAndExtractionsPostTheirOwnBodies)
{
    // A non-image document; Gemini must send it inline as base64, while Anthropic leaves it out.
    const QByteArray document("%PDF-1.4 bill");
    const QString base64 = QString::fromLatin1(document.toBase64());
    // The extraction prompt is embedded as-is in every expected extraction body.
    const std::string prompt = ChatAdapterBase::kExtractionPrompt.toStdString();
    struct Case
    {
        Kind kind;
        std::function<void()> call;
        Json body;
    };
    // The ping bodies differ per kind: Anthropic sends no temperature, and Gemini allows 256
    // output tokens where the others allow 16.
    const std::vector<Case> cases{
        {Kind::openAi, [&] { test(Kind::openAi, Response::json(replyWith(Kind::openAi, QStringLiteral("OK")))); },
         Json::parse(R"({"model":"test-model","messages":[{"role":"user","content":"Ping. Respond with \"OK\"."}],"max_tokens":16,"temperature":0.1})")},
        {Kind::anthropic,
         [&] { test(Kind::anthropic, Response::json(replyWith(Kind::anthropic, QStringLiteral("OK")))); },
         Json::parse(R"({"model":"test-model","max_tokens":16,"messages":[{"role":"user","content":"Ping. Respond with \"OK\"."}]})")},
        {Kind::gemini, [&] { test(Kind::gemini, Response::json(replyWith(Kind::gemini, QStringLiteral("OK")))); },
         Json::parse(R"({"contents":[{"parts":[{"text":"Ping. Respond with \"OK\"."}]}],"generationConfig":{"maxOutputTokens":256,"temperature":0.1}})")},
        {Kind::compatible,
         [&] {
             // The reply text "{}" is a valid JSON object, so extraction succeeds and the captured
             // request is all this case checks.
             plain.on(pathFor(Kind::compatible), Response::json(replyWith(Kind::compatible, QStringLiteral("{}"))));
             extract(Kind::compatible, QByteArray("png"), QStringLiteral("image/png"));
         },
         Json{{"model", "test-model"},
              {"messages", Json::array({{{"role", "user"},
                                         {"content", Json::array({{{"type", "text"}, {"text", prompt}},
                                                                  Json{{"type", "image_url"},
                                                                       {"image_url",
                                                                        {{"url", "data:image/png;base64," +
                                                                                     QByteArray("png").toBase64().toStdString()}}}}})}}})},
              {"max_tokens", 2048},
              {"temperature", 0.1}}},
        // A document that is not an image reaches Anthropic as the prompt alone.
        {Kind::anthropic,
         [&] {
             // Same as above for Anthropic: a valid object reply lets the call finish.
             tls.on(pathFor(Kind::anthropic), Response::json(replyWith(Kind::anthropic, QStringLiteral("{}"))));
             extract(Kind::anthropic, document, QStringLiteral("application/pdf"));
         },
         Json{{"model", "test-model"},
              {"max_tokens", 2048},
              {"messages", Json::array({{{"role", "user"}, {"content", Json::array({{{"type", "text"}, {"text", prompt}}})}}})}}},
        {Kind::gemini,
         [&] {
             // Gemini's extraction body also asks for a JSON response type through
             // generationConfig.
             tls.on(pathFor(Kind::gemini), Response::json(replyWith(Kind::gemini, QStringLiteral("{}"))));
             extract(Kind::gemini, document, QStringLiteral("application/pdf"));
         },
         Json{{"contents",
               Json::array({{{"parts", Json::array({{{"text", prompt}},
                                                    {{"inline_data",
                                                      {{"mime_type", "application/pdf"}, {"data", base64.toStdString()}}}}})}}})},
              {"generationConfig", {{"responseMimeType", "application/json"}, {"maxOutputTokens", 2048}, {"temperature", 0.1}}}}},
    };
    // Each call sends its request before the check, so the last logged request on that kind's
    // server is the one it made.
    for (const Case &c : cases) {
        SCOPED_TRACE(nameOf(c.kind));
        c.call();
        // The dump of the expected ordered_json object is compared with the raw bytes sent, so
        // member order counts here too.
        const QByteArray sent = serverFor(c.kind).requests().last().body;
        EXPECT_EQ(sent.toStdString(), c.body.dump());
    }
    // Confirms the prompt carries the JSON template that extraction replies are expected to
    // follow.
    EXPECT_NE(ChatAdapterBase::kExtractionPrompt.indexOf(QStringLiteral(
                  "{\"supplier_name\": \"\", \"invoice_number\": \"\", \"invoice_date\": \"YYYY-MM-DD\"")),
              -1);
}

// A local compatible server with no key still counts as verified.
TEST_F(AiAdapterTest, KeylessLocalServerPassesWithoutAnAuthorizationHeader)
{
    const AiConnectionResult result =
        test(Kind::compatible, Response::json(replyWith(Kind::compatible, QStringLiteral("OK"))), QString());
    EXPECT_EQ(result.state, State::connectedVerified);
    EXPECT_EQ(result.message,
              QStringLiteral("Connected successfully to OpenAI-compatible model \"test-model\"."));
    EXPECT_EQ(result.verifiedModel, kModel);
    ASSERT_EQ(plain.requests().size(), 1);
    // An empty key means no Authorization header is sent at all, not an empty one.
    EXPECT_TRUE(plain.requests().first().header("Authorization").isEmpty());
}

// Maps each kind's HTTP status and reply content to a connection state and an exact message.
TEST_F(AiAdapterTest, ConnectionTestStatusTable)
{
    struct Case
    {
        Kind kind;
        int status;
        // An empty body stands for a normal reply holding "OK", built by replyWith.
        QByteArray body; // empty: a good reply
        State state;
        const char *message;
    };
    // A 200 reply with no choices must be reported as empty content rather than as success.
    const QByteArray empty = "{\"choices\":[]}";
    // Messages differ per kind even for the same status: 401 and 403 give authFailed, 404 gives
    // modelUnavailable, 429 gives rateLimited, and other codes quote the body after the status.
    // Anthropic counts a text element without its text as empty, while Gemini counts a part with
    // empty text as verified.
    const Case cases[] = {
        {Kind::openAi,
         200,
         {},
         State::connectedVerified,
         "Connected successfully to OpenAI model \"test-model\"."},
        {Kind::openAi, 200, empty, State::providerError,
         "Received 200 OK from OpenAI, but response content was empty."},
        {Kind::openAi, 401, "no", State::authFailed,
         "Invalid OpenAI API Key (HTTP 401). Please check your key."},
        {Kind::openAi, 403, "no", State::authFailed,
         "Invalid OpenAI API Key (HTTP 403). Please check your key."},
        {Kind::openAi, 404, "no", State::modelUnavailable,
         "Model \"test-model\" not found on OpenAI (HTTP 404)."},
        {Kind::openAi, 429, "no", State::rateLimited,
         "Quota exhausted or rate limit reached on your OpenAI account (HTTP 429)."},
        {Kind::openAi, 500, "boom", State::providerError, "OpenAI returned HTTP 500: boom"},
        {Kind::compatible,
         200,
         {},
         State::connectedVerified,
         "Connected successfully to OpenAI-compatible model \"test-model\"."},
        {Kind::compatible, 200, empty, State::providerError,
         "Received 200 OK, but response content was empty."},
        {Kind::compatible, 401, "no", State::authFailed,
         "Authentication failed (HTTP 401). Please verify your API key."},
        {Kind::compatible, 404, "no", State::modelUnavailable,
         "Model \"test-model\" not found on this endpoint (HTTP 404)."},
        {Kind::compatible, 429, "no", State::rateLimited, "Quota or rate limit reached (HTTP 429)."},
        {Kind::compatible, 502, "bad gateway", State::providerError, "Server returned HTTP 502: bad gateway"},
        {Kind::anthropic,
         200,
         {},
         State::connectedVerified,
         "Connected successfully to Anthropic Claude model \"test-model\"."},
        {Kind::anthropic, 200, "{\"content\":[{\"type\":\"text\"}]}", State::providerError,
         "Received 200 OK from Anthropic, but response content was empty."},
        {Kind::anthropic, 403, "no", State::authFailed,
         "Invalid Anthropic API Key (HTTP 403). Please check your key."},
        {Kind::anthropic, 404, "no", State::modelUnavailable,
         "Model \"test-model\" not found on Anthropic (HTTP 404)."},
        {Kind::anthropic, 429, "no", State::rateLimited,
         "Quota exhausted or rate limit reached on your Anthropic account (HTTP 429)."},
        {Kind::anthropic, 529, "overloaded", State::providerError, "Anthropic returned HTTP 529: overloaded"},
        {Kind::gemini,
         200,
         {},
         State::connectedVerified,
         "Connected successfully to Google Gemini model \"test-model\"."},
        {Kind::gemini, 200, "{\"candidates\":[]}", State::providerError,
         "Received 200 OK from Gemini, but response content was empty or blocked."},
        // Gemini looks at the parts, not at the text.
        {Kind::gemini, 200, R"({"candidates":[{"content":{"parts":[{"text":""}]}}]})",
         State::connectedVerified, "Connected successfully to Google Gemini model \"test-model\"."},
        {Kind::gemini, 401, "no", State::authFailed,
         "Authentication failed: Invalid Google Gemini API Key (HTTP 401). Please check your key."},
        {Kind::gemini, 404, "no", State::modelUnavailable,
         "Model \"test-model\" not found (HTTP 404). Please verify model name."},
        {Kind::gemini, 429, "no", State::rateLimited,
         "Quota exhausted or rate limit reached on your Gemini account (HTTP 429)."},
        {Kind::gemini, 400, "bad", State::providerError, "Google Gemini returned HTTP 400: bad"},
        // A redirect is an answer, never followed: the key stays with the endpoint it was meant for.
        {Kind::openAi, 302, "moved", State::providerError, "OpenAI returned HTTP 302: moved"},
    };
    // Each case replaces the handler on the same path, so only that case's response is served.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.kind)) + " " + std::to_string(c.status));
        Response response =
            Response::json(c.body.isEmpty() ? replyWith(c.kind, QStringLiteral("OK")) : c.body, c.status);
        // Only the redirect case gets a Location header, pointing to a path on the same TLS server
        // so a followed redirect would be logged.
        if (c.status == 302)
            response.headers.append({"Location", tls.url(QStringLiteral("/elsewhere")).toEncoded()});
        const AiConnectionResult result = test(c.kind, response);
        EXPECT_EQ(result.state, c.state);
        EXPECT_EQ(result.message, QString::fromUtf8(c.message));
        // Whenever the server answered, verifiedModel holds the tested model even if the state is
        // a failure; it stays unset only when nothing was reached.
        EXPECT_EQ(result.verifiedModel, kModel);
    }
    // No request reached the redirect target.
    EXPECT_EQ(tls.requestCount(QStringLiteral("/elsewhere")), 0);
}

TEST_F(AiAdapterTest, QuotedBodiesAreCappedAndNeverShowTheKey)
{
    // The body echoes the key and then 2000 filler bytes, to check masking and the length cap
    // together.
    const QByteArray echo = "invalid key " + kKey.toUtf8() + " rejected " + QByteArray(2000, 'x');
    const AiConnectionResult result = test(Kind::openAi, Response::text(echo, 500));
    EXPECT_FALSE(result.message.contains(kKey));
    // The key is replaced by three bullet characters wherever it appears in the quoted body.
    EXPECT_TRUE(result.message.startsWith(
        QStringLiteral("OpenAI returned HTTP 500: invalid key \u2022\u2022\u2022 rejected")));
    // The filler would push the message far past this bound, so the quoted body must be cut.
    EXPECT_LE(result.message.size(), 560);

    tls.on(pathFor(Kind::anthropic), Response::text(echo, 400));
    // Generation throws instead of returning a state; the same masking and cap must hold in the
    // thrown message.
    try {
        generate(Kind::anthropic);
        ADD_FAILURE() << "no error";
    } catch (const AiProviderError &e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_EQ(e.kind(), AiProviderError::Kind::Status);
        EXPECT_TRUE(
            message.startsWith(QStringLiteral("Anthropic API error (400): invalid key \u2022\u2022\u2022")));
        EXPECT_FALSE(message.contains(kKey));
        EXPECT_LE(message.size(), 560);
    }
}

TEST_F(AiAdapterTest, TransportFailuresBecomeTheirStates)
{
    // Binding and then closing a listener gives a local port that nothing listens on, so
    // connecting is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refusedHttps = QStringLiteral("https://127.0.0.1:%1").arg(closed.serverPort());
    // The trailing space after /v1 is kept: the compatible kind's message quotes the endpoint
    // exactly as passed, space included.
    const QString refusedHttp = QStringLiteral("http://127.0.0.1:%1/v1 ").arg(closed.serverPort());
    closed.close();
    // Gemini words the network failure differently from the other three kinds.
    const std::pair<Kind, QString> refused[] = {
        {Kind::openAi, QStringLiteral("Network unavailable. Could not connect to OpenAI.")},
        {Kind::compatible,
         QStringLiteral("Network unavailable. Could not connect to ") + refusedHttp + QLatin1Char('.')},
        {Kind::anthropic, QStringLiteral("Network unavailable. Could not connect to Anthropic.")},
        {Kind::gemini, QStringLiteral("Network unreachable: Could not connect to Google Gemini.")},
    };
    // Each kind connects to the refused port with its own scheme: http for compatible, https for
    // the rest.
    for (const auto &[kind, message] : refused) {
        SCOPED_TRACE(nameOf(kind));
        const AiConnectionResult result = runTask(adapterOf(kind)->testConnection(
            kind == Kind::compatible ? refusedHttp : refusedHttps, kKey, kModel));
        EXPECT_EQ(result.state, State::networkUnavailable);
        EXPECT_EQ(result.message, message);
        // Nothing answered, so no model is reported as verified.
        EXPECT_EQ(result.verifiedModel, std::nullopt);
    }

    // A silent server, and a body that stops halfway, both end as the time-out.
    ChatAdapterBase::setTimeDivisorForTesting(60);
    // With the divisor set to 60 the adapters' time limits are shortened, and a 5000 ms delay
    // before answering then exceeds them.
    Response silent = Response::json("{}");
    silent.delayMs = 5000;
    // The response starts a body and then stops sending, so the time-out must also cover a body
    // that never finishes, not only a missing header.
    Response stalled = Response::json("{\"choices\":[");
    stalled.stallBody = true;
    // Each stalled response is checked twice: once as a connection-test state and once as an
    // exception from generation.
    for (const Response &response : {silent, stalled}) {
        const AiConnectionResult result = test(Kind::openAi, response);
        EXPECT_EQ(result.state, State::timeout);
        EXPECT_EQ(result.message, ChatAdapterBase::kTimeoutMessage);
        // Registers the same response on Gemini's path, since test() only set up the OpenAI path.
        tls.on(pathFor(Kind::gemini), response);
        try {
            generate(Kind::gemini);
            ADD_FAILURE() << "no error";
        } catch (const AiProviderError &e) {
            EXPECT_EQ(e.kind(), AiProviderError::Kind::Timeout);
            EXPECT_EQ(QString::fromUtf8(e.what()), ChatAdapterBase::kTimeoutMessage);
        }
    }
}

// Replies that fail during parsing or carry no text make generateText throw with a Kind and a
// message prefix.
TEST_F(AiAdapterTest, BadRepliesFailWithTheirMessages)
{
    struct Case
    {
        Kind kind;
        QByteArray body;
        AiProviderError::Kind error;
        const char *message; // prefix
    };
    // HTML fails to parse and surfaces the JSON library's own message as Format. A valid array
    // parses but holds no choices, so it counts as EmptyReply. Whitespace-only text is also empty.
    // The last Gemini body has bytes the parser rejects, so it fails as Format, not EmptyReply.
    const Case cases[] = {
        {Kind::openAi, "<html>oops</html>", AiProviderError::Kind::Format, "[json.exception.parse_error"},
        {Kind::openAi, "[1,2]", AiProviderError::Kind::EmptyReply, "OpenAI returned an empty response."},
        {Kind::compatible, "{\"choices\":[{\"message\":{}}]}", AiProviderError::Kind::EmptyReply,
         "OpenAI-compatible server returned an empty response."},
        {Kind::anthropic, "{\"content\":[{\"text\":\"   \"}]}", AiProviderError::Kind::EmptyReply,
         "Anthropic returned an empty response."},
        {Kind::gemini, "{\"candidates\":[{\"content\":{\"parts\":[]}}]}", AiProviderError::Kind::EmptyReply,
         "Gemini returned an empty response."},
        {Kind::gemini, "{\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"caf\xC3\x28\"}]}}]}",
         AiProviderError::Kind::Format, "[json.exception.parse_error"},
    };
    // Each case replaces the handler for its kind's path before calling.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.kind)) + " " + c.body.toStdString());
        serverFor(c.kind).on(pathFor(c.kind), Response::json(c.body));
        try {
            generate(c.kind);
            ADD_FAILURE() << "no error";
        } catch (const AiProviderError &e) {
            EXPECT_EQ(e.kind(), c.error);
            // Only the start of the message is compared, so the library's wording after the prefix
            // can vary.
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromUtf8(c.message))) << e.what();
        }
    }

    // In a connection test: Gemini names a malformed answer, the others report a failed test.
    tls.on(pathFor(Kind::gemini), Response::json("not json"));
    // Gemini labels an unparseable answer as malformed, while the other kinds wrap the error in a
    // generic failed-test message.
    const AiConnectionResult gemini = test(Kind::gemini, Response::json("not json"));
    EXPECT_EQ(gemini.state, State::providerError);
    EXPECT_TRUE(
        gemini.message.startsWith(QStringLiteral("Malformed response from Google Gemini: [json.exception")));
    const AiConnectionResult openAi = test(Kind::openAi, Response::json("not json"));
    EXPECT_EQ(openAi.state, State::providerError);
    EXPECT_TRUE(openAi.message.startsWith(QStringLiteral("Connection test failed: [json.exception")));
    // Past the transport's size cap.
    const AiConnectionResult huge = test(Kind::anthropic, Response::json(QByteArray(17 * 1024 * 1024, ' ')));
    // A 17 MiB body is over the transport's size limit, and the test reports it as providerError,
    // not as a network error.
    EXPECT_EQ(huge.state, State::providerError);
    EXPECT_TRUE(huge.message.startsWith(QStringLiteral("Connection test failed: the answer is larger than")));
}

// Extraction strips Markdown code fences around the reply and requires the result to be a JSON
// object.
TEST_F(AiAdapterTest, ExtractionCleansFencesAndInsistsOnAnObject)
{
    // Parsing must keep both the string and the floating-point values of this object.
    const QString object = QStringLiteral("{\"supplier_name\": \"Ravi Traders\", \"total_amount\": 120.5}");
    // The variants cover a lowercase and an uppercase fence tag, spaces outside the fences, no
    // newline before the closing fence, and a fence with no tag.
    for (const QString &reply : {object, QStringLiteral("```json\n") + object + QStringLiteral("\n```"),
                                 QStringLiteral("  ```JSON\n") + object + QStringLiteral("```  "),
                                 QStringLiteral("```\n") + object + QStringLiteral("\n```")}) {
        SCOPED_TRACE(reply.toStdString());
        plain.on(pathFor(Kind::compatible), Response::json(replyWith(Kind::compatible, reply)));
        // The document bytes and MIME type do not affect how the reply is parsed here.
        const Json parsed = extract(Kind::compatible, "img", QStringLiteral("image/jpeg"));
        EXPECT_EQ(parsed.value("supplier_name", ""), "Ravi Traders");
        EXPECT_EQ(parsed.value("total_amount", 0.0), 120.5);
    }

    struct Case
    {
        Kind kind;
        QByteArray body;
        int status;
        AiProviderError::Kind error;
        const char *message;
    };
    // A parsed array is rejected as Format; missing candidate content is EmptyReply with per-kind
    // wording; a non-200 status is Status and quotes the body. An Anthropic text element without
    // text is parsed as empty text, which fails as Format rather than EmptyReply.
    const Case failures[] = {
        {Kind::openAi, replyWith(Kind::openAi, QStringLiteral("[1, 2]")), 200, AiProviderError::Kind::Format,
         "The extracted content is not a JSON object."},
        {Kind::openAi, "{\"choices\":[]}", 200, AiProviderError::Kind::EmptyReply,
         "OpenAI extraction returned empty candidate content."},
        {Kind::compatible, "{}", 200, AiProviderError::Kind::EmptyReply,
         "Extraction returned empty candidate content."},
        {Kind::anthropic, "{\"content\":[]}", 200, AiProviderError::Kind::EmptyReply,
         "Anthropic extraction returned empty candidate content."},
        {Kind::gemini, "{\"candidates\":[{\"content\":{}}]}", 200, AiProviderError::Kind::EmptyReply,
         "Gemini extraction returned empty candidate content."},
        // The element is there without its text: the empty text fails to parse.
        {Kind::anthropic, "{\"content\":[{\"type\":\"text\"}]}", 200, AiProviderError::Kind::Format,
         "[json.exception.parse_error"},
        {Kind::gemini, "quota", 429, AiProviderError::Kind::Status, "Gemini extraction failed (429): quota"},
        {Kind::compatible, "nope", 500, AiProviderError::Kind::Status, "Extraction failed (500): nope"},
    };
    // The status is set on each response so the error cases go through the status branch.
    for (const Case &c : failures) {
        SCOPED_TRACE(std::string(nameOf(c.kind)) + " " + c.body.toStdString());
        serverFor(c.kind).on(pathFor(c.kind), Response::json(c.body, c.status));
        try {
            extract(c.kind, "img", QStringLiteral("image/png"));
            ADD_FAILURE() << "no error";
        } catch (const AiProviderError &e) {
            EXPECT_EQ(e.kind(), c.error);
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromUtf8(c.message))) << e.what();
        }
    }
}
