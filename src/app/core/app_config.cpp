/*
 * Loads key=value settings from a UTF-8 file into one process-wide table and answers typed lookups
 * with defaults. initFromFile reads the whole file, parses it into a fresh hash through apply, and
 * only then moves it into the shared state. It marks the state loaded even when the file is
 * missing or fails, so later calls do nothing until resetForTesting clears it. Parsing keeps only
 * recognised keys, folds the database URL aliases and the manifest alias into single entries, and
 * lower-cases the environment name. The getters read that hash and fall back to a default where
 * one exists.
 */
#include "core/app_config.h"

#include "core/debug_log.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <stdexcept>

namespace {

// The one shared configuration; loaded turns true after the first initFromFile attempt, whether or
// not it succeeded.
struct ConfigState
{
    bool loaded = false;
    QHash<QString, QString> values;
};

// A function-local static, so the state is built on first use rather than depending on the
// initialisation order of other globals.
ConfigState &state()
{
    static ConfigState s;
    return s;
}

const QString kAppEnv = QStringLiteral("APP_ENV");
const QString kAppName = QStringLiteral("APP_NAME");
const QString kDatabaseUrl = QStringLiteral("DATABASE_URL");
const QString kManifestProduction = QStringLiteral("UPDATE_MANIFEST_URL_PRODUCTION");

// All three spellings are stored under DATABASE_URL; apply keeps whichever comes first in the file
// and skips the rest.
bool isDatabaseUrlKey(const QString &key)
{
    return key == QLatin1String("DATABASE_URL") || key == QLatin1String("NEON_DATABASE_URL") ||
           key == QLatin1String("DATABASE_URL_UNPOOLED");
}

// Keys outside this list and outside the special cases in apply are dropped, so value() can only
// ever return a listed key, the database URL or the production manifest URL.
bool isKnownKey(const QString &key)
{
    static const QStringList known = {
        QStringLiteral("APP_ENV"),
        QStringLiteral("APP_NAME"),
        QStringLiteral("CLOUD_SYNC_API_URL"),
        QStringLiteral("CLOUD_SYNC_API_KEY"),
        QStringLiteral("UPDATE_MANIFEST_URL_TEST"),
        QStringLiteral("ADMIN_INITIAL_PASSWORD"),
        // Google sign-in and the connectivity probes.
        QStringLiteral("GOOGLE_CLIENT_ID"),
        QStringLiteral("GOOGLE_CLIENT_SECRET"),
        QStringLiteral("GOOGLE_AUTH_ENDPOINT"),
        QStringLiteral("GOOGLE_TOKEN_ENDPOINT"),
        QStringLiteral("GOOGLE_CERTS_ENDPOINT"),
        QStringLiteral("GOOGLE_ISSUER"),
        QStringLiteral("CONNECTIVITY_PROBE_URLS"),
        QStringLiteral("CONNECTIVITY_DNS_HOSTS"),
        // The key release manifests must be signed with (Base64 of the raw Ed25519 public key).
        QStringLiteral("UPDATE_PUBLIC_KEY"),
    };
    return known.contains(key);
}

// Throws on an open failure, a read failure or bytes that do not decode as UTF-8; initFromFile
// logs the message and keeps the defaults.
QString readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(file.errorString().toStdString());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw std::runtime_error("the file is not valid UTF-8");
    return text;
}

// Trims each line and skips blanks, # comments, lines without '=' and empty values. For example, a
// line NEON_DATABASE_URL="abc" stores abc under DATABASE_URL, and a later DATABASE_URL line is
// then ignored. A later line for a plain known key overwrites the earlier one.
void apply(const QString &text, QHash<QString, QString> &values)
{
    bool databaseUrlSet = false;
    bool manifestSet = false;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // Skipping empty values means "KEY=" leaves the key absent, so its getter's default still
        // applies.
        if (value.isEmpty())
            continue;
        if (isDatabaseUrlKey(key)) {
            if (databaseUrlSet)
                continue;
            // Only the database URL has its quote marks removed; every other value is stored with
            // any quotes it carries.
            value.remove(QLatin1Char('"'));
            values.insert(kDatabaseUrl, value);
            databaseUrlSet = true;
        } else if (key == QLatin1String("UPDATE_MANIFEST_URL")) {
            if (!manifestSet) {
                values.insert(kManifestProduction, value);
                manifestSet = true;
            }
        } else if (key == kManifestProduction) {
            values.insert(kManifestProduction, value);
            manifestSet = true;
        } else if (isKnownKey(key)) {
            values.insert(key, value);
        }
    }
    // Lower-casing once after the loop makes "Test" and "TEST" both satisfy isTest.
    if (values.contains(kAppEnv))
        values.insert(kAppEnv, values.value(kAppEnv).toLower());
}

// An absent key comes back empty so that each getter can pick its own default.
std::optional<QString> get(const QString &key)
{
    const auto it = state().values.constFind(key);
    if (it == state().values.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace

void AppConfig::init()
{
    initFromFile(QStringLiteral(".env"));
}

void AppConfig::initFromFile(const QString &path)
{
    ConfigState &s = state();
    // A second call returns at once, even with a different path; only resetForTesting allows
    // another load.
    if (s.loaded)
        return;
    // A missing file is not an error: loaded is still set, and every getter returns its default.
    if (QFile::exists(path)) {
        try {
            // Read whole before applying anything, so a bad file leaves every default.
            const QString text = readUtf8(path);
            QHash<QString, QString> values;
            apply(text, values);
            s.values = std::move(values);
        } catch (const std::exception &e) {
            // The failure goes only to the debug log; start-up carries on with the defaults.
            debugLog(QStringLiteral("Error loading .env in AppConfig: ") + QString::fromUtf8(e.what()));
        }
    }
    s.loaded = true;
}

bool AppConfig::isLoaded()
{
    return state().loaded;
}

QString AppConfig::appEnv()
{
    return get(kAppEnv).value_or(QStringLiteral("production"));
}

QString AppConfig::appName()
{
    return get(kAppName).value_or(QStringLiteral("Korvane Trade Desk"));
}

std::optional<QString> AppConfig::cloudSyncApiUrl()
{
    return get(QStringLiteral("CLOUD_SYNC_API_URL"));
}

std::optional<QString> AppConfig::cloudSyncApiKey()
{
    return get(QStringLiteral("CLOUD_SYNC_API_KEY"));
}

std::optional<QString> AppConfig::databaseUrl()
{
    return get(kDatabaseUrl);
}

std::optional<QString> AppConfig::updateManifestUrlProduction()
{
    return get(kManifestProduction);
}

std::optional<QString> AppConfig::updateManifestUrlTest()
{
    return get(QStringLiteral("UPDATE_MANIFEST_URL_TEST"));
}

std::optional<QString> AppConfig::adminInitialPassword()
{
    return get(QStringLiteral("ADMIN_INITIAL_PASSWORD"));
}

std::optional<QString> AppConfig::value(const QString &key)
{
    return get(key);
}

bool AppConfig::isTest()
{
    return appEnv() == QLatin1String("test");
}

QString AppConfig::windowTitle()
{
    // With appEnv "test", the title is the app name followed by " (Internal Preview)"; any other
    // environment gives the bare name.
    return isTest() ? appName() + QStringLiteral(" (Internal Preview)") : appName();
}

void AppConfig::resetForTesting()
{
    // Replacing the whole state also clears loaded, so the next initFromFile reads its file again.
    state() = ConfigState{};
}
