#pragma once

#include "services/updater/semantic_version.h"
#include "services/updater/update_channel.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>

// The release manifest of one channel. fromJson applies the rules in order and throws FormatError with
// the first rule's message.
class UpdateManifest final
{
public:
    static constexpr int kSchemaVersion = 1;
    static inline const QString kAppId = QStringLiteral("com.korvane.tradedesk");
    static inline const QString kDefaultReleaseNotes =
        QStringLiteral("Performance improvements and bug fixes.");

    static UpdateManifest fromJson(const nlohmann::json &object);
    // Keys in the published order; "signature" and "min_supported_version" only when present.
    nlohmann::ordered_json toJson() const;

    // The bytes a signature covers: the object without its "signature" member, members sorted by key at
    // every level, no white space, UTF-8 as written.
    static QByteArray canonicalBytes(const nlohmann::json &object);

    int schema_version = kSchemaVersion;
    QString app_id = kAppId;
    UpdateChannel channel = UpdateChannel::production;
    SemanticVersion version{0, 0, 0};
    QDateTime release_date;
    QUrl download_url;
    qint64 byte_size = 0;
    QString sha256;
    std::optional<QString> signature;
    QString release_notes = kDefaultReleaseNotes;
    std::optional<SemanticVersion> min_supported_version;
    bool is_mandatory = false;
};

namespace update_urls {
// localhost, 127.0.0.1 and ::1: the only hosts plain http is allowed for.
bool isLoopbackHost(const QString &host);
} // namespace update_urls
