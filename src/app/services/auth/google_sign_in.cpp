/*
 * Signs a user in through the system browser with the authorisation-code flow, PKCE and a loopback
 * redirect. run() builds the authorisation URL, opens the injected browser opener and waits on a
 * LoopbackReceiver for the redirect. It then exchanges the code at the token endpoint, fetches the
 * signing keys and has id_token_verifier check the ID token against the client id, issuers and
 * nonce. A failure at any step throws SignInError with a user-facing message. While run() waits,
 * m_receiver points at its stack receiver so cancel() can stop the wait.
 */
#include "services/auth/google_sign_in.h"

#include "core/app_config.h"
#include "services/auth/id_token_verifier.h"
#include "services/auth/loopback_receiver.h"
#include "services/auth/sign_in_error.h"
#include "services/net/http_client.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/rand.h>

namespace {

// The bytes come from OpenSSL's random generator and are base64url-encoded; if the generator
// fails, this throws instead of returning a weak token.
QString randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(raw.data()), bytes) != 1)
        throw SignInError(QStringLiteral("the secure random source failed"));
    return QString::fromLatin1(id_token_verifier::base64Url(raw));
}

// Text that came from outside, made safe and short enough for a message.
QString outsideText(const QString &text)
{
    QString clean;
    for (const QChar c : text) {
        if (c.isPrint())
            clean += c;
    }
    // Non-printable characters are removed first; anything past 120 characters is then cut and an
    // ellipsis appended.
    return clean.size() > 120 ? clean.left(120) + QChar(0x2026) : clean;
}

std::optional<QUrl> urlSetting(const QString &key)
{
    const auto value = AppConfig::value(key);
    if (!value)
        return std::nullopt;
    const QUrl url(*value);
    // A value that does not parse, or is not http or https, is ignored, so fromConfig keeps the
    // settings default.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    return url;
}

// This holds a reference to the member pointer and nulls it on destruction. As a result m_receiver
// is cleared when the wait ends or when the browser opener throws, before the stack receiver goes
// away.
struct ReceiverSlot
{
    LoopbackReceiver *&slot;
    ~ReceiverSlot() { slot = nullptr; }
};

} // namespace

GoogleSignInSettings GoogleSignInSettings::fromConfig()
{
    GoogleSignInSettings settings;
    settings.clientId = AppConfig::value(QStringLiteral("GOOGLE_CLIENT_ID")).value_or(QString());
    settings.clientSecret = AppConfig::value(QStringLiteral("GOOGLE_CLIENT_SECRET")).value_or(QString());
    if (const auto url = urlSetting(QStringLiteral("GOOGLE_AUTH_ENDPOINT")))
        settings.authEndpoint = *url;
    if (const auto url = urlSetting(QStringLiteral("GOOGLE_TOKEN_ENDPOINT")))
        settings.tokenEndpoint = *url;
    if (const auto url = urlSetting(QStringLiteral("GOOGLE_CERTS_ENDPOINT")))
        settings.certsEndpoint = *url;
    if (const auto issuer = AppConfig::value(QStringLiteral("GOOGLE_ISSUER")))
        settings.issuers = QStringList{*issuer};
    return settings;
}

GoogleSignIn::GoogleSignIn(GoogleSignInSettings settings, BrowserOpener openBrowser)
    : m_settings(std::move(settings))
    , m_openBrowser(std::move(openBrowser))
{}

GoogleSignIn::~GoogleSignIn() = default;

namespace {
BrowserOpener &systemBrowserSlot()
{
    // One opener is shared by the whole process; it stays empty until setSystemBrowser is called.
    static BrowserOpener opener;
    return opener;
}
} // namespace

BrowserOpener GoogleSignIn::systemBrowser()
{
    if (const BrowserOpener &opener = systemBrowserSlot())
        return opener;
    // With no opener installed, opening always fails, so run() reports that the browser could not
    // be opened.
    return [](const QUrl &) { return false; };
}

void GoogleSignIn::setSystemBrowser(BrowserOpener opener)
{
    systemBrowserSlot() = std::move(opener);
}

void GoogleSignIn::cancel()
{
    // The flag is set before the receiver is cancelled so that run() can tell a cancellation from
    // a timeout when the wait comes back empty.
    m_cancelled = true;
    if (m_receiver)
        m_receiver->cancel();
}

