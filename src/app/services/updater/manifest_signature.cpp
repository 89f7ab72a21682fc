/*
 * Signs and checks update manifests with Ed25519 through OpenSSL. verify checks a Base64 signature
 * against a raw 32-byte public key. For the release tool, this code also makes key pairs, derives
 * a public key from a PEM private key and signs. checkManifest joins the steps: it parses the
 * configured key, takes the manifest's "signature" text and verifies it over
 * UpdateManifest::canonicalBytes of the object. OpenSSL objects are held in std::unique_ptr with
 * matching deleters, so every early return or throw frees them.
 */
#include "services/updater/manifest_signature.h"

#include "services/updater/semantic_version.h"
#include "services/updater/update_manifest.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <stdexcept>

namespace manifest_signature {

namespace {

// These deleters let std::unique_ptr release each OpenSSL object with its own free function.
struct PkeyFree
{
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX *p) const { EVP_MD_CTX_free(p); }
};
struct BioFree
{
    void operator()(BIO *p) const { BIO_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// The raw sizes fixed by Ed25519: a 32-byte public key and a 64-byte signature.
constexpr int kPublicKeyBytes = 32;
constexpr int kSignatureBytes = 64;

// AbortOnBase64DecodingErrors rejects bad characters instead of skipping them. A non-Latin-1
// character turns into '?' and fails too. Empty text decodes to an empty array, which the size
// checks reject.
std::optional<QByteArray> strictBase64(const QString &text)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// Reads any PEM private key, then rejects keys of other types such as RSA.
Pkey readPrivateKey(const QByteArray &pem)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    Pkey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        throw std::runtime_error("not an Ed25519 private key in PEM form");
    return key;
}

QString rawPublicBase64(EVP_PKEY *key)
{
    unsigned char raw[kPublicKeyBytes];
    size_t length = sizeof raw;
    // A length other than 32 also fails.
    if (EVP_PKEY_get_raw_public_key(key, raw, &length) != 1 || length != sizeof raw)
        throw std::runtime_error("could not read the public key");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(raw), int(length)).toBase64());
}

} // namespace

std::optional<QByteArray> parsePublicKey(const QString &base64)
{
    const auto raw = strictBase64(base64);
    if (!raw || raw->size() != kPublicKeyBytes)
        return std::nullopt;
    return raw;
}

bool verify(const QByteArray &rawPublicKey, const QByteArray &message, const QString &signatureBase64)
{
    const auto signature = strictBase64(signatureBase64);
    // Every bad input returns false rather than throwing.
    if (!signature || signature->size() != kSignatureBytes || rawPublicKey.size() != kPublicKeyBytes)
        return false;
    Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                         reinterpret_cast<const unsigned char *>(rawPublicKey.constData()),
                                         size_t(rawPublicKey.size())));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // Ed25519 takes no separate digest, hence the null digest and the one-shot EVP_DigestVerify.
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature->constData()),
                            size_t(signature->size()),
                            reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size())) == 1;
}

void checkManifest(const nlohmann::json &object, const std::optional<QString> &configuredKey)
{
    // The configured key is checked first, so an invalid key fails even for a correctly signed
    // manifest.
    if (!configuredKey || configuredKey->trimmed().isEmpty())
        return;
    const auto key = parsePublicKey(*configuredKey);
    if (!key)
        throw FormatError(QStringLiteral("The configured UPDATE_PUBLIC_KEY is not a valid Ed25519 public key "
                                         "(Base64 of 32 bytes)."));
    // A manifest that is not an object, or whose signature is missing, not text or empty, counts
    // as unsigned.
    const auto it = object.is_object() ? object.find("signature") : object.end();
    if (it == object.end() || !it->is_string() || it->get<std::string>().empty())
        throw FormatError(
            QStringLiteral("The release manifest is not signed; this installation accepts signed "
                           "updates only."));
    if (!verify(*key, UpdateManifest::canonicalBytes(object), QString::fromStdString(it->get<std::string>())))
        throw FormatError(
            QStringLiteral("The release manifest signature does not match the configured update "
                           "key."));
}

KeyPair generateKeyPair()
{
    EVP_PKEY *raw = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!raw)
        throw std::runtime_error("could not generate an Ed25519 key");
    Pkey key(raw);
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    // The null cipher writes the key unencrypted.
    if (PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw std::runtime_error("could not write the private key");
    char *data = nullptr;
    // data points into the BIO's buffer, so it is copied into the QByteArray before bio is freed.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return KeyPair{QByteArray(data, int(length)), rawPublicBase64(key.get())};
}

QString publicKeyOf(const QByteArray &privatePem)
{
    return rawPublicBase64(readPrivateKey(privatePem).get());
}

QString sign(const QByteArray &privatePem, const QByteArray &message)
{
    const Pkey key = readPrivateKey(privatePem);
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    unsigned char signature[kSignatureBytes];
    size_t length = sizeof signature;
    // One-shot signing, as Ed25519 requires; length comes back as 64.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature, &length,
                       reinterpret_cast<const unsigned char *>(message.constData()),
                       size_t(message.size())) != 1)
        throw std::runtime_error("could not sign the manifest");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(signature), int(length)).toBase64());
}

} // namespace manifest_signature
