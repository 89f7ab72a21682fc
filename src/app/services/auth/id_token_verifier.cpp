/*
 * Checks an RS256-signed ID token and returns its claims, throwing SignInError at the first check
 * that fails. verify splits and decodes the token, gets usable RSA keys from the key set through
 * candidateKeys (which builds each one with rsaPublicKey), and accepts the signature if any key
 * passes verifyRs256. Only after that does it check the issuer, audience, times and nonce. The
 * deleter structs give every OpenSSL handle an owner, so each early return frees it.
 */
#include "services/auth/id_token_verifier.h"

#include "services/auth/sign_in_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>
#include <vector>

namespace id_token_verifier {

namespace {

// Longer tokens are refused before any splitting or decoding, which bounds the work done on input
// from outside.
constexpr qsizetype kMaxTokenBytes = 64 * 1024;
// rsaPublicKey drops a published key with a shorter modulus, for example 1024 bits, as if the key
// were absent.
constexpr int kMinRsaBits = 2048;

struct PkeyFree
{
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
};
struct PkeyCtxFree
{
    void operator()(EVP_PKEY_CTX *p) const { EVP_PKEY_CTX_free(p); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX *p) const { EVP_MD_CTX_free(p); }
};
struct BnFree
{
    void operator()(BIGNUM *p) const { BN_free(p); }
};
struct ParamBldFree
{
    void operator()(OSSL_PARAM_BLD *p) const { OSSL_PARAM_BLD_free(p); }
};
struct ParamFree
{
    void operator()(OSSL_PARAM *p) const { OSSL_PARAM_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

[[noreturn]] void fail(const QString &why)
{
    throw SignInError(why);
}

// Throws with the given sentence when the bytes are not JSON, or when the top level is an array or
// a scalar rather than an object.
QJsonObject jsonObject(const QByteArray &bytes, const QString &what)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        fail(what);
    return doc.object();
}

// An RSA public key from the modulus and exponent of a published key; none when they are unusable.
Pkey rsaPublicKey(const QByteArray &modulus, const QByteArray &exponent)
{
    // BN_bin2bn reads the decoded bytes as a big-endian unsigned number. A null result here, or a
    // failed builder below, yields no key instead of throwing, so one bad entry only skips that
    // key.
    std::unique_ptr<BIGNUM, BnFree> n(BN_bin2bn(reinterpret_cast<const unsigned char *>(modulus.constData()),
                                                static_cast<int>(modulus.size()), nullptr));
    std::unique_ptr<BIGNUM, BnFree> e(BN_bin2bn(reinterpret_cast<const unsigned char *>(exponent.constData()),
                                                static_cast<int>(exponent.size()), nullptr));
    std::unique_ptr<OSSL_PARAM_BLD, ParamBldFree> builder(OSSL_PARAM_BLD_new());
    if (!n || !e || !builder || !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) ||
        !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, e.get()))
        return nullptr;
    std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(builder.get()));
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY *raw = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
        return nullptr;
    // From here the unique_ptr owns the new key, so the size check's early return still frees it.
    Pkey key(raw);
    if (EVP_PKEY_get_bits(key.get()) < kMinRsaBits)
        return nullptr;
    return key;
}

bool verifyRs256(EVP_PKEY *key, const QByteArray &signedPart, const QByteArray &signature)
{
    // Verifies a signature over the SHA-256 digest of signedPart. Any setup failure counts as an
    // invalid signature rather than an error.
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char *>(signedPart.constData()),
                            static_cast<size_t>(signedPart.size())) == 1;
}

std::vector<Pkey> candidateKeys(const QByteArray &jwks, const QString &kid)
{
    const QJsonObject set = jsonObject(jwks, QStringLiteral("the published signing keys are not valid JSON"));
    std::vector<Pkey> keys;
    // A missing "keys" member gives an empty array and so no candidates. Entries that are not
    // objects become empty objects and fail the kty test.
    for (const QJsonValue &entry : set.value(QLatin1String("keys")).toArray()) {
        const QJsonObject jwk = entry.toObject();
        if (jwk.value(QLatin1String("kty")).toString() != QLatin1String("RSA"))
            continue;
        // use and alg are optional in a key, so only a present value that differs rules the key
        // out.
        if (jwk.contains(QLatin1String("use")) &&
            jwk.value(QLatin1String("use")).toString() != QLatin1String("sig"))
            continue;
        if (jwk.contains(QLatin1String("alg")) &&
            jwk.value(QLatin1String("alg")).toString() != QLatin1String("RS256"))
            continue;
        // When the token header has a kid, only keys with that exact kid are kept. With no kid,
        // every remaining RSA key is tried.
        if (!kid.isEmpty() && jwk.value(QLatin1String("kid")).toString() != kid)
            continue;
        // A missing, non-string or invalid n or e gives nothing or empty bytes, and the key is
        // skipped.
        const auto n = fromBase64Url(jwk.value(QLatin1String("n")).toString().toLatin1());
        const auto e = fromBase64Url(jwk.value(QLatin1String("e")).toString().toLatin1());
        if (!n || !e || n->isEmpty() || e->isEmpty())
            continue;
        if (Pkey key = rsaPublicKey(*n, *e))
            keys.push_back(std::move(key));
    }
    return keys;
}

// Only JSON numbers count, so a claim sent as a string is treated as absent. The cast drops any
// fraction.
std::optional<std::int64_t> numericClaim(const QJsonObject &claims, const QString &name)
{
    const QJsonValue value = claims.value(name);
    if (!value.isDouble())
        return std::nullopt;
    return static_cast<std::int64_t>(value.toDouble());
}

