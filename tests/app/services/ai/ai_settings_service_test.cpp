/*
 * Tests AiSettingsService, which keeps per-provider endpoint, model and connection state, stores
 * them in ai_config.json under the support directory, and keeps API keys in a credential store
 * reached through TestEngine. Each test resets the settings and secure-storage singletons and
 * fixes the clock, so lastDataRefresh is predictable. restart() resets both singletons and runs
 * init() again, which acts like a new launch on whatever the file and the store hold at that
 * moment. The tests cover defaults, lenient reading, moving a plain key out of the file, when a
 * verified state survives a save, the Gemini key names, and in-place updates of the query count.
 */
#include "core/clock.h"
#include "services/ai/ai_settings_service.h"
#include "services/secure_storage_service.h"
#include "support/temp_store.h"
#include "support/test_engine.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using State = AiConnectionState;
using Provider = AiProviderType;

namespace {

// The store entry that holds the Gemini key.
const QString kGeminiKey = QStringLiteral("ai_secret_api_key_gemini");
// An older entry name for the Gemini key, which the service reads, writes and removes along with
// the newer one.
const QString kLegacyKey = QStringLiteral("ai_secret_api_key");

class AiSettingsTest : public TempStoreTest
{
protected:
    // The base SetUp runs first so the support directory exists; both singletons are reset so no
    // instance from an earlier test survives; the fixed clock supplies the refresh time checked
    // below.
    void SetUp() override
    {
        TempStoreTest::SetUp();
        AiSettingsService::resetForTesting();
        SecureStorageService::resetForTesting();
        setClockForTesting([] { return ClockReading{QDateTime(QDate(2026, 3, 4), QTime(9, 30)), 0}; });
    }
    // Singletons are reset before the base teardown removes the temporary store, in the reverse
    // order of SetUp.
    void TearDown() override
    {
        AiSettingsService::resetForTesting();
        SecureStorageService::resetForTesting();
        TempStoreTest::TearDown();
    }

