/*
 * Tests the ID-token verifier on its own, then the password hasher. The fixture's Expectations
 * match the provider's client id and issuer and a fixed nonce "n-1". claims() copies the
 * provider's default claims with that nonce set. As a result, a token signed from claims() and
 * checked against the provider's key set passes unless a case changes one thing. verdict folds the
 * outcome of verify into one string, either the thrown SignInError's message or "accepted", so the
 * case tables can compare reasons directly.
 */
#include "services/auth/id_token_verifier.h"
#include "services/auth/password_hasher.h"
#include "services/auth/sign_in_error.h"
#include "support/fake_google_provider.h"
#include "support/qt_printers.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using id_token_verifier::base64Url;

class IdTokenVerifierTest : public ::testing::Test
{
protected:
    // now is read on each call, so the token's time claims are judged against the clock at
    // verification time.
    id_token_verifier::Expectations expect() const
    {
        id_token_verifier::Expectations e;
        e.audience = QString::fromLatin1(FakeGoogleProvider::kClientId);
        e.issuers = {QString::fromLatin1(FakeGoogleProvider::kIssuer)};
        e.nonce = QStringLiteral("n-1");
        e.now = QDateTime::currentSecsSinceEpoch();
        return e;
    }
    // Starts from the provider's claims so that only the nonce differs from what the provider
    // would sign by default.
    QJsonObject claims() const
    {
        QJsonObject c = provider.claims;
        c[QStringLiteral("nonce")] = QStringLiteral("n-1");
        return c;
    }
    // The reason a token is refused, or "accepted".
    QString verdict(const QByteArray &token, const QByteArray &keys) const
    {
        // verify reports a refusal by throwing SignInError. If it returns normally, the token was
        // accepted.
        try {
            id_token_verifier::verify(token, keys, expect());
            return QStringLiteral("accepted");
        } catch (const SignInError &e) {
            return e.message();
        }
    }
    // Builds a three-part token from any header and body with an arbitrary signature, so that
    // header checks can be reached without a real key.
    QByteArray withHeader(const QJsonObject &header, const QJsonObject &body,
                          const QByteArray &signature) const
    {
        return base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.' +
               base64Url(QJsonDocument(body).toJson(QJsonDocument::Compact)) + '.' + base64Url(signature);
    }

    // Serves only as the source of the signing key, the published key set and the default claims.
    // No network is involved.
    FakeGoogleProvider provider;
};

} // namespace