// A string aud must equal the client id exactly. For an array, the id must be listed. A
// one-element list is enough, but with two or more entries azp must also name the id, so a
// two-entry list without azp fails.
bool audienceMatches(const QJsonObject &claims, const QString &audience)
{
    const QJsonValue aud = claims.value(QLatin1String("aud"));
    if (aud.isString())
        return aud.toString() == audience;
    if (!aud.isArray())
        return false;
    const QJsonArray list = aud.toArray();
    if (!list.contains(audience))
        return false;
    // With several audiences the token must have been issued to us.
    return list.size() == 1 || claims.value(QLatin1String("azp")).toString() == audience;
}

} // namespace

// Padding is left off, so 32 bytes give 43 characters rather than 44.
QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<QByteArray> fromBase64Url(const QByteArray &text)
{
    // Pads to a multiple of four because JWT segments arrive unpadded: a 22-character segment gets
    // two '=' to reach 24. Any character outside the base64url alphabet makes decoding abort and
    // return nothing.
    QByteArray padded = text;
    while (padded.size() % 4 != 0)
        padded += '=';
    auto decoded = QByteArray::fromBase64Encoding(padded, QByteArray::Base64UrlEncoding |
                                                              QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

Claims verify(const QByteArray &token, const QByteArray &jwks, const Expectations &expect)
{
    const QString malformed = QStringLiteral("the ID token is malformed");
    if (token.size() > kMaxTokenBytes)
        fail(malformed);
    const QList<QByteArray> parts = token.split('.');
    // Compact form needs exactly three non-empty dot-separated parts. An unsigned token ending in
    // "." has an empty third part and is refused here.
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty() || parts[2].isEmpty())
        fail(malformed);
    const auto headerBytes = fromBase64Url(parts[0]);
    const auto payloadBytes = fromBase64Url(parts[1]);
    const auto signature = fromBase64Url(parts[2]);
    if (!headerBytes || !payloadBytes || !signature)
        fail(malformed);
    const QJsonObject header = jsonObject(*headerBytes, malformed);
    const QJsonObject claims = jsonObject(*payloadBytes, malformed);

    // Only RS256: "none" and the HMAC algorithms would let anyone forge a token.
    const QString alg = header.value(QLatin1String("alg")).toString();
    if (alg != QLatin1String("RS256"))
        fail(QStringLiteral("the ID token is signed with \"%1\", not RS256").arg(alg.left(20)));

    // An empty key list, meaning no usable or matching key, gets its own message, separate from a
    // key that fails to verify.
    const std::vector<Pkey> keys = candidateKeys(jwks, header.value(QLatin1String("kid")).toString());
    if (keys.empty())
        fail(QStringLiteral("no published signing key matches the ID token"));
    // The signature covers the two encoded segments exactly as received, joined by a dot, not
    // their decoded JSON.
    const QByteArray signedPart = parts[0] + '.' + parts[1];
    bool verified = false;
    // Once one key verifies, the || stops any further calls. Several keys are tried only when the
    // token gave no kid or several keys share it.
    for (const Pkey &key : keys)
        verified = verified || verifyRs256(key.get(), signedPart, *signature);
    if (!verified)
        fail(QStringLiteral("the ID token's signature is not valid"));

    // The claims were parsed earlier but are relied on only from here, after the signature has
    // held. The issuer must equal one of the expected strings exactly.
    if (!expect.issuers.contains(claims.value(QLatin1String("iss")).toString()))
        fail(QStringLiteral("the ID token was not issued by the expected provider"));
    if (!audienceMatches(claims, expect.audience))
        fail(QStringLiteral("the ID token was issued to another application"));
    const auto exp = numericClaim(claims, QStringLiteral("exp"));
    if (!exp)
        fail(malformed);
    // The leeway allows for clock skew: with exp 1000 and leeway 60, now 1060 still passes and
    // 1061 fails. A missing exp is treated as malformed rather than as never expiring.
    if (expect.now > *exp + expect.leewaySeconds)
        fail(QStringLiteral("the ID token has expired"));
    const auto iat = numericClaim(claims, QStringLiteral("iat"));
    const auto nbf = numericClaim(claims, QStringLiteral("nbf"));
    // iat and nbf are optional, but when present neither may lie more than the leeway in the
    // future.
    if ((iat && *iat > expect.now + expect.leewaySeconds) ||
        (nbf && *nbf > expect.now + expect.leewaySeconds))
        fail(QStringLiteral("the ID token is not valid yet (check the computer's clock)"));
    // An empty expected nonce skips the check, so a token with any nonce, or none, passes.
    if (!expect.nonce.isEmpty() && claims.value(QLatin1String("nonce")).toString() != expect.nonce)
        fail(QStringLiteral("the ID token does not belong to this sign-in (nonce mismatch)"));

    Claims result;
    // sub is the only identity claim that must be present. email, name and picture may come back
    // empty.
    result.subject = claims.value(QLatin1String("sub")).toString();
    if (result.subject.isEmpty())
        fail(malformed);
    result.email = claims.value(QLatin1String("email")).toString();
    const QJsonValue verifiedFlag = claims.value(QLatin1String("email_verified"));
    // email_verified counts as true when it is the JSON true or the string "true". Anything else,
    // including absence, is false.
    result.emailVerified = verifiedFlag.toBool() || verifiedFlag.toString() == QLatin1String("true");
    result.name = claims.value(QLatin1String("name")).toString();
    result.picture = claims.value(QLatin1String("picture")).toString();
    return result;
}

} // namespace id_token_verifier
