/*
 * Plays Google's OAuth sign-in on a local FakeHttpServer. /auth records the query, issues a
 * numbered code tied to the PKCE challenge and nonce, and redirects to redirect_uri. /token checks
 * that code against the verifier and returns an RS256 ID token. /certs publishes the first of two
 * process-wide RSA keys as a JWK set. A test takes settings(), signs in with browser(), then calls
 * waitForBrowserPage().
 */
#include "support/fake_google_provider.h"

#include "services/auth/id_token_verifier.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTest>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <stdexcept>

namespace {

using id_token_verifier::base64Url;

// Generated once per run: RSA key generation takes a moment.
EVP_PKEY *testKey(int which)
{
    // Both keys are generated once per process, on the first call. Key 0 is the published one; key
    // 1 never appears in the key set. A failed generation leaves a null slot, and that throws
    // here.
    static EVP_PKEY *keys[2] = {EVP_RSA_gen(2048), EVP_RSA_gen(2048)};
    if (!keys[which])
        throw std::runtime_error("no RSA key");
    return keys[which];
}

QByteArray bnParam(EVP_PKEY *key, const char *name)
{
    BIGNUM *bn = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &bn) != 1)
        throw std::runtime_error("no RSA parameter");
    // The buffer is sized by BN_num_bytes, so BN_bn2bin fills it exactly with the big-endian
    // value.
    QByteArray bytes(BN_num_bytes(bn), Qt::Uninitialized);
    BN_bn2bin(bn, reinterpret_cast<unsigned char *>(bytes.data()));
    BN_free(bn);
    return bytes;
}

QByteArray sign(EVP_PKEY *key, const QByteArray &data)
{
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    size_t length = 0;
    QByteArray signature;
    // The first EVP_DigestSign call has a null buffer and only reports the maximum signature
    // length; the second call signs, and the final resize trims to the real length. If setup
    // fails, the signature stays empty.
    if (EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1 &&
        EVP_DigestSign(ctx, nullptr, &length, reinterpret_cast<const unsigned char *>(data.constData()),
                       size_t(data.size())) == 1) {
        signature.resize(qsizetype(length));
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
        signature.resize(qsizetype(length));
    }
    EVP_MD_CTX_free(ctx);
    return signature;
}

} // namespace

FakeGoogleProvider::FakeGoogleProvider()
{
    // exp is set one hour after construction, so the default claims stay current for an hour.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    claims = QJsonObject{
        {QStringLiteral("iss"), QString::fromLatin1(kIssuer)},
        {QStringLiteral("aud"), QString::fromLatin1(kClientId)},
        {QStringLiteral("azp"), QString::fromLatin1(kClientId)},
        {QStringLiteral("sub"), QStringLiteral("104202611918725501234")},
        {QStringLiteral("email"), QStringLiteral("Priya.Sharma@Example.com")},
        {QStringLiteral("email_verified"), true},
        {QStringLiteral("name"), QStringLiteral("Priya Sharma")},
        {QStringLiteral("iat"), double(now)},
        {QStringLiteral("exp"), double(now + 3600)},
    };
    // The keys are made before any endpoint is asked, so no answer waits for them.
    testKey(0);
    testKey(1);
    if (!m_server.listen())
        throw std::runtime_error("no port for the fake provider");

    m_server.on(QStringLiteral("/auth"), [this](const FakeHttpServer::Request &request) {
        m_authQuery = request.query;
        // The code is named from the number of pending codes plus one, so the first one is
        // 4/code-1. It is stored with the request's code_challenge and nonce for the token
        // endpoint to check.
        const QString code = QStringLiteral("4/code-%1").arg(m_codes.size() + 1);
        m_codes.insert(code, {request.query.queryItemValue(QStringLiteral("code_challenge")),
                              request.query.queryItemValue(QStringLiteral("nonce"))});
        QUrlQuery back;
        back.addQueryItem(QStringLiteral("state"), request.query.queryItemValue(QStringLiteral("state")));
        back.addQueryItem(QStringLiteral("code"), code);
        back.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid email profile"));
        // spoilRedirect runs after state, code and scope are in place, so a test can change or
        // remove any of them.
        if (spoilRedirect)
            spoilRedirect(back);
        // redirect_uri is read fully decoded, and setQuery then replaces whatever query it had
        // with the answer.
        QUrl target(request.query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        target.setQuery(back);
        return FakeHttpServer::Response::redirect(target);
    });

    m_server.on(QStringLiteral("/token"), [this](const FakeHttpServer::Request &request) {
        // A preset tokenResponse is returned before the form is read, so no code is used up.
        if (tokenResponse)
            return *tokenResponse;
        const QUrlQuery form = request.form();
        const QString code = form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        const QString verifier = form.queryItemValue(QStringLiteral("code_verifier"), QUrl::FullyDecoded);
        const auto issued = m_codes.value(code);
        // This is the PKCE S256 check: the base64url of the verifier's SHA-256 must equal the
        // challenge stored with the code. An unknown code, a wrong verifier, another grant type or
        // another client id each get a 400 invalid_grant.
        const QString challenge = QString::fromLatin1(
            base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)));
        if (!m_codes.contains(code) || challenge != issued.first ||
            form.queryItemValue(QStringLiteral("grant_type")) != QLatin1String("authorization_code") ||
            form.queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded) != QLatin1String(kClientId))
            return FakeHttpServer::Response::json(R"({"error":"invalid_grant"})", 400);
        // Removing the code makes a second exchange of the same code fail as unknown.
        m_codes.remove(code);
        QJsonObject tokenClaims = claims;
        // A nonce the test put in claims wins; otherwise the nonce from the authorisation request
        // is echoed back.
        if (!tokenClaims.contains(QLatin1String("nonce")))
            tokenClaims.insert(QStringLiteral("nonce"), issued.second);
        const QJsonObject body{
            {QStringLiteral("access_token"), QStringLiteral("ya29.test")},
            {QStringLiteral("token_type"), QStringLiteral("Bearer")},
            {QStringLiteral("expires_in"), 3599},
            {QStringLiteral("id_token"), QString::fromLatin1(signToken(tokenClaims, signWithUnknownKey))}};
        return FakeHttpServer::Response::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
    });

    m_server.on(QStringLiteral("/certs"),
                [this](const FakeHttpServer::Request &) { return FakeHttpServer::Response::json(keySet()); });
}

