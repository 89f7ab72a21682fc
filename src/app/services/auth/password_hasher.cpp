/*
 * Makes and checks stored password forms. hash derives a PBKDF2-HMAC-SHA256 key from a fresh
 * random salt and joins the scheme, count, salt and key with '$'. verify parses such a form back
 * and derives again with the stored count, salt and key length, then compares in constant time.
 * verify also accepts a matching clear-text stored value, returning YesInClear.
 */
#include "services/auth/password_hasher.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <optional>
#include <stdexcept>

namespace password_hasher {

namespace {

const QString kScheme = QStringLiteral("pbkdf2_sha256");
// Stored counts above this are refused rather than run for minutes.
constexpr long kMaxIterations = 10'000'000;

QByteArray derive(const QByteArray &password, const QByteArray &salt, int iterations, int keyBytes)
{
    // Any OpenSSL failure throws, rather than returning a key made of uninitialised bytes.
    QByteArray key(keyBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), keyBytes,
                          reinterpret_cast<unsigned char *>(key.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return key;
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

std::optional<QByteArray> strictBase64(const QString &text)
{
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Empty text is refused too, so a form with an empty salt or key field does not parse.
    if (!decoded || text.isEmpty())
        return std::nullopt;
    return *decoded;
}

} // namespace

QString hash(const QString &password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
        throw std::runtime_error("the secure random source failed");
    const QByteArray key = derive(password.toUtf8(), salt, kIterations, kKeyBytes);
    // With the defaults the form reads pbkdf2_sha256$100000$, then 24 base64 characters of salt,
    // then '$' and 44 characters of key.
    return kScheme + QLatin1Char('$') + QString::number(kIterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

bool isHashedForm(const QString &stored)
{
    return stored.startsWith(kScheme + QLatin1Char('$'));
}

Match verify(const QString &password, const QString &stored)
{
    if (stored.isEmpty())
        return Match::No;
    if (!isHashedForm(stored))
        return sameBytes(password.toUtf8(), stored.toUtf8()) ? Match::YesInClear : Match::No;

    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return Match::No;
    bool ok = false;
    // toLong rejects text with other characters, and counts outside 1 to kMaxIterations are
    // refused before any derivation.
    const long iterations = parts[1].toLong(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return Match::No;
    const auto salt = strictBase64(parts[2]);
    const auto key = strictBase64(parts[3]);
    if (!salt || !key || key->size() > 1024)
        return Match::No;
    // The derived length follows the stored key, up to 1024 bytes, so forms made with another key
    // size still verify.
    const QByteArray derived =
        derive(password.toUtf8(), *salt, static_cast<int>(iterations), static_cast<int>(key->size()));
    return sameBytes(derived, *key) ? Match::Yes : Match::No;
}

} // namespace password_hasher