QCoro::Task<GoogleIdentity> GoogleSignIn::run()
{
    if (m_settings.clientId.trimmed().isEmpty())
        throw SignInError(
            QStringLiteral("Google sign-in is not set up (GOOGLE_CLIENT_ID is missing from .env)"));

    // PKCE: the code is only worth something together with this verifier, which never leaves the program
    // except to the token endpoint.
    const QString verifier = randomToken(32);
    // The S256 challenge is the base64url of the SHA-256 of the verifier text; only the challenge
    // goes into the browser URL.
    const QString challenge = QString::fromLatin1(id_token_verifier::base64Url(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)));
    // The receiver checks state against the redirect, and the nonce must come back inside the ID
    // token.
    const QString state = randomToken(24);
    const QString nonce = randomToken(24);

    LoopbackReceiver receiver(state);
    // The receiver has to be listening before the URL is built, because the redirect URI is read
    // from it afterwards.
    if (!receiver.listen())
        throw SignInError(QStringLiteral("no local port could be opened for the browser's answer"));
    const QUrl redirectUri = receiver.redirectUri();

    QList<QPair<QString, QString>> fields{
        {QStringLiteral("client_id"), m_settings.clientId},
        {QStringLiteral("redirect_uri"), redirectUri.toString()},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), m_settings.scopes},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("state"), state},
        {QStringLiteral("nonce"), nonce},
        {QStringLiteral("prompt"), QStringLiteral("select_account")},
    };
    QUrl authUrl = m_settings.authEndpoint;
    QString query = QString::fromLatin1(net::HttpClient::formEncode(fields));
    // An authorisation endpoint that already has a query keeps it; the new fields are appended
    // after '&'.
    if (authUrl.hasQuery())
        query = authUrl.query(QUrl::FullyEncoded) + QLatin1Char('&') + query;
    authUrl.setQuery(query, QUrl::StrictMode);

    std::optional<QUrlQuery> answer;
    {
        // The flag is reset here so that a cancel from an earlier run does not mark this run as
        // cancelled.
        m_cancelled = false;
        m_receiver = &receiver;
        ReceiverSlot clear{m_receiver};
        if (!m_openBrowser(authUrl))
            throw SignInError(QStringLiteral("the system browser could not be opened"));
        answer = co_await receiver.waitForRedirect(m_settings.browserTimeout);
    }
    // An empty answer means the wait ended without a redirect: either cancel() ran or the browser
    // timeout passed.
    if (!answer) {
        throw SignInError(m_cancelled ? QStringLiteral("the sign-in was cancelled")
                                      : QStringLiteral("no answer came back from the browser in time"));
    }
    if (answer->hasQueryItem(QStringLiteral("error"))) {
        throw SignInError(
            QStringLiteral("Google did not allow the sign-in (%1)")
                .arg(outsideText(answer->queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded))));
    }
    const QString code = answer->queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty())
        throw SignInError(QStringLiteral("the browser's answer carries no authorisation code"));

    // The signing keys are fetched on every run, after the code exchange; nothing is cached here.
    const QByteArray idToken = co_await _exchangeCode(code, redirectUri, verifier);
    const QByteArray keys = co_await _fetchKeys();

    id_token_verifier::Expectations expect;
    expect.audience = m_settings.clientId;
    expect.issuers = m_settings.issuers;
    expect.nonce = nonce;
    expect.now = QDateTime::currentSecsSinceEpoch();
    const id_token_verifier::Claims claims = id_token_verifier::verify(idToken, keys, expect);

    GoogleIdentity identity;
    identity.subject = claims.subject;
    // The e-mail is trimmed and lower-cased so that differences in case or spacing give the same
    // identity.
    identity.email = claims.email.trimmed().toLower();
    identity.name = claims.name;
    identity.picture = claims.picture;
    if (identity.email.isEmpty())
        throw SignInError(QStringLiteral("the Google account did not share an e-mail address"));
    // An unverified address must not take over the local account that carries it.
    if (!claims.emailVerified)
        throw SignInError(QStringLiteral("the Google account's e-mail address is not verified"));
    co_return identity;
}

QCoro::Task<QByteArray> GoogleSignIn::_exchangeCode(const QString &code, const QUrl &redirectUri,
                                                    const QString &verifier)
{
    QList<QPair<QString, QString>> fields{
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), code},
        {QStringLiteral("redirect_uri"), redirectUri.toString()},
        {QStringLiteral("client_id"), m_settings.clientId},
        {QStringLiteral("code_verifier"), verifier},
    };
    // The client secret is sent only when one is configured; otherwise the PKCE verifier alone
    // proves the request.
    if (!m_settings.clientSecret.isEmpty())
        fields.append({QStringLiteral("client_secret"), m_settings.clientSecret});
    net::HttpRequest request = net::HttpRequest::postForm(m_settings.tokenEndpoint, fields);
    request.setHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    request.headersTimeout = m_settings.httpTimeout;
    request.bodyTimeout = m_settings.httpTimeout;
    request.maxBodyBytes = 1024 * 1024;
    const net::HttpResult result = co_await net::HttpClient::send(request);

    // Transport failures are reported before the body is examined.
    if (result.error != net::HttpError::None)
        throw SignInError(QStringLiteral("the token endpoint did not answer (%1)").arg(result.describe()));
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(result.body, &parseError);
    const QJsonObject body = doc.object();
    // A refusal is reported before the JSON check. It uses the answer's error field when one is
    // present and falls back to the HTTP description.
    if (!result.isSuccess()) {
        QString detail = outsideText(body.value(QLatin1String("error")).toString());
        if (detail.isEmpty())
            detail = result.describe();
        throw SignInError(QStringLiteral("the token endpoint refused the code (%1)").arg(detail));
    }
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        throw SignInError(QStringLiteral("the token endpoint's answer is not valid JSON"));
    const QString idToken = body.value(QLatin1String("id_token")).toString();
    if (idToken.isEmpty())
        throw SignInError(QStringLiteral("the token endpoint's answer carries no ID token"));
    co_return idToken.toLatin1();
}

QCoro::Task<QByteArray> GoogleSignIn::_fetchKeys()
{
    net::HttpRequest request = net::HttpRequest::get(m_settings.certsEndpoint);
    request.headersTimeout = m_settings.httpTimeout;
    request.bodyTimeout = m_settings.httpTimeout;
    request.maxBodyBytes = 1024 * 1024;
    const net::HttpResult result = co_await net::HttpClient::send(request);
    // Only the raw key document is returned; the verifier parses it.
    if (!result.isSuccess())
        throw SignInError(
            QStringLiteral("Google's signing keys could not be fetched (%1)").arg(result.describe()));
    co_return result.body;
}
