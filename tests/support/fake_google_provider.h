#pragma once

#include "services/auth/google_sign_in.h"
#include "support/fake_http_server.h"

#include <QJsonObject>
#include <QNetworkAccessManager>

#include <functional>
#include <memory>
#include <optional>

// Google's sign-in endpoints played on 127.0.0.1: an authorisation endpoint that sends the browser back
// to the redirect address with a code, a token endpoint that checks the PKCE verifier and answers with
// an ID token signed by a test RSA key, and the key set endpoint. Each step can be spoilt by a test.
class FakeGoogleProvider final
{
public:
    static constexpr const char *kClientId = "test-client.apps.example";
    static constexpr const char *kIssuer = "https://accounts.google.com";

    FakeGoogleProvider();
    ~FakeGoogleProvider();
    FakeGoogleProvider(const FakeGoogleProvider &) = delete;
    FakeGoogleProvider &operator=(const FakeGoogleProvider &) = delete;

    // Settings that reach this provider, with short time limits.
    GoogleSignInSettings settings() const;
    // A browser that follows the authorisation URL and its redirect, as the user's browser would.
    BrowserOpener browser();
    // What that browser ended up showing: the status and body of the last page, once it has come in.
    struct Page
    {
        int status = 0;
        QByteArray body;
    };
    std::optional<Page> browserPage() const { return m_page; }
    // Runs the event loop until the browser's page has come in or the time is up.
    bool waitForBrowserPage(int timeoutMs = 5000);
    // A browser that opens nothing (the user never finishes).
    static BrowserOpener idleBrowser();

    // The claims of the next ID token; tests change them before signing in.
    QJsonObject claims;
    // Changes what the authorisation endpoint sends back (query of the redirect), given the real one.
    std::function<void(QUrlQuery &)> spoilRedirect;
    // Signs with a key that is not in the published set.
    bool signWithUnknownKey = false;
    // Replaces the token endpoint's answer.
    std::optional<FakeHttpServer::Response> tokenResponse;

    FakeHttpServer &server() { return m_server; }
    // The query the browser sent to the authorisation endpoint.
    QUrlQuery lastAuthorisationQuery() const { return m_authQuery; }
    QString subject() const { return claims.value(QLatin1String("sub")).toString(); }

    // An ID token signed with the published key (or the unknown one).
    QByteArray signToken(const QJsonObject &claims, bool unknownKey = false) const;
    QByteArray keySet() const;

private:
    FakeHttpServer m_server;
    QNetworkAccessManager m_browser;
    QUrlQuery m_authQuery;
    std::optional<Page> m_page;
    QHash<QString, QPair<QString, QString>> m_codes; // code -> (challenge, nonce)
};
