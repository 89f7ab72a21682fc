#pragma once

#include "support/fake_http_server.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// A local release server: the manifest at /manifest.json, the installer at /installer.
class ReleaseServer final
{
public:
    // A shell script that writes "installed" to the marker file when it runs.
    static QByteArray scriptInstaller(const QString &markerPath);
    static QString sha256Hex(const QByteArray &bytes);

    bool listen() { return server.listen(); }
    QUrl manifestUrl() const { return server.url(QStringLiteral("/manifest.json")); }
    QUrl installerUrl() const { return server.url(QStringLiteral("/installer")); }

    // A valid manifest for `installer` served from here.
    nlohmann::json manifestFor(const QByteArray &installer, const QString &version = QStringLiteral("1.0.1"),
                               const QString &channel = QStringLiteral("production")) const;
    // Serves the manifest (signed first when a PEM key is given) and the installer.
    void publish(nlohmann::json manifest, const QByteArray &installer,
                 const std::optional<QByteArray> &privatePem = std::nullopt);

    FakeHttpServer server;
};

// Loads a .env with the given lines (after a reset of the configuration).
void loadConfig(const QString &folder, const QStringList &lines);
