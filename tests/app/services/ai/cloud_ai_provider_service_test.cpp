/*
 * Tests that cloud AI calls are refused until the saved provider has passed a connection test in
 * hybrid mode. The fixture starts a local fake HTTP server whose default reply is a chat
 * completion, resets the settings and secure storage singletons, and initialises settings. save()
 * writes provider settings and verify() runs the real connection test against the server and
 * records its result. Tests then check the gating messages, the shape of outgoing requests, the
 * Authorization header and that adapter errors reach the caller unchanged.
 */
#include "services/ai/adapters/ai_provider_error.h"
#include "services/ai/ai_gating_exception.h"
#include "services/ai/ai_settings_service.h"
#include "services/ai/cloud_ai_provider_service.h"
#include "services/secure_storage_service.h"
#include "support/fake_http_server.h"
#include "support/temp_store.h"
#include "support/test_engine.h"

#include <functional>

using Response = FakeHttpServer::Response;

namespace {

// Each test gets fresh settings and secure storage singletons and a listening server, so no state
// from an earlier test leaks in.
class CloudAiTest : public TempStoreTest
{
protected:
    void SetUp() override
    {
        TempStoreTest::SetUp();
        // Reset before and after each test; TearDown mirrors these calls so the next fixture also
        // starts clean.
        AiSettingsService::resetForTesting();
        SecureStorageService::resetForTesting();
        ASSERT_TRUE(server.listen());
        // The default reply's content has leading and trailing spaces; the keyless test expects
        // "Margins are healthy." without them.
        server.setFallback(Response::json(
            R"({"choices":[{"message":{"role":"assistant","content":" Margins are healthy. "}}]})"));
        // Settings must be initialised before save() or verify() read or write them.
        runTask(settings().init());
    }
    void TearDown() override
    {
        AiSettingsService::resetForTesting();
        SecureStorageService::resetForTesting();
        TempStoreTest::TearDown();
    }
    AiSettingsService &settings() { return AiSettingsService::instance(); }
    CloudAiProviderService &cloud() { return CloudAiProviderService::instance(); }
    // Always saves model "llama3"; the key is passed through as given, and callers pass
    // std::nullopt when they supply none.
    void save(AiProviderType provider, AiMode mode, const QString &endpoint, std::optional<QString> key)
    {
        AiSettingsService::SaveRequest request;
        request.provider = provider;
        request.mode = mode;
        request.apiEndpoint = endpoint;
        request.modelName = QStringLiteral("llama3");
        request.apiKey = std::move(key);
        runTask(settings().saveSettings(request));
    }
    // The settings screen's test flow: a real test against the stand-in, its result stored.
    void verify()
    {
        // Reads endpoint, key, model and provider back from the saved settings, so save() must run
        // first; the key read is itself a task and is awaited inline.
        const AiConnectionResult result =
            runTask(cloud().testConnection(settings().apiEndpoint(), runTask(settings().getApiKey()),
                                           settings().modelName(), settings().currentProvider()));
        settings().setConnectionState(settings().currentProvider(), result.state, std::nullopt,
                                      result.verifiedModel);
        ASSERT_EQ(result.state, AiConnectionState::connectedVerified) << result.message.toStdString();
    }
    // The server's base URL with the "/v1" path, used as the API endpoint.
    QString local() const { return server.url(QStringLiteral("/v1")).toString(); }

    TestEngine host;
    FakeHttpServer server;
};

// Returns the gating exception's text, or "no gating error" when the call returns normally; any
// other exception propagates to the test.
std::string gatingMessage(const std::function<void()> &call)
{
    try {
        call();
    } catch (const AiGatingException &e) {
        return e.what();
    }
    return "no gating error";
}

} // namespace

// The two calls use different gate wording, so each is checked against its own text.
TEST_F(CloudAiTest, CallsAreGatedUntilTheProviderIsVerified)
{
    const std::string generateGate =
        "Cloud AI is not verified. Please test and verify your connection in Settings > AI Intelligence.";
    const std::string extractGate =
        "Cloud AI is not verified. Please test and verify your API connection in Settings.";
    const auto generate = [&] { runTask(cloud().generateText(QStringLiteral("How are sales?"))); };
    const auto extract = [&] { runTask(cloud().extractInvoiceDocument("img", QStringLiteral("image/png"))); };

    // Hybrid with a saved key, but no test since it was saved.
    save(AiProviderType::customOpenAiCompatible, AiMode::hybridCloud, local(), QStringLiteral("key"));
    EXPECT_EQ(gatingMessage(generate), generateGate);
    EXPECT_EQ(gatingMessage(extract), extractGate);

    // Verified, then offline mode is saved.
    verify();
    save(AiProviderType::customOpenAiCompatible, AiMode::offlineOnly, local(), std::nullopt);
    EXPECT_EQ(gatingMessage(generate), generateGate);
    EXPECT_EQ(gatingMessage(extract), extractGate);
    // Only the connection test reached the network.
    EXPECT_EQ(server.requests().size(), 1);
}

// Keyless endpoint: after verification, answers come back trimmed and requests carry no
// Authorization header.
TEST_F(CloudAiTest, AVerifiedKeylessLocalServerPhrasesAnswers)
{
    save(AiProviderType::customOpenAiCompatible, AiMode::hybridCloud, local(), std::nullopt);
    verify();
    ASSERT_TRUE(settings().isCloudVerified());
    EXPECT_EQ(runTask(cloud().generateText(QStringLiteral("How are sales?"))),
              QStringLiteral("Margins are healthy."));
    const auto &request = server.requests().last();
    EXPECT_TRUE(request.header("Authorization").isEmpty());
    const auto body = nlohmann::ordered_json::parse(request.body.toStdString());
    EXPECT_EQ(body["model"], "llama3");
    // The request body puts the service's system instruction first and the user's prompt second.
    EXPECT_EQ(body["messages"][0]["content"], CloudAiProviderService::kSystemInstruction.toStdString());
    EXPECT_EQ(body["messages"][1]["content"], "How are sales?");

    // Adapter errors pass through unchanged.
    server.setFallback(Response::text("overloaded", 503));
    try {
        runTask(cloud().generateText(QStringLiteral("again")));
        ADD_FAILURE() << "no error";
    } catch (const AiProviderError &e) {
        EXPECT_STREQ(e.what(), "API error (503): overloaded");
    }
}

TEST_F(CloudAiTest, AVerifiedKeyIsSentWithEveryCall)
{
    save(AiProviderType::customOpenAiCompatible, AiMode::hybridCloud, local(), QStringLiteral("gk-9"));
    verify();
    // The reply wraps the invoice JSON in a fenced code block; extraction still yields the parsed
    // object with invoice_number "A-7".
    server.setFallback(Response::json(
        R"({"choices":[{"message":{"content":"```json\n{\"invoice_number\":\"A-7\"}\n```"}}]})"));
    const auto invoice = runTask(cloud().extractInvoiceDocument("img", QStringLiteral("image/png")));
    EXPECT_EQ(invoice.value("invoice_number", ""), "A-7");
    EXPECT_EQ(server.requests().last().header("Authorization"), QByteArray("Bearer gk-9"));
}