TEST_F(IdTokenVerifierTest, OnlyAnRs256TokenSignedByAPublishedKeyPasses)
{
    const QByteArray keys = provider.keySet();
    const QByteArray good = provider.signToken(claims());
    EXPECT_EQ(verdict(good, keys), QStringLiteral("accepted"));

    // The middle part is decoded, edited and encoded again, while the original header and
    // signature are kept, so only the signature check can catch the change.
    QList<QByteArray> parts = good.split('.');
    QByteArray tampered =
        QJsonDocument::fromJson(*id_token_verifier::fromBase64Url(parts[1])).toJson(QJsonDocument::Compact);
    tampered.replace("Priya", "Mallory");
    // Guards the case itself: if the replace had no effect, the token would not be forged at all.
    ASSERT_TRUE(tampered.contains("Mallory"));
    const QByteArray forged = parts[0] + '.' + base64Url(tampered) + '.' + parts[2];

    struct Case
    {
        const char *name;
        QByteArray token;
        QByteArray keys;
        QString reason;
    };
    const Case cases[] = {
        {"changed claims", forged, keys, QStringLiteral("the ID token's signature is not valid")},
        {"alg none", withHeader({{QStringLiteral("alg"), QStringLiteral("none")}}, claims(), "x"), keys,
         QStringLiteral("the ID token is signed with \"none\", not RS256")},
        {"alg HS256",
         withHeader({{QStringLiteral("alg"), QStringLiteral("HS256")},
                     {QStringLiteral("kid"), QStringLiteral("test-key")}},
                    claims(), "x"),
         keys, QStringLiteral("the ID token is signed with \"HS256\", not RS256")},
        {"unknown kid",
         withHeader({{QStringLiteral("alg"), QStringLiteral("RS256")},
                     {QStringLiteral("kid"), QStringLiteral("other")}},
                    claims(), "x"),
         keys, QStringLiteral("no published signing key matches the ID token")},
        {"key set not JSON", good, "<html>", QStringLiteral("the published signing keys are not valid JSON")},
        {"two parts", parts[0] + '.' + parts[1], keys, QStringLiteral("the ID token is malformed")},
        {"bad base64", "a*b.c.d", keys, QStringLiteral("the ID token is malformed")},
        {"empty", QByteArray(), keys, QStringLiteral("the ID token is malformed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verdict(c.token, c.keys), c.reason);
    }
}

// When aud is a list containing the client id, a missing azp is accepted, while an azp naming
// another client is refused.
TEST_F(IdTokenVerifierTest, SeveralAudiencesNeedTheClientAsAuthorisedParty)
{
    const QByteArray keys = provider.keySet();
    QJsonObject c = claims();
    c[QStringLiteral("aud")] =
        QJsonArray{QString::fromLatin1(FakeGoogleProvider::kClientId), QStringLiteral("other")};
    EXPECT_EQ(verdict(provider.signToken(c), keys), QStringLiteral("accepted"));
    c[QStringLiteral("azp")] = QStringLiteral("other");
    EXPECT_EQ(verdict(provider.signToken(c), keys),
              QStringLiteral("the ID token was issued to another application"));
    // With exp removed, the token counts as malformed even though its audience and azp are right,
    // so exp is a required claim.
    c.remove(QStringLiteral("exp"));
    c[QStringLiteral("azp")] = QString::fromLatin1(FakeGoogleProvider::kClientId);
    EXPECT_EQ(verdict(provider.signToken(c), keys), QStringLiteral("the ID token is malformed"));
}

// Stored hashes have four $-separated parts: the scheme, the iteration count, the base64 salt and
// the base64 derived key.
TEST(PasswordHasherTest, OnlyAWellFormedHashOrTheSameClearTextMatches)
{
    const QString stored = password_hasher::hash(QStringLiteral("open sesame"));
    using password_hasher::Match;
    EXPECT_EQ(password_hasher::verify(QStringLiteral("open sesame"), stored), Match::Yes);
    EXPECT_EQ(password_hasher::verify(QStringLiteral("open sesamE"), stored), Match::No);
    // A stored value that equals the given password in plain text gives YesInClear, so callers can
    // tell it apart from a hashed match.
    EXPECT_EQ(password_hasher::verify(QStringLiteral("open sesame"), QStringLiteral("open sesame")),
              Match::YesInClear);
    // An empty password against an empty stored value does not match, so an account with no
    // password cannot be signed into with an empty one.
    EXPECT_EQ(password_hasher::verify(QString(), QString()), Match::No);
    const QStringList parts = stored.split(QLatin1Char('$'));
    // In order: only three parts, a zero count, a non-numeric count, an overlarge count, an
    // undecodable salt, and an empty key.
    const QStringList malformed = {
        QStringLiteral("pbkdf2_sha256$100000$") + parts[2],
        parts[0] + QStringLiteral("$0$") + parts[2] + QLatin1Char('$') + parts[3],
        parts[0] + QStringLiteral("$abc$") + parts[2] + QLatin1Char('$') + parts[3],
        parts[0] + QStringLiteral("$99999999999$") + parts[2] + QLatin1Char('$') + parts[3],
        parts[0] + QStringLiteral("$100000$***$") + parts[3],
        parts[0] + QStringLiteral("$100000$") + parts[2] + QStringLiteral("$"),
    };
    for (const QString &form : malformed)
        EXPECT_EQ(password_hasher::verify(QStringLiteral("open sesame"), form), Match::No)
            << form.toStdString();
    // The count stored with a hash is the one used to check it.
    const QString fewer = parts[0] + QStringLiteral("$1000$") + parts[2] + QLatin1Char('$') + parts[3];
    // Changing 100000 to 1000 derives a different key from the same salt, so the check fails.
    EXPECT_EQ(password_hasher::verify(QStringLiteral("open sesame"), fewer), Match::No);
}
