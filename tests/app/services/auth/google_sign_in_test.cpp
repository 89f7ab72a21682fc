/*
 * Tests the Google sign-in path of the auth service against a FakeGoogleProvider, which supplies
 * the settings, the browser opener and an HTTP server that answers the token and key requests.
 * SetUp hands a fresh provider's settings and opener to the service, so every signInWithGoogle
 * call talks to that provider unless a test hands over different ones. Tests drive the
 * asynchronous sign-in to its end with runTask. They then check the returned Message, where
 * nullopt means success, along with the signed-in user, the users table, the session file and the
 * page the browser got back. A test that replaces the provider, or changes its settings, must call
 * setGoogleSignInForTesting again, because the service keeps only what it was last given.
 */
#include "core/app_config.h"
#include "database/database_helper.h"
#include "support/auth_fixture.h"
#include "support/fake_google_provider.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace {

using Message = AuthService::Message;

// Fixture that adds a per-test provider to AuthFixture's fresh store and session path.
class GoogleSignInTest : public AuthFixture
{
protected:
    // The base SetUp runs first so the store and the service exist before the provider's settings
    // and browser opener are handed to the service.
    void SetUp() override
    {
        AuthFixture::SetUp();
        provider = std::make_unique<FakeGoogleProvider>();
        auth().setGoogleSignInForTesting(provider->settings(), provider->browser());
    }
    void TearDown() override
    {
        // The provider is released before the base teardown, the reverse of the order SetUp built
        // them in.
        provider.reset();
        AuthFixture::TearDown();
    }
    // Counts every row in the users table with a raw query and reads column c as a 64-bit integer.
    // The store already holds one user before any test adds its own, so the counts below start at
    // 1.
    std::int64_t userCount()
    {
        return std::get<std::int64_t>(DatabaseHelper::instance()
                                          .rawQuery(QStringLiteral("SELECT COUNT(*) AS c FROM users"))
                                          .front()
                                          .value(u"c"));
    }

    // Tests that loop over cases replace this with a new provider for each case, so spoiled
    // settings never carry over from one case to the next.
    std::unique_ptr<FakeGoogleProvider> provider;
};

} // namespace

TEST_F(GoogleSignInTest, AVerifiedTokenCreatesAnAccountWithoutPasswordAndSignsIn)
{
    EXPECT_EQ(runTask(auth().signInWithGoogle()), std::nullopt);
    ASSERT_TRUE(auth().currentUser());
    const UserModel user = *auth().currentUser();
    EXPECT_EQ(user.username, QStringLiteral("priya.sharma@example.com"));
    // The full name is expected to be the part of the address before the @, and the username is
    // the whole address.
    EXPECT_EQ(user.fullName, QStringLiteral("priya.sharma"));
    EXPECT_EQ(user.email, QStringLiteral("priya.sharma@example.com"));
    EXPECT_EQ(user.googleId, provider->subject());
    // A Google-created account is stored with an empty password hash, which the password login
    // below relies on.
    EXPECT_EQ(user.passwordHash, QString());
    EXPECT_EQ(user.roleId, 1);
    EXPECT_TRUE(QFile::exists(sessionPath()));

    // The browser was sent with PKCE and state; the code went back with the verifier.
    const QUrlQuery asked = provider->lastAuthorisationQuery();
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("response_type")), QStringLiteral("code"));
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded),
              QString::fromLatin1(FakeGoogleProvider::kClientId));
    EXPECT_TRUE(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)
                    .startsWith(QStringLiteral("http://127.0.0.1:")));
    // The state is expected to be at least 32 characters long, so a guessed value is unlikely to
    // match.
    EXPECT_GE(asked.queryItemValue(QStringLiteral("state")).size(), 32);
    const auto tokenCalls = provider->server().requests();
    const auto token = std::find_if(tokenCalls.cbegin(), tokenCalls.cend(),
                                    [](const auto &r) { return r.path == QLatin1String("/token"); });
    ASSERT_NE(token, tokenCalls.cend());
    EXPECT_EQ(token->form().queryItemValue(QStringLiteral("client_secret")), QStringLiteral("test-secret"));
    // PKCE verifiers are 43 to 128 characters long, so anything shorter would point to a truncated
    // or missing verifier.
    EXPECT_GE(token->form().queryItemValue(QStringLiteral("code_verifier")).size(), 43);

    // Such an account has no password to sign in with.
    runTask(auth().logout());
    // An empty stored hash never matches, and the login gives the same message as a wrong
    // password.
    EXPECT_EQ(runTask(auth().login(user.username, QStringLiteral("anything"))),
              Message(QStringLiteral("Incorrect password. Please try again.")));

    // The next Google sign-in finds the same account by its Google id.
    EXPECT_EQ(runTask(auth().signInWithGoogle()), std::nullopt);
    EXPECT_EQ(auth().currentUser()->id, user.id);
    // Two users: the pre-existing one plus the Google account. The second sign-in reused the
    // account and added no third row.
    EXPECT_EQ(userCount(), 2);
}

