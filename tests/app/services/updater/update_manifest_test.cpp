/*
 * Checks UpdateManifest::fromJson one rule at a time, its defaults and its toJson output, and the
 * signing and checking of manifests with Ed25519 keys. validManifest is a baseline that passes
 * every rule. Each RuleCase applies one change to it and expects either acceptance or the exact
 * FormatError message of the rule that fails. The signature tests sign canonicalBytes of a
 * manifest. They show that checkManifest depends on the content and not on member order or
 * spacing. With a key configured it refuses unsigned, altered or foreign manifests; with none it
 * skips the check.
 */
#include "services/updater/manifest_signature.h"
#include "services/updater/update_manifest.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>

using json = nlohmann::json;

namespace {

// Passes every rule: schema 1, the expected app id, the production channel, an HTTPS URL, a
// positive integer size and 64 lowercase hex digits.
json validManifest()
{
    return json{{"schema_version", 1},
                {"app_id", "com.korvane.tradedesk"},
                {"channel", "production"},
                {"version", "1.4.0"},
                {"release_date", "2026-12-01T10:00:00Z"},
                {"download_url", "https://releases.example.com/korvane_setup_1.4.0.exe"},
                {"byte_size", 1048576},
                {"sha256", std::string(64, 'a')}};
}

struct RuleCase
{
    const char *name;
    // Changes the baseline in place by erasing, retyping or adding a single member.
    std::function<void(json &)> change;
    const char *message; // nullptr: accepted
};

class ManifestRules : public ::testing::TestWithParam<RuleCase>
{
};

} // namespace

TEST_P(ManifestRules, FirstFailingRuleGivesItsMessage)
{
    json manifest = validManifest();
    GetParam().change(manifest);
    // A null message means the changed manifest must still be accepted.
    if (!GetParam().message) {
        EXPECT_NO_THROW(UpdateManifest::fromJson(manifest));
        return;
    }
    try {
        UpdateManifest::fromJson(manifest);
        FAIL() << "accepted";
    } catch (const FormatError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(GetParam().message));
    }
}

// Messages quote the offending value as JSON: the text "1" is refused although it looks like the
// right number, and appears with its quotes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestRules,
    ::testing::Values(
        RuleCase{"schemaMissing", [](json &m) { m.erase("schema_version"); },
                 "Unsupported update manifest schema_version: null. Expected: 1"},
        RuleCase{"schemaTwo", [](json &m) { m["schema_version"] = 2; },
                 "Unsupported update manifest schema_version: 2. Expected: 1"},
        RuleCase{"schemaAsText", [](json &m) { m["schema_version"] = "1"; },
                 "Unsupported update manifest schema_version: \"1\". Expected: 1"},
        RuleCase{"appId", [](json &m) { m["app_id"] = "com.other.app"; },
                 "Invalid app_id \"com.other.app\". Expected \"com.korvane.tradedesk\""},
        RuleCase{"channelEmpty", [](json &m) { m["channel"] = ""; },
                 "Manifest is missing required \"channel\" field"},
        RuleCase{"channelNumber", [](json &m) { m["channel"] = 3; },
                 "Invalid type for manifest field \"channel\": expected text"},
        RuleCase{"versionMissing", [](json &m) { m.erase("version"); },
                 "Manifest is missing required \"version\" field"},
        RuleCase{"versionBad", [](json &m) { m["version"] = "1.4"; },
                 "Invalid semantic version: \"1.4\". Expected format: MAJOR.MINOR.PATCH"},
        RuleCase{"dateMissing", [](json &m) { m["release_date"] = ""; },
                 "Manifest is missing required \"release_date\" field"},
        RuleCase{"dateBad", [](json &m) { m["release_date"] = "1st December"; },
                 "Invalid ISO-8601 release_date: \"1st December\""},
        RuleCase{"dateOnly", [](json &m) { m["release_date"] = "2026-12-01"; }, nullptr},
        RuleCase{"dateOffset", [](json &m) { m["release_date"] = "2026-12-01T10:00:00.123456+05:30"; },
                 nullptr},
        RuleCase{"urlMissing", [](json &m) { m.erase("download_url"); },
                 "Manifest is missing required \"download_url\" field"},
        RuleCase{"urlNoScheme", [](json &m) { m["download_url"] = "releases/setup.exe"; },
                 "Invalid download_url URI: \"releases/setup.exe\""},
        RuleCase{"urlNoHost", [](json &m) { m["download_url"] = "https:///setup.exe"; },
                 "Invalid download_url URI: \"https:///setup.exe\""},
        RuleCase{
            "urlPlainRemote", [](json &m) { m["download_url"] = "http://10.0.0.5/setup.exe"; },
            "Insecure download_url scheme: \"http\". HTTPS is strictly required for production updates."},
        RuleCase{"urlPlainLoopback", [](json &m) { m["download_url"] = "http://127.0.0.1:8080/setup.exe"; },
                 nullptr},
        RuleCase{"urlUpperHttps", [](json &m) { m["download_url"] = "HTTPS://releases.example.com/s.exe"; },
                 nullptr},
        RuleCase{"sizeZero", [](json &m) { m["byte_size"] = 0; }, "Invalid or non-positive byte_size: 0"},
        RuleCase{"sizeText", [](json &m) { m["byte_size"] = "10"; },
                 "Invalid or non-positive byte_size: \"10\""},
        RuleCase{"sizeFraction", [](json &m) { m["byte_size"] = 10.5; },
                 "Invalid or non-positive byte_size: 10.5"},
        RuleCase{"shaMissing", [](json &m) { m.erase("sha256"); },
                 "Manifest is missing required \"sha256\" checksum"},
        RuleCase{"shaShort", [](json &m) { m["sha256"] = std::string(63, 'a'); },
                 "Invalid sha256 checksum format: "
                 "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\". "
                 "Expected 64-character lowercase hexadecimal."},
        RuleCase{"shaUpper", [](json &m) { m["sha256"] = " " + std::string(64, 'F') + " "; }, nullptr},
        RuleCase{"mandatoryText", [](json &m) { m["is_mandatory"] = "yes"; },
                 "Invalid type for manifest field \"is_mandatory\": expected true or false"}),
    [](const auto &info) { return std::string(info.param.name); });

