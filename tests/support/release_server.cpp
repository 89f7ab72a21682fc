/*
 * Serves an update release for tests from a fake HTTP server. manifestFor describes an installer
 * at this server's /installer URL with its byte size and SHA-256. publish registers that manifest,
 * signed when a key is given, along with the installer bytes as routes. loadConfig writes a .env
 * file and reloads the application configuration from it.
 */
#include "support/release_server.h"

#include "core/app_config.h"
#include "services/updater/manifest_signature.h"
#include "services/updater/update_manifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

QByteArray ReleaseServer::scriptInstaller(const QString &markerPath)
{
    // The marker path goes between single quotes as is, so it must not contain a single quote
    // itself.
    return "#!/bin/sh\necho installed > '" + markerPath.toUtf8() + "'\n";
}

QString ReleaseServer::sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

nlohmann::json ReleaseServer::manifestFor(const QByteArray &installer, const QString &version,
                                          const QString &channel) const
{
    return nlohmann::json{{"schema_version", 1},
                          {"app_id", "com.korvane.tradedesk"},
                          {"channel", channel.toStdString()},
                          {"version", version.toStdString()},
                          {"release_date", "2026-12-01T10:00:00Z"},
                          {"download_url", installerUrl().toString().toStdString()},
                          {"byte_size", installer.size()},
                          {"sha256", sha256Hex(installer).toStdString()},
                          {"release_notes", "Faster bills.\nA clearer stock screen.\nFixes for printing."}};
}

void ReleaseServer::publish(nlohmann::json manifest, const QByteArray &installer,
                            const std::optional<QByteArray> &privatePem)
{
    // The signature covers the manifest's canonical bytes before the signature field exists, and
    // is then stored in that field.
    if (privatePem)
        manifest["signature"] =
            manifest_signature::sign(*privatePem, UpdateManifest::canonicalBytes(manifest)).toStdString();
    const std::string text = manifest.dump(2);
    server.on(QStringLiteral("/manifest.json"),
              FakeHttpServer::Response::json(QByteArray::fromStdString(text)));
    FakeHttpServer::Response file;
    file.body = installer;
    file.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
    server.on(QStringLiteral("/installer"), file);
}

void loadConfig(const QString &folder, const QStringList &lines)
{
    // Resetting first keeps values from an earlier test out. The file is truncated and ends with a
    // newline.
    AppConfig::resetForTesting();
    const QString path = QDir(folder).filePath(QStringLiteral(".env"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    file.close();
    AppConfig::initFromFile(path);
}