// An account whose username matches the token's address, in a different letter case, is taken over
// rather than copied.
TEST_F(GoogleSignInTest, AnExistingAccountWithTheAddressIsLinkedNotDuplicated)
{
    const UserModel local = addUser(QStringLiteral("PRIYA.SHARMA@example.com"), QStringLiteral("keep-me"),
                                    QStringLiteral("Priya"));
    EXPECT_EQ(runTask(auth().signInWithGoogle()), std::nullopt);
    ASSERT_TRUE(auth().currentUser());
    // The signed-in user is the pre-existing row, so the address match ignored letter case.
    EXPECT_EQ(auth().currentUser()->id, local.id);
    const UserModel stored = *DatabaseHelper::instance().getUserById(*local.id);
    EXPECT_EQ(stored.googleId, provider->subject());
    // The email is overwritten with the token's lower-case address, while the username is left as
    // it was.
    EXPECT_EQ(stored.email, QStringLiteral("priya.sharma@example.com"));
    // The password hash stays as it was, so the account can still use its password after the link.
    EXPECT_EQ(stored.passwordHash, QStringLiteral("keep-me"));
    // The count stays at two, the baseline user and the local account, so no new row was added.
    EXPECT_EQ(userCount(), 2);
}

TEST_F(GoogleSignInTest, ADeactivatedLinkedAccountIsRefused)
{
    // The last argument creates the account deactivated. Its Google id is set afterwards so that
    // the lookup by Google id finds it.
    UserModel local = addUser(QStringLiteral("priya"), QString(), QStringLiteral("Priya"), false);
    local.googleId = provider->subject();
    DatabaseHelper::instance().updateUser(local);
    EXPECT_EQ(runTask(auth().signInWithGoogle()),
              Message(QStringLiteral("This Google-linked account is currently deactivated.")));
    // The refusal happens after the token is accepted and the account is found, yet no user is
    // signed in.
    EXPECT_FALSE(auth().currentUser());
}

