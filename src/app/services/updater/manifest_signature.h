#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Ed25519 signatures over a manifest's canonical bytes (UpdateManifest::canonicalBytes). Public keys and
// signatures travel as standard Base64 of their raw 32 and 64 bytes; private keys as PKCS#8 PEM files.
namespace manifest_signature {

// The raw key, or nothing when the text is not Base64 of 32 bytes.
std::optional<QByteArray> parsePublicKey(const QString &base64);
bool verify(const QByteArray &rawPublicKey, const QByteArray &message, const QString &signatureBase64);

// Throws FormatError unless the manifest carries a valid signature by the configured key. Without a
// configured key (nothing or blank) every manifest passes.
void checkManifest(const nlohmann::json &object, const std::optional<QString> &configuredKey);

// For the release tool. Throw std::runtime_error.
struct KeyPair
{
    QByteArray privatePem;
    QString publicBase64;
};
KeyPair generateKeyPair();
QString publicKeyOf(const QByteArray &privatePem);
QString sign(const QByteArray &privatePem, const QByteArray &message);

} // namespace manifest_signature
