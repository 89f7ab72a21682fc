#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

class LoopbackReceiver;

// Client registration and endpoints of the Google sign-in; the real Google endpoints unless .env says
// otherwise.
struct GoogleSignInSettings
{
    QString clientId;
    QString clientSecret;
    QUrl authEndpoint{QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")};
    QUrl tokenEndpoint{QStringLiteral("https://oauth2.googleapis.com/token")};
    QUrl certsEndpoint{QStringLiteral("https://www.googleapis.com/oauth2/v3/certs")};
    QStringList issuers{QStringLiteral("https://accounts.google.com"), QStringLiteral("accounts.google.com")};
    QString scopes = QStringLiteral("openid email profile");
    // How long the browser may take, and each call to Google.
    std::chrono::milliseconds browserTimeout{std::chrono::minutes(5)};
    std::chrono::milliseconds httpTimeout{std::chrono::seconds(15)};

    // GOOGLE_CLIENT_ID, GOOGLE_CLIENT_SECRET, GOOGLE_AUTH_ENDPOINT, GOOGLE_TOKEN_ENDPOINT,
    // GOOGLE_CERTS_ENDPOINT and GOOGLE_ISSUER.
    static GoogleSignInSettings fromConfig();
};

struct GoogleIdentity
{
    QString subject;
    QString email; // trimmed, lower case
    QString name;
    QString picture;
};

// Opens a URL in the user's browser; false when it could not.
using BrowserOpener = std::function<bool(const QUrl &)>;

// Google's sign-in for installed applications: authorisation code with PKCE (S256) in the system
// browser, a loopback redirect on 127.0.0.1, the code exchanged at the token endpoint and the ID token
// verified against Google's published keys.
class GoogleSignIn final
{
public:
    explicit GoogleSignIn(GoogleSignInSettings settings, BrowserOpener openBrowser = systemBrowser());
    ~GoogleSignIn();
    GoogleSignIn(const GoogleSignIn &) = delete;
    GoogleSignIn &operator=(const GoogleSignIn &) = delete;

    // Throws SignInError.
    QCoro::Task<GoogleIdentity> run();
    // Ends a run that is waiting for the browser.
    void cancel();

    // The desktop's browser, as the window layer sets it at start-up; without it opening fails.
    static BrowserOpener systemBrowser();
    static void setSystemBrowser(BrowserOpener opener);

private:
    QCoro::Task<QByteArray> _exchangeCode(const QString &code, const QUrl &redirectUri,
                                          const QString &verifier);
    QCoro::Task<QByteArray> _fetchKeys();

    GoogleSignInSettings m_settings;
    BrowserOpener m_openBrowser;
    LoopbackReceiver *m_receiver = nullptr;
    bool m_cancelled = false;
};
