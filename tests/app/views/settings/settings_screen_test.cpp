/*
 * Tests the settings screen, mostly its AI settings card: card order, the mode radios, save
 * validation, connection tests against a local FakeHttpServer, and replacing or removing a saved
 * key. AiSettingsService and SecureStorageService keep process-wide state, so they are reset in
 * SetUp, TearDown and every open(). That way each test, and each reopen, starts from what is
 * stored at that moment. TestEngine provides the in-memory credentialStore that tests fill and
 * inspect. Card actions finish asynchronously, so act() clicks and waits for actionFinished before
 * anything is checked.
 */
#include "components/labeled_field.h"
#include "components/message_box.h"
#include "services/ai/ai_settings_service.h"
#include "services/secure_storage_service.h"
#include "support/app_look.h"
#include "support/fake_http_server.h"
#include "support/temp_store.h"
#include "support/test_engine.h"
#include "views/settings/ai_settings_card.h"
#include "views/settings/settings_screen.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <functional>
#include <memory>

using Response = FakeHttpServer::Response;
using Kind = Toast::Kind;

namespace {

class SettingsScreenTest : public TempStoreTest
{
protected:
    void SetUp() override
    {
        TempStoreTest::SetUp();
        AiSettingsService::resetForTesting();
        SecureStorageService::resetForTesting();
        // The fake server must be listening before the card opens, because local() builds
        // endpoints from its port.
        ASSERT_TRUE(server.listen());
        open();
    }
    // A fresh start of the settings and the screen on what is stored now.
    void open()
    {
        // The old screen is destroyed before the services are reset, so the new card reads the
        // stored values afresh. open() returns only after the card reports it has loaded, within
        // qWaitFor's default timeout.
        screen.reset();
        AiSettingsService::resetForTesting();
        SecureStorageService::resetForTesting();
        screen = std::make_unique<SettingsScreen>();
        screen->resize(1200, 900);
        screen->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return card()->isLoaded(); }));
    }
    void TearDown() override
    {
        screen.reset();
        AiSettingsService::resetForTesting();
        SecureStorageService::resetForTesting();
        TempStoreTest::TearDown();
    }

    AiSettingsCard *card() const { return screen->aiCard(); }
    // Widgets are found by object name inside the card. A renamed object makes these helpers
    // return nullptr.
    template<typename T> T *child(const QString &name) const { return card()->findChild<T *>(name); }
    QLineEdit *endpoint() const { return child<QLineEdit>(QStringLiteral("aiEndpoint")); }
    QLineEdit *model() const { return child<QLineEdit>(QStringLiteral("aiModel")); }
    QLineEdit *key() const { return child<LabeledField>(QStringLiteral("aiKey"))->edit(); }
    QPushButton *button(const QString &name) const { return child<QPushButton>(name); }
    QString badge() const { return child<QLabel>(QStringLiteral("aiBadge"))->text(); }
    // Page 0 of "keyArea" is key entry; any other page shows the saved key.
    bool showsKeyEntry() const
    {
        return child<QStackedWidget>(QStringLiteral("keyArea"))->currentIndex() == 0;
    }

    // Clicks and waits until the card's action has ended.
    void act(QAbstractButton *target)
    {
        ASSERT_NE(target, nullptr);
        // The spy is created before the click, so a finish signalled during the click is already
        // counted. The wait is needed only when the action completes later.
        QSignalSpy done(card(), &AiSettingsCard::actionFinished);
        QTest::mouseClick(target, Qt::LeftButton);
        ASSERT_TRUE(done.count() > 0 || done.wait(5000));
    }
    // Returns the first radio whose text starts with "Hybrid", or nullptr if none does.
    QRadioButton *hybridRadio() const
    {
        for (auto *radio : card()->findChildren<QRadioButton *>())
            if (radio->text().startsWith(QLatin1String("Hybrid")))
                return radio;
        return nullptr;
    }
    void pick(AiProviderType provider)
    {
        // Provider tiles are named "providerTile_" followed by the provider's config key.
        act(button(QStringLiteral("providerTile_") + ai_provider::configKey(provider)));
    }
    void fill(const QString &endpointText, const QString &modelText, const QString &keyText)
    {
        endpoint()->setText(endpointText);
        model()->setText(modelText);
        key()->setText(keyText);
    }
    QString local() const { return server.url(QStringLiteral("/v1")).toString(); }
    // This is the settings file that the save test reads to confirm the typed key was not written
    // to it.
    QString configPath() const { return QDir(supportDir()).filePath(QStringLiteral("ai_config.json")); }

    AppLook look;
    TestEngine host;
    FakeHttpServer server;
    // screen is declared last, so it is destroyed before the server and the TestEngine it uses.
    std::unique_ptr<SettingsScreen> screen;
};

} // namespace