TEST_F(GoogleSignInTest, AnythingUnverifiableIsRefusedWithoutSigningIn)
{
    // Read once so that the expired and future cases sit a full hour either side of the clock,
    // well beyond any allowed skew.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    struct Case
    {
        const char *name;
        // Changes the fresh provider before its settings are handed over, so the change is in
        // place for the whole sign-in.
        std::function<void(FakeGoogleProvider &)> spoil;
        QString reason;
    };
    const Case cases[] = {
        {"signature by an unknown key", [](FakeGoogleProvider &p) { p.signWithUnknownKey = true; },
         QStringLiteral("the ID token's signature is not valid")},
        {"another audience",
         [](FakeGoogleProvider &p) { p.claims[QStringLiteral("aud")] = QStringLiteral("other-app"); },
         QStringLiteral("the ID token was issued to another application")},
        {"another issuer",
         [](FakeGoogleProvider &p) {
             p.claims[QStringLiteral("iss")] = QStringLiteral("https://evil.example");
         },
         QStringLiteral("the ID token was not issued by the expected provider")},
        {"expired", [now](FakeGoogleProvider &p) { p.claims[QStringLiteral("exp")] = double(now - 3600); },
         QStringLiteral("the ID token has expired")},
        {"issued in the future",
         [now](FakeGoogleProvider &p) { p.claims[QStringLiteral("iat")] = double(now + 3600); },
         QStringLiteral("the ID token is not valid yet (check the computer's clock)")},
        {"another nonce",
         [](FakeGoogleProvider &p) { p.claims[QStringLiteral("nonce")] = QStringLiteral("replayed"); },
         QStringLiteral("the ID token does not belong to this sign-in (nonce mismatch)")},
        {"unverified address",
         [](FakeGoogleProvider &p) { p.claims[QStringLiteral("email_verified")] = false; },
         QStringLiteral("the Google account's e-mail address is not verified")},
        {"error parameter",
         [](FakeGoogleProvider &p) {
             // spoilRedirect rewrites the query that the browser sends back to the redirect
             // address, here swapping the code for an error.
             p.spoilRedirect = [](QUrlQuery &q) {
                 q.removeAllQueryItems(QStringLiteral("code"));
                 q.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
             };
         },
         QStringLiteral("Google did not allow the sign-in (access_denied)")},
        {"no code",
         [](FakeGoogleProvider &p) {
             p.spoilRedirect = [](QUrlQuery &q) { q.removeAllQueryItems(QStringLiteral("code")); };
         },
         QStringLiteral("the browser's answer carries no authorisation code")},
        {"token endpoint garbage",
         [](FakeGoogleProvider &p) {
             // A reply that is not JSON, to check how the token reply is parsed.
             p.tokenResponse = FakeHttpServer::Response::text("<html>upstream error</html>");
         },
         QStringLiteral("the token endpoint's answer is not valid JSON")},
        {"token endpoint without a token",
         [](FakeGoogleProvider &p) {
             p.tokenResponse = FakeHttpServer::Response::json(R"({"access_token":"x"})");
         },
         QStringLiteral("the token endpoint's answer carries no ID token")},
        {"token endpoint refusal",
         [](FakeGoogleProvider &p) {
             p.tokenResponse = FakeHttpServer::Response::json(R"({"error":"invalid_grant"})", 400);
         },
         QStringLiteral("the token endpoint refused the code (invalid_grant)")},
        {"token endpoint too slow",
         [](FakeGoogleProvider &p) {
             FakeHttpServer::Response slow = FakeHttpServer::Response::json("{}");
             slow.delayMs = 5000;
             // A 5000 ms delay is longer than the 2500 ms that the expected message reports as the
             // token timeout, so the request is abandoned before the reply comes.
             p.tokenResponse = slow;
         },
         QStringLiteral("the token endpoint did not answer (timed out after 2500 ms)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new provider for each case, so a change from an earlier case cannot affect this one.
        provider = std::make_unique<FakeGoogleProvider>();
        c.spoil(*provider);
        // Must follow spoil, because the settings and opener are taken from the provider at this
        // point.
        auth().setGoogleSignInForTesting(provider->settings(), provider->browser());
        EXPECT_EQ(runTask(auth().signInWithGoogle()),
                  Message(QStringLiteral("Google sign-in failed: ") + c.reason));
        EXPECT_FALSE(auth().currentUser());
        // Only the baseline user remains, so no failure created an account.
        EXPECT_EQ(userCount(), 1);
        EXPECT_FALSE(QFile::exists(sessionPath()));
        // Every failure path must leave the service idle, or a later sign-in could find it still
        // busy.
        EXPECT_FALSE(auth().isGoogleSignInRunning());
    }
}

TEST_F(GoogleSignInTest, LocalRequestsWithoutThisSignInsStateAreTurnedAwayWhileItWaits)
{
    // Any program on this computer can call the redirect address before the browser does.
    QNetworkAccessManager stranger;
    QList<int> strangerStatus;
    const BrowserOpener browser = provider->browser();
    // The opener first sends four requests of its own to the redirect address and calls the real
    // browser only once all four have finished, so the service sees the stray requests while it
    // waits.
    auth().setGoogleSignInForTesting(provider->settings(), [&](const QUrl &authUrl) {
        const QUrl redirect(
            QUrlQuery(authUrl).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        // The four queries: nothing at all, an error without a state, a forged state with a code,
        // and a forged state with an error.
        const QStringList queries = {QString(), QStringLiteral("error=access_denied"),
                                     QStringLiteral("state=forged&code=4/stolen"),
                                     QStringLiteral("state=forged&error=access_denied")};
        // The counter is shared so that each reply's handler can decrement it after the opener has
        // already returned.
        auto pending = std::make_shared<qsizetype>(queries.size());
        for (const QString &query : queries) {
            QUrl target = redirect;
            target.setQuery(query);
            QNetworkReply *reply = stranger.get(QNetworkRequest(target));
            QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, pending, browser, authUrl] {
                strangerStatus.append(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
                reply->deleteLater();
                // The real answer comes last.
                if (--*pending == 0)
                    browser(authUrl);
            });
        }
        // Returning true tells the service the browser opened, so it goes on waiting for the
        // redirect.
        return true;
    });
    EXPECT_EQ(runTask(auth().signInWithGoogle()), std::nullopt);
    // Every stray request is answered 400, and none of them ends or spoils the wait, because the
    // real answer that comes later still signs in.
    EXPECT_EQ(strangerStatus, (QList<int>{400, 400, 400, 400}));
    ASSERT_TRUE(auth().currentUser());
    EXPECT_EQ(auth().currentUser()->googleId, provider->subject());
    // The browser's own request is answered with a success page, separate from the sign-in result.
    ASSERT_TRUE(provider->waitForBrowserPage());
    EXPECT_EQ(provider->browserPage()->status, 200);
    EXPECT_TRUE(provider->browserPage()->body.contains("Sign-in received"));
}

TEST_F(GoogleSignInTest, TheBrowserIsAnsweredWhenTheSignInDoesNotComplete)
{
    struct Case
    {
        const char *name;
        std::function<void(QUrlQuery &)> spoil;
        int status;
        QByteArray page;
        QString message;
    };
    const Case cases[] = {
        {"refused at Google",
         [](QUrlQuery &q) {
             q.removeAllQueryItems(QStringLiteral("code"));
             q.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
         },
         200, "Sign-in not completed", QStringLiteral("Google did not allow the sign-in (access_denied)")},
        // An answer to another sign-in is turned away and the wait goes on until its time runs out.
        {"another sign-in's state",
         [](QUrlQuery &q) {
             q.removeAllQueryItems(QStringLiteral("state"));
             q.addQueryItem(QStringLiteral("state"), QStringLiteral("forged"));
         },
         400, "Not this sign-in", QStringLiteral("no answer came back from the browser in time")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        provider = std::make_unique<FakeGoogleProvider>();
        provider->spoilRedirect = c.spoil;
        GoogleSignInSettings settings = provider->settings();
        // The timeout is shortened so the forged-state case ends in 1.5 s instead of waiting for
        // the default.
        settings.browserTimeout = std::chrono::milliseconds(1500);
        auth().setGoogleSignInForTesting(settings, provider->browser());
        EXPECT_EQ(runTask(auth().signInWithGoogle()),
                  Message(QStringLiteral("Google sign-in failed: ") + c.message));
        EXPECT_FALSE(auth().currentUser());
        ASSERT_TRUE(provider->waitForBrowserPage());
        EXPECT_EQ(provider->browserPage()->status, c.status);
        EXPECT_TRUE(provider->browserPage()->body.contains(c.page))
            << provider->browserPage()->body.toStdString();
    }
}

TEST_F(GoogleSignInTest, WithoutAClientIdTheButtonFailsBeforeOpeningTheBrowser)
{
    GoogleSignInSettings settings = provider->settings();
    settings.clientId.clear();
    bool opened = false;
    // The assignment yields true, so this opener reports success and records that it was called.
    auth().setGoogleSignInForTesting(settings, [&opened](const QUrl &) { return opened = true; });
    EXPECT_EQ(
        runTask(auth().signInWithGoogle()),
        Message(QStringLiteral("Google sign-in failed: Google sign-in is not set up (GOOGLE_CLIENT_ID is "
                               "missing from .env)")));
    // The missing client id is detected before the browser opener is ever called.
    EXPECT_FALSE(opened);

    // An opener that reports failure makes the sign-in give up at once rather than wait for a
    // redirect.
    auth().setGoogleSignInForTesting(provider->settings(), [](const QUrl &) { return false; });
    EXPECT_EQ(runTask(auth().signInWithGoogle()),
              Message(QStringLiteral("Google sign-in failed: the system browser could not be opened")));
}

TEST_F(GoogleSignInTest, AWaitingSignInCanBeCancelledOrRunsOutOfTime)
{
    // The idle browser never calls the redirect address, so only a cancel or the timeout can end
    // this sign-in.
    auth().setGoogleSignInForTesting(provider->settings(), FakeGoogleProvider::idleBrowser());
    // After 50 ms the sign-in is still waiting. The timer uses the service as its context, so it
    // cannot fire after the service is gone.
    QTimer::singleShot(50, &auth(), [this] {
        EXPECT_TRUE(auth().isGoogleSignInRunning());
        auth().cancelGoogleSignIn();
    });
    EXPECT_EQ(runTask(auth().signInWithGoogle()),
              Message(QStringLiteral("Google sign-in failed: the sign-in was cancelled")));

    GoogleSignInSettings quick = provider->settings();
    // 100 ms keeps the timeout case short.
    quick.browserTimeout = std::chrono::milliseconds(100);
    auth().setGoogleSignInForTesting(quick, FakeGoogleProvider::idleBrowser());
    EXPECT_EQ(runTask(auth().signInWithGoogle()),
              Message(QStringLiteral("Google sign-in failed: no answer came back from the browser in time")));
}

TEST_F(GoogleSignInTest, SettingsComeFromTheConfigurationWithGoogleDefaults)
{
    // With nothing configured there is no client id, and every endpoint and the issuer list fall
    // back to Google's public addresses.
    const GoogleSignInSettings defaults = GoogleSignInSettings::fromConfig();
    EXPECT_TRUE(defaults.clientId.isEmpty());
    EXPECT_EQ(defaults.tokenEndpoint, QUrl(QStringLiteral("https://oauth2.googleapis.com/token")));
    EXPECT_EQ(defaults.authEndpoint, QUrl(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")));
    EXPECT_EQ(defaults.certsEndpoint, QUrl(QStringLiteral("https://www.googleapis.com/oauth2/v3/certs")));
    EXPECT_TRUE(defaults.issuers.contains(QStringLiteral("https://accounts.google.com")));

    // Sets a client id, a secret, a token endpoint, a certs endpoint with a non-http scheme, and
    // one issuer.
    configure(
        "GOOGLE_CLIENT_ID=abc.apps\nGOOGLE_CLIENT_SECRET=s3\nGOOGLE_TOKEN_ENDPOINT=http://127.0.0.1:9/token\n"
        "GOOGLE_CERTS_ENDPOINT=ftp://nope\nGOOGLE_ISSUER=https://issuer.test\n");
    const GoogleSignInSettings set = GoogleSignInSettings::fromConfig();
    EXPECT_EQ(set.clientId, QStringLiteral("abc.apps"));
    EXPECT_EQ(set.clientSecret, QStringLiteral("s3"));
    EXPECT_EQ(set.tokenEndpoint, QUrl(QStringLiteral("http://127.0.0.1:9/token")));
    // An address whose scheme is not http or https is ignored and the default is kept.
    EXPECT_EQ(set.certsEndpoint, defaults.certsEndpoint) << "not an http(s) address";
    // A configured issuer replaces the default list instead of being added to it.
    EXPECT_EQ(set.issuers, QStringList{QStringLiteral("https://issuer.test")});
}
