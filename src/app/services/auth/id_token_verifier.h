#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Verifies an OpenID Connect ID token (a JWT signed with RS256) against the provider's published keys.
namespace id_token_verifier {

struct Expectations
{
    QString audience;     // the client id
    QStringList issuers;  // any one of them
    QString nonce;        // empty: not checked
    std::int64_t now = 0; // seconds since the epoch
    int leewaySeconds = 60;
};

struct Claims
{
    QString subject;
    QString email;
    bool emailVerified = false;
    QString name;
    QString picture;
};

// jwks: the provider's key set document ({"keys": [{"kty": "RSA", "n": ..., "e": ..., "kid": ...}]}).
// Throws SignInError naming the first check that failed.
Claims verify(const QByteArray &token, const QByteArray &jwks, const Expectations &expect);

// Base64url without padding, as JWTs and PKCE use it.
QByteArray base64Url(const QByteArray &bytes);
// Accepts input with or without padding; nothing on a bad character.
std::optional<QByteArray> fromBase64Url(const QByteArray &text);

} // namespace id_token_verifier