// Exercises the optional members: their defaults when absent, how given values are normalized, and
// the order and format toJson writes them in.
TEST(UpdateManifestTest, OptionalFieldsDefaultsAndJsonOrder)
{
    json object = validManifest();
    object["sha256"] = std::string(64, 'F');
    object["version"] = "1.4.0-rc.1+9";
    // A min_supported_version that does not parse does not fail the manifest; it is simply left
    // absent.
    object["min_supported_version"] = "not a version";
    UpdateManifest m = UpdateManifest::fromJson(object);
    // Without release_notes a fixed default text is used.
    EXPECT_EQ(m.release_notes, QStringLiteral("Performance improvements and bug fixes."));
    // The checksum is stored in lowercase.
    EXPECT_EQ(m.sha256, QString(64, QLatin1Char('f')));
    EXPECT_FALSE(m.min_supported_version.has_value());
    EXPECT_FALSE(m.is_mandatory);
    EXPECT_FALSE(m.signature.has_value());
    // release_date is read as UTC.
    EXPECT_EQ(m.release_date, QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC));

    object["release_notes"] = "  Faster bills.\n";
    object["signature"] = "c2ln";
    object["min_supported_version"] = "1.0.0";
    m = UpdateManifest::fromJson(object);
    // Notes are trimmed of surrounding blanks and the trailing newline.
    EXPECT_EQ(m.release_notes, QStringLiteral("Faster bills."));
    // toJson returns ordered_json with a fixed member order, optional members included, as the
    // list below spells out.
    const nlohmann::ordered_json out = m.toJson();
    std::vector<std::string> keys;
    for (const auto &item : out.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"schema_version", "app_id", "channel", "version", "release_date",
                                        "download_url", "byte_size", "sha256", "signature", "release_notes",
                                        "min_supported_version", "is_mandatory"}));
    EXPECT_EQ(out["version"], "1.4.0-rc.1+9");
    // The date is written back with milliseconds and a Z suffix, even though it was read without
    // them.
    EXPECT_EQ(out["release_date"], "2026-12-01T10:00:00.000Z");
    // What toJson writes reads back to the same manifest.
    const UpdateManifest again = UpdateManifest::fromJson(json::parse(out.dump()));
    EXPECT_EQ(again.toJson(), out);
}