TEST_F(SettingsScreenTest, CardsInOrderWithOnlyTheBuiltServices)
{
    QStringList texts;
    for (const QLabel *label : screen->findChildren<QLabel *>())
        texts << label->text();
    // Each expected heading must appear as the text of some label on the screen. SCOPED output
    // names the missing one.
    for (const char *shown : {"Business Configuration", "Language & Region", "English (Active)",
                              "Business Profile Details", "AI Intelligence & Privacy Configuration",
                              "Privacy & Subscription Safeguards", "Total Local AI Insights Queried: 0",
                              "Application Updates & Version Control", "Data Synchronization & Cloud Backup"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(shown))) << shown;
    const QWidget *language = screen->findChild<QWidget *>(QStringLiteral("languageCard"));
    const QWidget *profile = screen->findChild<QWidget *>(QStringLiteral("profileCard"));
    // The cards' vertical positions fix their order: language, profile, sync, AI, then updates.
    EXPECT_LT(language->y(), profile->y());
    EXPECT_LT(profile->y(), screen->findChild<QWidget *>(QStringLiteral("syncSettingsCard"))->y());
    EXPECT_LT(screen->findChild<QWidget *>(QStringLiteral("syncSettingsCard"))->y(), card()->y());
    EXPECT_LT(card()->y(), screen->findChild<QWidget *>(QStringLiteral("updateSettingsCard"))->y());

    // Offline: no test button, and the badge names the mode even with a key saved.
    host.credentialStore.values.insert(QStringLiteral("ai_secret_api_key_gemini"), QStringLiteral("g"));
    open();
    EXPECT_EQ(badge(), QStringLiteral("Deterministic Offline Mode"));
    EXPECT_FALSE(button(QStringLiteral("testConnection"))->isVisible());
    EXPECT_FALSE(child<QWidget>(QStringLiteral("hybridSection"))->isVisible());
    // Choosing hybrid mode shows the test button, and the badge reports the stored key as saved
    // but not tested.
    QTest::mouseClick(hybridRadio(), Qt::LeftButton);
    EXPECT_TRUE(button(QStringLiteral("testConnection"))->isVisible());
    EXPECT_EQ(badge(), QStringLiteral("Saved (Not Tested)"));
}

