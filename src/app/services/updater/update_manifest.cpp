/*
 * Turns a parsed JSON release manifest into an UpdateManifest and writes one back out. fromJson
 * checks the required fields in a fixed order, reading text through textField and throwing
 * FormatError at the first rule that fails, so the message always names the earliest problem. It
 * then fills the optional fields and keeps the defaults where they are absent. toJson writes the
 * fields in a fixed key order, with release_date formatted by isoText. canonicalBytes produces the
 * sorted, compact bytes that a manifest signature covers, and isLoopbackHost is shared with the
 * service so both apply the same plain-http exception.
 */
#include "services/updater/update_manifest.h"

#include <QDate>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

using json = nlohmann::json;

// The explicit length keeps every byte, embedded NULs included, instead of stopping at the first
// zero byte.
QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Compact JSON for error messages; the replace handler substitutes invalid UTF-8 instead of
// throwing, so reporting a bad value cannot itself fail.
QString dumped(const json &value)
{
    return fromUtf8(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

[[noreturn]] void wrongType(const char *key, const char *expected)
{
    throw FormatError(QStringLiteral("Invalid type for manifest field \"%1\": expected %2")
                          .arg(QLatin1String(key), QLatin1String(expected)));
}

// Absent and null read as nothing; any other non-text value is a type error.
std::optional<QString> textField(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        wrongType(key, "text");
    return fromUtf8(it->get<std::string>());
}

// Accepts either a bare date or a date-time. It returns nothing for any other shape, and for
// values the patterns admit but Qt rejects, such as month 13.
std::optional<QDateTime> parseReleaseDate(const QString &text)
{
    static const QRegularExpression dateOnly(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // A bare date means the start of that day in local time, so it carries no offset.
    if (dateOnly.match(text).hasMatch()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            return date.startOfDay();
        return std::nullopt;
    }
    // Date and time joined by T or a space, optional seconds with a fraction of up to nine digits,
    // and an optional Z or numeric offset with or without a colon.
    static const QRegularExpression dateTime(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,9})?)?(Z|[+-]\\d{2}:?\\d{2})?$"));
    if (!dateTime.match(text).hasMatch())
        return std::nullopt;
    QString normal = text;
    // Index 10 is the separator right after YYYY-MM-DD; Qt's ISO reader wants a T there, so a
    // space becomes T.
    normal[10] = QLatin1Char('T');
    // Qt reads at most milliseconds; further digits of the fraction are dropped.
    static const QRegularExpression longFraction(QStringLiteral("(\\.\\d{3})\\d+"));
    // After both rewrites, "YYYY-MM-DD hh:mm:ss.123456Z" becomes "YYYY-MM-DDThh:mm:ss.123Z".
    normal.replace(longFraction, QStringLiteral("\\1"));
    const QDateTime parsed = QDateTime::fromString(normal, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

// Local times, such as a bare release date, are written without a suffix so they read back as
// local. Any other time is converted to UTC and marked Z, always with milliseconds.
QString isoText(const QDateTime &when)
{
    if (when.timeSpec() == Qt::LocalTime)
        return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

} // namespace

namespace update_urls {
bool isLoopbackHost(const QString &host)
{
    const QString h = host.toLower();
    return h == QLatin1String("localhost") || h == QLatin1String("127.0.0.1") || h == QLatin1String("::1");
}
} // namespace update_urls

UpdateManifest UpdateManifest::fromJson(const json &object)
{
    if (!object.is_object())
        throw FormatError(QStringLiteral("Expected JSON object in update manifest response."));
    UpdateManifest m;

    // 1. schema_version
    {
        const auto it = object.find("schema_version");
        // Only a JSON integer equal to kSchemaVersion passes. 1.0 is a JSON float and is refused
        // like "1" or a missing key; the message shows the dumped value, or null when the key is
        // absent.
        const bool one = it != object.end() && (it->is_number_integer() || it->is_number_unsigned()) &&
                         it->get<long long>() == kSchemaVersion;
        if (!one)
            throw FormatError(QStringLiteral("Unsupported update manifest schema_version: %1. Expected: %2")
                                  .arg(it == object.end() ? QStringLiteral("null") : dumped(*it))
                                  .arg(kSchemaVersion));
    }
    // 2. app_id
    {
        const auto it = object.find("app_id");
        // A non-text app_id fails as a type error. An absent or null one reads as "null" and then
        // fails the comparison with kAppId.
        if (it != object.end() && !it->is_null() && !it->is_string())
            wrongType("app_id", "text");
        const QString value = textField(object, "app_id").value_or(QStringLiteral("null"));
        if (value != kAppId)
            throw FormatError(QStringLiteral("Invalid app_id \"%1\". Expected \"%2\"").arg(value, kAppId));
    }
    // 3. channel
    {
        const auto value = textField(object, "channel");
        if (!value || value->isEmpty())
            throw FormatError(QStringLiteral("Manifest is missing required \"channel\" field"));
        // Any non-empty text is accepted here: "nightly" maps to production, so only the channel
        // comparison in UpdateService::_readManifest can reject it.
        m.channel = update_channel::fromString(*value);
    }
    // 4. version
    {
        const auto value = textField(object, "version");
        if (!value || value->isEmpty())
            throw FormatError(QStringLiteral("Manifest is missing required \"version\" field"));
        m.version = SemanticVersion::parse(*value);
    }
    // 5. release_date
    {
        const auto value = textField(object, "release_date");
        if (!value || value->isEmpty())
            throw FormatError(QStringLiteral("Manifest is missing required \"release_date\" field"));
        // A shape that parseReleaseDate rejects and a date that Qt cannot build both end in the
        // same invalid-date error.
        const auto date = parseReleaseDate(*value);
        if (!date)
            throw FormatError(QStringLiteral("Invalid ISO-8601 release_date: \"%1\"").arg(*value));
        m.release_date = *date;
    }
    // 6. download_url
    {
        const auto value = textField(object, "download_url");
        if (!value || value->isEmpty())
            throw FormatError(QStringLiteral("Manifest is missing required \"download_url\" field"));
        const QUrl url(*value, QUrl::StrictMode);
        // A URL without a host ("https:///x") names no server and is refused with the unparseable ones.
        if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
            throw FormatError(QStringLiteral("Invalid download_url URI: \"%1\"").arg(*value));
        // Any scheme other than https, compared case-insensitively, is allowed only when the host
        // is a loopback host.
        if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 &&
            !update_urls::isLoopbackHost(url.host()))
            throw FormatError(
                QStringLiteral("Insecure download_url scheme: \"%1\". HTTPS is strictly required "
                               "for production updates.")
                    .arg(url.scheme()));
        m.download_url = url;
    }
    // 7. byte_size
    {
        const auto it = object.find("byte_size");
        long long size = 0;
        // The parser stores non-negative integers as unsigned. Values above 2^62 are turned into 0
        // before the cast to long long and are then refused below.
        if (it != object.end() && it->is_number_unsigned())
            size =
                it->get<unsigned long long>() > (1ULL << 62) ? 0 : (long long)it->get<unsigned long long>();
        else if (it != object.end() && it->is_number_integer())
            size = it->get<long long>();
        // Zero, negatives, floats, text, booleans and a missing key all leave size at or below
        // zero and end here.
        if (size <= 0)
            throw FormatError(QStringLiteral("Invalid or non-positive byte_size: %1")
                                  .arg(it == object.end() ? QStringLiteral("null") : dumped(*it)));
        m.byte_size = size;
    }
    // 8. sha256
    {
        const auto value = textField(object, "sha256");
        if (!value || value->isEmpty())
            throw FormatError(QStringLiteral("Manifest is missing required \"sha256\" checksum"));
        static const QRegularExpression hex(QStringLiteral("^[a-f0-9]{64}$"));
        // Trimmed and lower-cased before the check, so 64 upper-case hex digits with surrounding
        // spaces pass and are stored lower-case. The stored form is what download digests are
        // compared against.
        const QString normal = value->trimmed().toLower();
        if (!hex.match(normal).hasMatch())
            throw FormatError(QStringLiteral("Invalid sha256 checksum format: \"%1\". Expected 64-character "
                                             "lowercase hexadecimal.")
                                  .arg(*value));
        m.sha256 = normal;
    }
    // 9. optional keys
    m.signature = textField(object, "signature");
    // Present notes are trimmed; absent or null ones keep kDefaultReleaseNotes.
    if (const auto notes = textField(object, "release_notes"))
        m.release_notes = notes->trimmed();
    if (const auto minimum = textField(object, "min_supported_version"))
        m.min_supported_version = SemanticVersion::tryParse(*minimum);
    // Absent or null keeps the default false; anything but a JSON boolean, 0 and 1 included, is a
    // type error.
    if (const auto it = object.find("is_mandatory"); it != object.end() && !it->is_null()) {
        if (!it->is_boolean())
            wrongType("is_mandatory", "true or false");
        m.is_mandatory = it->get<bool>();
    }
    return m;
}

nlohmann::ordered_json UpdateManifest::toJson() const
{
    // ordered_json keeps insertion order, so keys come out exactly in the sequence written below.
    nlohmann::ordered_json out;
    // The constant is written, not the schema_version member.
    out["schema_version"] = kSchemaVersion;
    out["app_id"] = app_id.toStdString();
    out["channel"] = update_channel::textValue(channel).toStdString();
    out["version"] = version.toString().toStdString();
    out["release_date"] = isoText(release_date).toStdString();
    out["download_url"] = download_url.toString(QUrl::FullyEncoded).toStdString();
    out["byte_size"] = byte_size;
    out["sha256"] = sha256.toStdString();
    if (signature)
        out["signature"] = signature->toStdString();
    // Always written, even when it still holds the default text.
    out["release_notes"] = release_notes.toStdString();
    if (min_supported_version)
        out["min_supported_version"] = min_supported_version->toString().toStdString();
    out["is_mandatory"] = is_mandatory;
    return out;
}

QByteArray UpdateManifest::canonicalBytes(const json &object)
{
    // Works on a copy so the caller's object keeps its signature. Only the top-level "signature"
    // member is removed, and a non-object is dumped unchanged.
    json copy = object;
    if (copy.is_object())
        copy.erase("signature");
    // nlohmann::json keeps members in a std::map, so dump() writes them sorted by their UTF-8 bytes.
    const std::string text = copy.dump(-1, ' ', false, json::error_handler_t::strict);
    return QByteArray(text.data(), qsizetype(text.size()));
}