TEST(ManifestSignatureTest, SignedManifestVerifiesWhateverItsMemberOrderAndSpacing)
{
    // publicKeyOf must derive from the private PEM the same public half that generateKeyPair
    // returned.
    const manifest_signature::KeyPair keys = manifest_signature::generateKeyPair();
    EXPECT_EQ(manifest_signature::publicKeyOf(keys.privatePem), keys.publicBase64);
    json object = validManifest();
    // The signature covers the manifest as it was before the signature member existed, so
    // verifying must leave that member out of the bytes it checks.
    object["signature"] =
        manifest_signature::sign(keys.privatePem, UpdateManifest::canonicalBytes(object)).toStdString();
    EXPECT_NO_THROW(manifest_signature::checkManifest(object, keys.publicBase64));

    // Written by hand in another order with other spacing: the same canonical bytes.
    nlohmann::ordered_json reordered;
    // Copies the nine members in a different order than validManifest builds them.
    for (const char *key : {"sha256", "signature", "byte_size", "download_url", "release_date", "version",
                            "channel", "app_id", "schema_version"})
        reordered[key] = object[key];
    // dump(4) adds indentation and newlines; reading the result back through the plain json type
    // must give the same canonical bytes.
    const json reread = json::parse(reordered.dump(4));
    EXPECT_EQ(UpdateManifest::canonicalBytes(reread), UpdateManifest::canonicalBytes(object));
    EXPECT_NO_THROW(manifest_signature::checkManifest(reread, keys.publicBase64));
}

TEST(ManifestSignatureTest, WithAKeyUnsignedTamperedOrForeignManifestsAreRefused)
{
    const manifest_signature::KeyPair keys = manifest_signature::generateKeyPair();
    const manifest_signature::KeyPair other = manifest_signature::generateKeyPair();
    json signedManifest = validManifest();
    signedManifest["signature"] =
        manifest_signature::sign(keys.privatePem, UpdateManifest::canonicalBytes(signedManifest))
            .toStdString();

    const QString unsignedMessage =
        QStringLiteral("The release manifest is not signed; this installation accepts signed updates only.");
    const QString mismatch =
        QStringLiteral("The release manifest signature does not match the configured update key.");
    const auto refusal = [](const json &object, const std::optional<QString> &key) {
        try {
            manifest_signature::checkManifest(object, key);
        } catch (const FormatError &e) {
            return e.message();
        }
        return QString();
    };

    // With a key configured, a manifest with no signature gets its own refusal, separate from a
    // mismatch.
    EXPECT_EQ(refusal(validManifest(), keys.publicBase64), unsignedMessage);
    json tampered = signedManifest;
    // Changing any signed member after signing breaks verification.
    tampered["sha256"] = std::string(64, 'b');
    EXPECT_EQ(refusal(tampered, keys.publicBase64), mismatch);
    json added = signedManifest;
    added["extra"] = 1; // members the program does not read are covered too
    EXPECT_EQ(refusal(added, keys.publicBase64), mismatch);
    // A valid signature made with another key is reported the same way as tampering.
    EXPECT_EQ(refusal(signedManifest, other.publicBase64), mismatch);
    json garbled = signedManifest;
    // A signature that cannot even be decoded gives the mismatch message, not a separate decoding
    // error.
    garbled["signature"] = "not base64!";
    EXPECT_EQ(refusal(garbled, keys.publicBase64), mismatch);
    // A malformed configured key is reported as a configuration problem before any signature is
    // looked at.
    EXPECT_EQ(
        refusal(signedManifest, QStringLiteral("c2hvcnQ=")),
        QStringLiteral(
            "The configured UPDATE_PUBLIC_KEY is not a valid Ed25519 public key (Base64 of 32 bytes)."));

    // No key configured: the signature is not looked at.
    EXPECT_EQ(refusal(validManifest(), std::nullopt), QString());
    // A key made only of blanks counts as no key, so even the tampered manifest passes.
    EXPECT_EQ(refusal(tampered, QStringLiteral("  ")), QString());
}