FakeGoogleProvider::~FakeGoogleProvider() = default;

GoogleSignInSettings FakeGoogleProvider::settings() const
{
    GoogleSignInSettings s;
    s.clientId = QString::fromLatin1(kClientId);
    s.clientSecret = QStringLiteral("test-secret");
    s.authEndpoint = m_server.url(QStringLiteral("/auth"));
    s.tokenEndpoint = m_server.url(QStringLiteral("/token"));
    s.certsEndpoint = m_server.url(QStringLiteral("/certs"));
    s.issuers = {QString::fromLatin1(kIssuer)};
    s.browserTimeout = std::chrono::seconds(5);
    s.httpTimeout = std::chrono::milliseconds(2500);
    return s;
}

BrowserOpener FakeGoogleProvider::browser()
{
    // The opener sends a GET and returns true at once, and the page arrives later on the event
    // loop. NoLessSafeRedirectPolicy follows the /auth redirect unless it would go from https to
    // http.
    return [this](const QUrl &url) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        // Clearing m_page first means waitForBrowserPage waits for this navigation, not for an
        // earlier page.
        m_page.reset();
        QNetworkReply *reply = m_browser.get(request);
        // The reply is the context object, so the slot cannot outlive it. The status is 0 when no
        // HTTP status came back.
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            m_page = Page{status, reply->readAll()};
            reply->deleteLater();
        });
        return true;
    };
}

bool FakeGoogleProvider::waitForBrowserPage(int timeoutMs)
{
    return QTest::qWaitFor([this] { return m_page.has_value(); }, timeoutMs);
}

BrowserOpener FakeGoogleProvider::idleBrowser()
{
    return [](const QUrl &) { return true; };
}

QByteArray FakeGoogleProvider::signToken(const QJsonObject &tokenClaims, bool unknownKey) const
{
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("RS256")},
                             {QStringLiteral("kid"), QStringLiteral("test-key")},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QByteArray signedPart = base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.' +
                                  base64Url(QJsonDocument(tokenClaims).toJson(QJsonDocument::Compact));
    // The header names kid test-key even for the unknown key, so only the signature tells the two
    // keys apart.
    return signedPart + '.' + base64Url(sign(testKey(unknownKey ? 1 : 0), signedPart));
}

QByteArray FakeGoogleProvider::keySet() const
{
    EVP_PKEY *key = testKey(0);
    const QJsonObject jwk{
        {QStringLiteral("kty"), QStringLiteral("RSA")},
        {QStringLiteral("alg"), QStringLiteral("RS256")},
        {QStringLiteral("use"), QStringLiteral("sig")},
        {QStringLiteral("kid"), QStringLiteral("test-key")},
        {QStringLiteral("n"), QString::fromLatin1(base64Url(bnParam(key, OSSL_PKEY_PARAM_RSA_N)))},
        {QStringLiteral("e"), QString::fromLatin1(base64Url(bnParam(key, OSSL_PKEY_PARAM_RSA_E)))}};
    // Only key 0 is listed, with n and e as base64url big-endian bytes under kid test-key.
    return QJsonDocument(QJsonObject{{QStringLiteral("keys"), QJsonArray{jwk}}})
        .toJson(QJsonDocument::Compact);
}