    QString configPath() const { return QDir(supportDir()).filePath(QStringLiteral("ai_config.json")); }
    // WriteOnly truncates any earlier file; a failed ASSERT here leaves only this helper, and the
    // test goes on.
    void writeConfig(const QByteArray &text)
    {
        QFile file(configPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // A missing or unreadable file reads as empty bytes.
    QByteArray configText() const
    {
        QFile file(configPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Json::parse throws on text that is not JSON, so this is used only after the service has
    // written a valid file.
    Json config() const { return Json::parse(configText().toStdString()); }
    AiSettingsService &settings() { return AiSettingsService::instance(); }
    // A fresh start of the service on what is stored now.
    AiSettingsService &restart()
    {
        AiSettingsService::resetForTesting();
        SecureStorageService::resetForTesting();
        runTask(settings().init());
        return settings();
    }
    // A nullopt key means no new key is supplied, which leaves any saved key alone.
    void save(Provider provider, AiMode mode, const QString &endpoint, const QString &model,
              std::optional<QString> key = std::nullopt)
    {
        AiSettingsService::SaveRequest request;
        request.provider = provider;
        request.mode = mode;
        request.apiEndpoint = endpoint;
        request.modelName = model;
        request.apiKey = std::move(key);
        runTask(settings().saveSettings(request));
    }

    // Tests preload and inspect credentialStore through this member, and can set it to fail.
    TestEngine host;
};

} // namespace

// Without a file the service holds defaults for every provider and writes nothing until something
// changes.
TEST_F(AiSettingsTest, FirstStartHasTheDefaultsAndWritesNothing)
{
    runTask(settings().init());
    EXPECT_TRUE(settings().isInitialised());
    EXPECT_EQ(settings().mode(), AiMode::offlineOnly);
    EXPECT_EQ(settings().currentProvider(), Provider::gemini);
    EXPECT_EQ(settings().connectionState(), State::notConfigured);
    // On first start the refresh time comes from the fixed clock.
    EXPECT_EQ(settings().lastDataRefresh(), QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
    for (Provider provider : kAllAiProviders) {
        EXPECT_EQ(settings().apiEndpoint(provider), ai_provider::defaultEndpoint(provider));
        EXPECT_EQ(settings().modelName(provider), ai_provider::defaultModel(provider));
        EXPECT_FALSE(settings().hasSavedKey(provider));
    }
    EXPECT_FALSE(QFile::exists(configPath()));
}

// Invalid or unknown values fall back to defaults one field at a time, and the file never stops
// startup.
TEST_F(AiSettingsTest, ReadsTheFileLeniently)
{
    struct Case
    {
        const char *file;
        Provider provider;
        AiMode mode;
        const char *openAiEndpoint;
        const char *openAiModel;
        int count;
    };
    // Provider names are matched without regard to case and with aliases ("Claude",
    // "OPENAI_COMPATIBLE"), and an unknown name falls back to gemini; "HYBRIDCLOUD" falls back to
    // offlineOnly, so the mode name is matched exactly. Endpoints are trimmed, and a blank model
    // gives the default. Each case lists the outcome that the provider and mode values lead to.
    const Case cases[] = {
        {R"({"provider":"Claude","mode":"hybridCloud","monthlyAiQueryCount":7})", Provider::anthropic,
         AiMode::hybridCloud, "https://api.openai.com/v1", "gpt-4o-mini", 7},
        {R"({"provider":"OPENAI_COMPATIBLE"})", Provider::customOpenAiCompatible, AiMode::offlineOnly,
         "https://api.openai.com/v1", "gpt-4o-mini", 0},
        {R"({"provider":"mistral","mode":"HYBRIDCLOUD"})", Provider::gemini, AiMode::offlineOnly,
         "https://api.openai.com/v1", "gpt-4o-mini", 0},
        {R"({"provider":"openai","providersConfig":{"openai":{"apiEndpoint":" https://proxy.example/v1 ","modelName":"  "}}})",
         Provider::openAi, AiMode::offlineOnly, "https://proxy.example/v1", "gpt-4o-mini", 0},
        // The older layout: endpoint and model at the top belong to the current provider.
        {R"({"provider":"openai","apiEndpoint":"https://old.example/v1","modelName":"gpt-4o"})",
         Provider::openAi, AiMode::offlineOnly, "https://old.example/v1", "gpt-4o", 0},
        // Wrong types are skipped, the rest is read.
        {R"({"provider":["openai"],"mode":5,"enableInventoryAlerts":"no","monthlyAiQueryCount":"many",
             "lastDataRefresh":12,"providersConfig":{"openai":{"apiEndpoint":7,"modelName":"gpt-4o"}}})",
         Provider::gemini, AiMode::offlineOnly, "https://api.openai.com/v1", "gpt-4o", 0},
        {R"({"providersConfig":[1,2],"apiEndpoint":null,"modelName":false})", Provider::gemini,
         AiMode::offlineOnly, "https://api.openai.com/v1", "gpt-4o-mini", 0},
        {R"([1,2,3])", Provider::gemini, AiMode::offlineOnly, "https://api.openai.com/v1", "gpt-4o-mini", 0},
        {"{\"provider\": \"openai\", trailing garbage", Provider::gemini, AiMode::offlineOnly,
         "https://api.openai.com/v1", "gpt-4o-mini", 0},
    };
    // Each case rewrites the file and the store and then restarts, so no case depends on the one
    // before it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        writeConfig(c.file);
        // The stored key has spaces around it, which getApiKey trims away.
        host.credentialStore.values = {{kGeminiKey, QStringLiteral(" g-key ")}};
        restart();
        EXPECT_EQ(settings().currentProvider(), c.provider);
        EXPECT_EQ(settings().mode(), c.mode);
        EXPECT_EQ(settings().apiEndpoint(Provider::openAi), QString::fromUtf8(c.openAiEndpoint));
        EXPECT_EQ(settings().modelName(Provider::openAi), QString::fromUtf8(c.openAiModel));
        EXPECT_EQ(settings().monthlyAiQueryCount(), c.count);
        // Stays true even when the file holds a string for it, because values of the wrong type
        // are skipped.
        EXPECT_TRUE(settings().enableInventoryAlerts());
        // Keys load whatever the file held.
        EXPECT_TRUE(settings().hasSavedKey(Provider::gemini));
        // A saved key with no test yet puts the provider in savedNotTested.
        EXPECT_EQ(settings().storedState(Provider::gemini), State::savedNotTested);
        EXPECT_EQ(runTask(settings().getApiKey(Provider::gemini)), QStringLiteral("g-key"));
        EXPECT_FALSE(settings().hasSavedKey(Provider::openAi));
    }
}

// When only the older name holds a key, Gemini uses it and also copies it to the newer name.
TEST_F(AiSettingsTest, GeminiTakesTheOlderKeyNameAndCopiesIt)
{
    host.credentialStore.values = {{kLegacyKey, QStringLiteral("old-name-key")}};
    runTask(settings().init());
    EXPECT_EQ(runTask(settings().getApiKey()), QStringLiteral("old-name-key"));
    EXPECT_EQ(host.credentialStore.values.value(kGeminiKey), QStringLiteral("old-name-key"));
}

// An older file kept the key in plain text; it is removed from the file only once the store holds
// a key.
TEST_F(AiSettingsTest, MigrationOfThePlainKeyNeverLosesIt)
{
    // The spaces show that the moved key is trimmed.
    const QByteArray oldFile = R"({"mode":"hybridCloud","provider":"gemini","apiKey":"  plain-key  "})";
    struct Case
    {
        const char *name;
        QMap<QString, QString> store;
        bool failing;
        const char *geminiKey; // what Gemini uses afterwards
        bool fileKeepsPlainKey;
    };
    // An empty store takes the plain key and the file drops it; a key already in the store wins
    // and the plain key is dropped; a failing store leaves the plain key in the file, and Gemini
    // still uses it.
    const Case cases[] = {
        {"empty store", {}, false, "plain-key", false},
        {"newer key stored", {{kGeminiKey, QStringLiteral("newer-key")}}, false, "newer-key", false},
        {"failing store", {}, true, "plain-key", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeConfig(oldFile);
        host.credentialStore.values = c.store;
        host.credentialStore.failing = c.failing;
        restart();
        EXPECT_EQ(runTask(settings().getApiKey()), QString::fromUtf8(c.geminiKey));
        // A key is available in each case, so the state is savedNotTested.
        EXPECT_EQ(settings().connectionState(), State::savedNotTested);
        EXPECT_EQ(config().contains("apiKey"), c.fileKeepsPlainKey);
        // Nothing can be written to a failing store, so its values are not checked.
        if (!c.failing) {
            EXPECT_EQ(host.credentialStore.values.value(kGeminiKey), QString::fromUtf8(c.geminiKey));
        }
        // The plain key stays in place through later writes until the store has it.
        save(Provider::gemini, AiMode::hybridCloud, {}, QStringLiteral("gemini-2.5-pro"));
        EXPECT_EQ(config().contains("apiKey"), c.fileKeepsPlainKey);
        // The top-level modelName mirrors the current provider's model.
        EXPECT_EQ(config()["modelName"], "gemini-2.5-pro");
    }
    // The store works again: the next start moves the key and the file lets it go.
    host.credentialStore.failing = false;
    restart();
    EXPECT_EQ(host.credentialStore.values.value(kGeminiKey), QStringLiteral("plain-key"));
    EXPECT_FALSE(config().contains("apiKey"));
    EXPECT_FALSE(configText().contains("plain-key"));
}

// A verified state survives a save only when endpoint, model and key are all unchanged; any change
// drops it and clears the verification time.
TEST_F(AiSettingsTest, SavingKeepsVerifiedOnlyWhenNothingChanged)
{
    runTask(settings().init());
    // A blank endpoint is replaced by the provider's default, and the key is trimmed before it is
    // stored.
    save(Provider::openAi, AiMode::hybridCloud, QStringLiteral(" "), QStringLiteral("gpt-4o"),
         QStringLiteral(" sk-1 "));
    EXPECT_EQ(settings().apiEndpoint(), QStringLiteral("https://api.openai.com/v1"));
    EXPECT_EQ(host.credentialStore.values.value(QStringLiteral("ai_secret_api_key_openai")),
              QStringLiteral("sk-1"));
    EXPECT_EQ(settings().connectionState(), State::savedNotTested);

    // The ASSERT inside the lambda only leaves the lambda, which is why it is called again before
    // each change.
    const auto verify = [&] {
        settings().setConnectionState(Provider::openAi, State::connectedVerified, std::nullopt,
                                      QStringLiteral("gpt-4o"));
        ASSERT_TRUE(settings().isCloudVerified());
    };
    verify();
    // Same endpoint, model and key (also typed again): verified stays.
    save(Provider::openAi, AiMode::hybridCloud, QStringLiteral("https://api.openai.com/v1"),
         QStringLiteral("gpt-4o"), QStringLiteral("sk-1"));
    EXPECT_EQ(settings().connectionState(), State::connectedVerified);
    EXPECT_TRUE(settings().lastVerifiedAt().has_value());

    struct Change
    {
        const char *name;
        const char *endpoint;
        const char *model;
        std::optional<QString> key;
    };
    // The rows build on each other: each differs from what the row before it saved in one field
    // only, so one change alone must drop the verification.
    const Change changes[] = {
        {"model", "https://api.openai.com/v1", "gpt-4o-mini", std::nullopt},
        {"endpoint", "https://proxy.example/v1", "gpt-4o-mini", std::nullopt},
        {"key", "https://proxy.example/v1", "gpt-4o-mini", QStringLiteral("sk-2")},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        verify();
        save(Provider::openAi, AiMode::hybridCloud, QString::fromUtf8(c.endpoint), QString::fromUtf8(c.model),
             c.key);
        EXPECT_EQ(settings().connectionState(), State::savedNotTested);
        EXPECT_FALSE(settings().lastVerifiedAt().has_value());
        EXPECT_FALSE(settings().isCloudVerified());
    }
    // Saving in offlineOnly mode sets both the current and the stored state to notConfigured.
    verify();
    save(Provider::openAi, AiMode::offlineOnly, QStringLiteral("https://proxy.example/v1"),
         QStringLiteral("gpt-4o-mini"));
    EXPECT_EQ(settings().connectionState(), State::notConfigured);
    EXPECT_EQ(settings().storedState(Provider::openAi), State::notConfigured);

    // The file: members in their order, every provider, and no key anywhere.
    const Json file = config();
    // The file's member order is compared, which ordered_json keeps as written.
    std::vector<std::string> members;
    for (const auto &item : file.items())
        members.push_back(item.key());
    EXPECT_EQ(members,
              (std::vector<std::string>{"mode", "provider", "apiEndpoint", "modelName", "hasSavedKey",
                                        "providersConfig", "enableInventoryAlerts", "enablePaymentReminders",
                                        "monthlyAiQueryCount", "lastDataRefresh"}));
    // Per-provider data goes under providersConfig, including providers never touched, such as
    // custom_openai with its default model.
    EXPECT_EQ(file["provider"], "openai");
    EXPECT_EQ(file["providersConfig"]["openai"]["apiEndpoint"], "https://proxy.example/v1");
    EXPECT_EQ(file["providersConfig"]["openai"]["hasSavedKey"], true);
    EXPECT_EQ(file["providersConfig"]["custom_openai"]["modelName"], "llama-3.3-70b-versatile");
    // The refresh time is written as local ISO text with milliseconds.
    EXPECT_EQ(file["lastDataRefresh"], "2026-03-04T09:30:00.000");
    // No key text appears anywhere in the file.
    EXPECT_FALSE(configText().contains("sk-"));
}

// A Gemini key is written under both entry names, and removing it clears both, along with the
// error and the state.
TEST_F(AiSettingsTest, GeminiKeyIsAlsoWrittenUnderTheOlderNameAndRemovedFromBoth)
{
    runTask(settings().init());
    save(Provider::gemini, AiMode::hybridCloud, {}, {}, QStringLiteral("g-1"));
    EXPECT_EQ(host.credentialStore.values.value(kGeminiKey), QStringLiteral("g-1"));
    EXPECT_EQ(host.credentialStore.values.value(kLegacyKey), QStringLiteral("g-1"));
    // Sets a failure with a message, so the removal can be seen to clear the message too.
    settings().setConnectionState(Provider::gemini, State::authFailed, QStringLiteral("bad key"));

    runTask(settings().removeApiKey(Provider::gemini));
    EXPECT_TRUE(host.credentialStore.values.isEmpty());
    EXPECT_FALSE(settings().hasSavedKey());
    EXPECT_EQ(settings().connectionState(), State::notConfigured);
    EXPECT_EQ(settings().lastErrorMessage(), std::nullopt);
    EXPECT_EQ(runTask(settings().getApiKey()), QString());
    EXPECT_EQ(config()["hasSavedKey"], false);
}

// Verification does not survive a provider switch: switching away and back gives savedNotTested,
// not the earlier verified state.
TEST_F(AiSettingsTest, SwitchingBackResetsTheState)
{
    host.credentialStore.values = {{kGeminiKey, QStringLiteral("g")}};
    writeConfig(R"({"mode":"hybridCloud"})");
    runTask(settings().init());
    // The file sets hybridCloud mode and the store holds a Gemini key, so Gemini can be marked
    // verified.
    settings().setConnectionState(Provider::gemini, State::connectedVerified);
    runTask(settings().switchProvider(Provider::openAi));
    EXPECT_EQ(settings().connectionState(), State::notConfigured);
    EXPECT_EQ(config()["provider"], "openai");
    runTask(settings().switchProvider(Provider::gemini));
    EXPECT_EQ(settings().connectionState(), State::savedNotTested);
}

// isCloudVerified needs hybridCloud mode, a verified state and a key; only a local compatible
// server may lack the key.
TEST_F(AiSettingsTest, CloudVerifiedNeedsAKeyExceptForALocalCompatibleServer)
{
    struct Case
    {
        Provider provider;
        const char *endpoint;
        const char *key; // empty: none
        AiMode mode;
        bool verified;
    };
    const Case cases[] = {
        {Provider::customOpenAiCompatible, "http://localhost:11434/v1", "", AiMode::hybridCloud, true},
        {Provider::customOpenAiCompatible, "http://127.0.0.1:8080", "", AiMode::hybridCloud, true},
        {Provider::customOpenAiCompatible, "https://api.groq.com/openai/v1", "", AiMode::hybridCloud, false},
        {Provider::customOpenAiCompatible, "http://localhost.example.net/v1", "", AiMode::hybridCloud, false},
        {Provider::customOpenAiCompatible, "https://api.groq.com/openai/v1", "gk", AiMode::hybridCloud, true},
        {Provider::openAi, "https://api.openai.com/v1", "", AiMode::hybridCloud, false},
        {Provider::openAi, "https://api.openai.com/v1", "sk", AiMode::hybridCloud, true},
        {Provider::openAi, "https://api.openai.com/v1", "sk", AiMode::offlineOnly, false},
    };
    runTask(settings().init());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.endpoint + std::string(" key ") + c.key);
        // The key is removed first so the previous case's key cannot carry over into this one.
        runTask(settings().removeApiKey(c.provider));
        // An empty model gives the default; a key is passed only when the case has one.
        save(c.provider, c.mode, QString::fromUtf8(c.endpoint), {},
             *c.key ? std::optional<QString>(QString::fromUtf8(c.key)) : std::nullopt);
        // A save leaves the provider unverified, so the check after setConnectionState sees that
        // call alone.
        EXPECT_FALSE(settings().isCloudVerified());
        settings().setConnectionState(c.provider, State::connectedVerified);
        EXPECT_EQ(settings().isCloudVerified(), c.verified);
    }
}

// Incrementing the count rewrites only the count and refresh members and keeps the file's other
// members and their order.
TEST_F(AiSettingsTest, QueryCountUpdatesTheFileInPlace)
{
    // The unknown member "note" must be kept, and the null refresh time is replaced by the clock
    // time.
    writeConfig(R"({"mode":"offlineOnly","note":"kept","monthlyAiQueryCount":4,"lastDataRefresh":null})");
    runTask(settings().init());
    settings().incrementQueryCount();
    EXPECT_EQ(settings().monthlyAiQueryCount(), 5);
    EXPECT_EQ(
        config().dump(),
        R"({"mode":"offlineOnly","note":"kept","monthlyAiQueryCount":5,"lastDataRefresh":"2026-03-04T09:30:00.000"})");

    // A broken file is left alone; the count in memory still goes up.
    writeConfig("{broken");
    // The file no longer parses, so it is left as it is while the count in memory still goes up.
    settings().incrementQueryCount();
    EXPECT_EQ(settings().monthlyAiQueryCount(), 6);
    EXPECT_EQ(configText(), QByteArray("{broken"));
}