TEST_F(SettingsScreenTest, SaveChecksInOrderAndStoresNothingOnAFailure)
{
    QTest::mouseClick(hybridRadio(), Qt::LeftButton);
    struct Case
    {
        AiProviderType provider;
        const char *endpoint;
        const char *model;
        const char *key;
        const char *message;
        Kind kind;
    };
    // Each case sets provider, endpoint, model and key, plus the message and kind the card must
    // show. The endpoints cover a blank value, plain http to a LAN address, a host that only
    // begins with "localhost", and a loopback address placed before "@", where the real host is
    // what follows. A model that is only blanks is refused, and so is a missing key for a provider
    // that needs one (a warning rather than an error).
    const Case refused[] = {
        {AiProviderType::gemini, " ", "gemini-2.5-pro", "k",
         "Endpoint must be a valid HTTPS URL (or http://localhost for local models), e.g. "
         "https://generativelanguage.googleapis.com",
         Kind::Error},
        {AiProviderType::customOpenAiCompatible, "http://192.168.1.10:11434/v1", "m", "",
         "Endpoint must be a valid HTTPS URL (or http://localhost for local models), e.g. "
         "https://api.groq.com/openai/v1",
         Kind::Error},
        {AiProviderType::customOpenAiCompatible, "http://localhost.example.net/v1", "m", "k",
         "Endpoint must be a valid HTTPS URL (or http://localhost for local models), e.g. "
         "https://api.groq.com/openai/v1",
         Kind::Error},
        {AiProviderType::customOpenAiCompatible, "http://127.0.0.1@evil.example/v1", "m", "k",
         "Endpoint must be a valid HTTPS URL (or http://localhost for local models), e.g. "
         "https://api.groq.com/openai/v1",
         Kind::Error},
        {AiProviderType::openAi, "https://api.openai.com/v1", "  ", "k",
         "Model identifier cannot be empty (e.g. gpt-4o-mini)", Kind::Error},
        {AiProviderType::anthropic, "https://api.anthropic.com/v1", "claude-3-opus-20240229", "",
         "Please enter your Anthropic Claude API Key before saving.", Kind::Warning},
    };
    // For every refusal the mode stays offline, nothing reaches the credential store, and the
    // typed key is left in its field.
    for (const Case &c : refused) {
        SCOPED_TRACE(c.endpoint);
        pick(c.provider);
        fill(QString::fromUtf8(c.endpoint), QString::fromUtf8(c.model), QString::fromUtf8(c.key));
        act(button(QStringLiteral("saveAiPreferences")));
        EXPECT_EQ(card()->lastMessage(), QString::fromUtf8(c.message));
        EXPECT_EQ(card()->lastMessageKind(), c.kind);
        EXPECT_EQ(AiSettingsService::instance().mode(), AiMode::offlineOnly);
        EXPECT_TRUE(host.credentialStore.values.isEmpty());
        EXPECT_EQ(key()->text(), QString::fromUtf8(c.key));
    }

    // A local server on plain http with a port, without a key.
    pick(AiProviderType::customOpenAiCompatible);
    // Plain http to localhost with a port is accepted without a key, and the save switches the
    // mode to hybrid cloud.
    fill(QStringLiteral("http://localhost:11434/v1"), QStringLiteral("llama3"), {});
    act(button(QStringLiteral("saveAiPreferences")));
    EXPECT_EQ(card()->lastMessage(),
              QStringLiteral("OpenAI-Compatible (Custom / Ollama / Groq) preferences saved "
                             "securely. Click \"Test Connection\" to verify."));
    EXPECT_EQ(card()->lastMessageKind(), Kind::Success);
    EXPECT_EQ(AiSettingsService::instance().mode(), AiMode::hybridCloud);
    EXPECT_EQ(AiSettingsService::instance().apiEndpoint(), QStringLiteral("http://localhost:11434/v1"));

    // A typed key is stored, leaves the field, and the key area shows it saved.
    pick(AiProviderType::openAi);
    // The blanks around the typed key are trimmed before storage. The field is then emptied, and
    // the key area switches to the masked saved-key view.
    fill(QStringLiteral("https://api.openai.com/v1"), QStringLiteral("gpt-4o"), QStringLiteral(" sk-typed "));
    act(button(QStringLiteral("saveAiPreferences")));
    EXPECT_EQ(host.credentialStore.values.value(QStringLiteral("ai_secret_api_key_openai")),
              QStringLiteral("sk-typed"));
    EXPECT_TRUE(key()->text().isEmpty());
    EXPECT_FALSE(showsKeyEntry());
    EXPECT_EQ(child<QLabel>(QStringLiteral("savedKeyText"))->text(),
              QStringLiteral(
                  "OpenAI API Key: \u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"
                  "\u2022\u2022\u2022\u2022"));
    QFile file(configPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The key lives only in the credential store; the settings file does not contain it.
    EXPECT_FALSE(file.readAll().contains("sk-typed"));

    // Selecting the offline radio and saving again yields the offline mode's own success message.
    for (auto *radio : card()->findChildren<QRadioButton *>())
        if (radio->text().startsWith(QLatin1String("Offline")))
            QTest::mouseClick(radio, Qt::LeftButton);
    act(button(QStringLiteral("saveAiPreferences")));
    EXPECT_EQ(card()->lastMessage(), QStringLiteral("Deterministic Offline Mode saved successfully."));
}

TEST_F(SettingsScreenTest, TestConnectionFailsThenVerifiesWithTheFieldValues)
{
    QTest::mouseClick(hybridRadio(), Qt::LeftButton);
    // Gemini without any key: nothing is sent.
    act(button(QStringLiteral("testConnection")));
    // The default provider has no key, typed or stored, so the test stops with a warning and sends
    // nothing.
    EXPECT_EQ(card()->lastMessage(),
              QStringLiteral("Please enter or save an API Key for Google Gemini before testing."));
    EXPECT_EQ(card()->lastMessageKind(), Kind::Warning);

    pick(AiProviderType::customOpenAiCompatible);
    fill(local(), QStringLiteral("llama3"), QStringLiteral("typed-key"));
    // The 300 ms delay keeps the request open long enough to check the in-progress state: the
    // button text changes, the button is disabled, and the badge reads "Verifying".
    Response refused = Response::json("{\"error\":\"bad key typed-key\"}", 401);
    refused.delayMs = 300;
    server.on(QStringLiteral("/v1/chat/completions"), refused);
    QSignalSpy done(card(), &AiSettingsCard::actionFinished);
    QTest::mouseClick(button(QStringLiteral("testConnection")), Qt::LeftButton);
    EXPECT_EQ(button(QStringLiteral("testConnection"))->text(), QStringLiteral("Testing Connection..."));
    EXPECT_FALSE(button(QStringLiteral("testConnection"))->isEnabled());
    EXPECT_EQ(badge(), QStringLiteral("Verifying Connection..."));
    ASSERT_TRUE(done.wait(5000));
    // A 401 from the server turns into the authentication-failed badge and message, and the button
    // text is restored.
    EXPECT_EQ(badge(), QStringLiteral("Authentication Failed"));
    EXPECT_EQ(card()->lastMessage(),
              QStringLiteral("Authentication failed (HTTP 401). Please verify your API key."));
    EXPECT_EQ(card()->lastMessageKind(), Kind::Error);
    EXPECT_EQ(button(QStringLiteral("testConnection"))->text(), QStringLiteral("Test Connection"));
    // The unsaved field values were used.
    EXPECT_EQ(server.requests().last().header("Authorization"), QByteArray("Bearer typed-key"));
    // The typed key went out as a Bearer token but was not stored, so testing does not save.
    EXPECT_TRUE(host.credentialStore.values.isEmpty());

    server.on(QStringLiteral("/v1/chat/completions"),
              Response::json(R"({"choices":[{"message":{"content":"OK"}}]})"));
    // With the key field cleared and no stored key, the successful request carries no
    // Authorization header.
    key()->clear();
    act(button(QStringLiteral("testConnection")));
    EXPECT_EQ(badge(), QStringLiteral("Connected & Verified"));
    EXPECT_EQ(card()->lastMessage(),
              QStringLiteral("Connected successfully to OpenAI-compatible model \"llama3\"."));
    EXPECT_EQ(card()->lastMessageKind(), Kind::Success);
    EXPECT_TRUE(server.requests().last().header("Authorization").isEmpty());
    // A successful test shows the verified label, naming the model used.
    const QLabel *verified = child<QLabel>(QStringLiteral("aiVerified"));
    EXPECT_TRUE(verified->isVisible());
    EXPECT_TRUE(verified->text().startsWith(QStringLiteral("Verified with llama3 on ")))
        << verified->text().toStdString();
}

TEST_F(SettingsScreenTest, TheStoredKeyGoesToNoUncheckedEndpoint)
{
    // A key is stored for the custom provider, so a request to the wrong host would carry it.
    host.credentialStore.values.insert(QStringLiteral("ai_secret_api_key_custom_openai"),
                                       QStringLiteral("stored"));
    QTest::mouseClick(hybridRadio(), Qt::LeftButton);
    pick(AiProviderType::customOpenAiCompatible);
    FakeHttpServer evil;
    ASSERT_TRUE(evil.listen());
    // The loopback address sits before "@" in the URL, so the real host is the one after it. The
    // endpoint check refuses this before any request is made.
    fill(QStringLiteral("http://127.0.0.1@localhost.example:%1/v1").arg(evil.port()), QStringLiteral("m"),
         {});
    act(button(QStringLiteral("testConnection")));
    EXPECT_EQ(card()->lastMessage(),
              QStringLiteral("Endpoint must be a valid HTTPS URL (or http://localhost for local "
                             "models), e.g. https://api.groq.com/openai/v1"));
    EXPECT_EQ(card()->lastMessageKind(), Kind::Error);
    // The refused test leaves the stored state as saved-not-tested, and the second server receives
    // no request.
    EXPECT_EQ(AiSettingsService::instance().storedState(AiProviderType::customOpenAiCompatible),
              AiConnectionState::savedNotTested);
    EXPECT_TRUE(evil.requests().isEmpty());
}

TEST_F(SettingsScreenTest, ReplaceAndRemoveTheSavedKey)
{
    host.credentialStore.values.insert(QStringLiteral("ai_secret_api_key_openai"), QStringLiteral("sk-old"));
    QTest::mouseClick(hybridRadio(), Qt::LeftButton);
    pick(AiProviderType::openAi);
    // Because a key is stored, the saved-key view is shown instead of key entry.
    EXPECT_FALSE(showsKeyEntry());

    QTest::mouseClick(button(QStringLiteral("replaceKey")), Qt::LeftButton);
    EXPECT_TRUE(showsKeyEntry());
    EXPECT_TRUE(card()->isReplacingKey());
    key()->setText(QStringLiteral("half typed"));
    // Cancelling a replacement discards the half-typed text and returns to the saved-key view.
    QTest::mouseClick(button(QStringLiteral("cancelReplaceKey")), Qt::LeftButton);
    EXPECT_FALSE(showsKeyEntry());
    EXPECT_TRUE(key()->text().isEmpty());

    // Removal asks first. Choosing "Remove Key" deletes that provider's entry from the credential
    // store and returns the card to key entry, with the badge showing "Not Configured".
    QTest::mouseClick(button(QStringLiteral("removeKey")), Qt::LeftButton);
    auto *box = screen->window()->findChild<MessageBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(),
              QStringLiteral("Are you sure you want to remove your saved OpenAI API key from secure "
                             "storage? Cloud AI features for this provider will be disabled until a new "
                             "key is added."));
    EXPECT_EQ(box->buttonTexts(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Remove Key")}));
    QSignalSpy done(card(), &AiSettingsCard::actionFinished);
    box->choose(QStringLiteral("Remove Key"));
    ASSERT_TRUE(done.count() > 0 || done.wait(5000));
    EXPECT_EQ(card()->lastMessage(), QStringLiteral("OpenAI API Key removed from secure storage."));
    EXPECT_EQ(card()->lastMessageKind(), Kind::Warning);
    EXPECT_FALSE(host.credentialStore.values.contains(QStringLiteral("ai_secret_api_key_openai")));
    EXPECT_TRUE(showsKeyEntry());
    EXPECT_EQ(badge(), QStringLiteral("Not Configured"));
}
