/*
 * Implements the AI settings singleton: per-provider endpoint, model, key and connection state,
 * plus mode, alert switches and a query counter. Non-secret settings round-trip through a JSON
 * file in the support folder, while keys go through SecureStorageService. init reads the file,
 * loads each provider's key and moves an old plain Gemini key from the file into the store. Every
 * coroutine checks a QPointer after each await, because resetForTesting can destroy the object
 * mid-await. Saving, switching and key removal rewrite the file and notify listeners;
 * connection-state changes only notify.
 */
#include "services/ai/ai_settings_service.h"

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/debug_log.h"
#include "core/private_files.h"
#include "format/date_time_text.h"
#include "models/model_parsing.h"
#include "services/ai/models/ai_endpoint.h"
#include "services/secure_storage_service.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <stdexcept>

using ordered_json = nlohmann::ordered_json;

namespace {
// Holds the singleton in a unique_ptr so that resetForTesting can destroy it and the next
// instance() call builds a fresh one.
std::unique_ptr<AiSettingsService> &slot()
{
    static std::unique_ptr<AiSettingsService> s;
    return s;
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Returns nullopt when the member is missing or is not a string, so a wrongly typed value reads as
// absent instead of throwing.
std::optional<QString> textMember(const ordered_json &object, const char *name)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Non-boolean values such as 1 or "true" are not coerced; they fall back.
bool flagMember(const ordered_json &object, const char *name, bool fallback)
{
    const auto it = object.find(name);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Throws when the file cannot be opened, and nlohmann's parse throws on malformed JSON; every
// caller catches std::exception.
ordered_json readJsonFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    return ordered_json::parse(bytes.constBegin(), bytes.constEnd());
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves the previous file in place. The two owner-only calls bracket that replacement.
void writeJsonFile(const QString &path, const ordered_json &document)
{
    const std::string text = document.dump(2);
    createOwnerOnlyFile(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
    restrictToOwner(path);
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}
} // namespace

// Builds the instance on the first call, and again after each resetForTesting.
AiSettingsService &AiSettingsService::instance()
{
    if (!slot())
        slot().reset(new AiSettingsService());
    return *slot();
}

void AiSettingsService::resetForTesting()
{
    slot().reset();
}

// Returns empty when there is no support directory; each reader and writer here treats an empty
// path as 'no file' and skips the disk.
QString AiSettingsService::configFilePath()
{
    const QString support = app_paths::supportDirectory();
    if (support.isEmpty())
        return {};
    return QDir(support).filePath(QStringLiteral("ai_config.json"));
}

// Seeds every provider slot with defaults, so the getters have values before init and for
// providers the file does not mention.
AiSettingsService::AiSettingsService()
{
    for (AiProviderType provider : kAllAiProviders) {
        slotOf(provider).endpoint = ai_provider::defaultEndpoint(provider);
        slotOf(provider).model = ai_provider::defaultModel(provider);
    }
}

// The plain key is only parsed at first and acted on after all stored keys are loaded, because
// _migrateKey checks whether Gemini already has a saved key.
QCoro::Task<> AiSettingsService::init()
{
    if (m_initialised)
        co_return;
    // The QPointer turns a destroyed singleton into an early return instead of a write to freed
    // state.
    QPointer<AiSettingsService> self(this);
    std::optional<QString> plainKey;
    const QString path = configFilePath();
    // A missing file leaves the constructor defaults in place, and a read or parse error is only
    // logged.
    if (!path.isEmpty() && QFile::exists(path)) {
        try {
            plainKey = _readConfigFile(path);
        } catch (const std::exception &e) {
            debugLog(QStringLiteral("Error loading AI config: ") + errorText(e));
        }
    }
    // Keys load whatever the file held.
    for (AiProviderType provider : kAllAiProviders) {
        co_await _loadKey(provider);
        if (!self)
            co_return;
    }
    // If the store now holds a Gemini key, the file is rewritten without the plain key. Otherwise
    // the key stays in memory so that every later file write keeps it.
    if (plainKey) {
        const bool stored = co_await _migrateKey(*plainKey);
        if (!self)
            co_return;
        m_keepPlainKey = !stored;
        m_plainKey = stored ? QString() : *plainKey;
        if (stored && !path.isEmpty())
            _writeConfigFile();
    }
    // Set only when the file gave no lastDataRefresh, so a stored timestamp is kept.
    if (!m_lastDataRefresh)
        m_lastDataRefresh = nowLocal();
    m_initialised = true;
    notifyListeners();
}

// Throws only for an unreadable file or a non-object document; bad individual fields keep their
// current values, and any mode other than "hybridCloud" means offlineOnly.
std::optional<QString> AiSettingsService::_readConfigFile(const QString &path)
{
    const ordered_json document = readJsonFile(path);
    if (!document.is_object())
        throw std::runtime_error("the settings are not a JSON object");
    m_mode = textMember(document, "mode") == QStringLiteral("hybridCloud") ? AiMode::hybridCloud
                                                                           : AiMode::offlineOnly;
    // The provider read here decides which slot the flat top-level fields fill when there is no
    // providersConfig map.
    m_provider = ai_provider::fromString(textMember(document, "provider").value_or(QString()));
    m_inventoryAlerts = flagMember(document, "enableInventoryAlerts", true);
    m_paymentReminders = flagMember(document, "enablePaymentReminders", true);
    // Clamped to 0..INT32_MAX: -5 reads as 0 and 5000000000 as 2147483647. Floating-point or
    // string counts are ignored.
    if (const auto it = document.find("monthlyAiQueryCount"); it != document.end() && it->is_number_integer())
        m_queryCount = int(std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, INT32_MAX));
    if (const auto refresh = textMember(document, "lastDataRefresh"))
        m_lastDataRefresh = asDateOrNull(Value(*refresh));

    // With the per-provider map, blank entries keep the defaults. Without it, the top-level values
    // go to the current provider only, and a blank value is stored blank, which the getters then
    // replace with the default.
    const auto providers = document.find("providersConfig");
    if (providers != document.end() && providers->is_object()) {
        for (AiProviderType provider : kAllAiProviders) {
            const auto member = providers->find(utf8(ai_provider::configKey(provider)));
            if (member == providers->end() || !member->is_object())
                continue;
            if (const auto endpoint = textMember(*member, "apiEndpoint");
                endpoint && !endpoint->trimmed().isEmpty())
                slotOf(provider).endpoint = endpoint->trimmed();
            if (const auto model = textMember(*member, "modelName"); model && !model->trimmed().isEmpty())
                slotOf(provider).model = model->trimmed();
        }
    } else {
        if (const auto endpoint = textMember(document, "apiEndpoint"))
            slotOf(m_provider).endpoint = endpoint->trimmed();
        if (const auto model = textMember(document, "modelName"))
            slotOf(m_provider).model = model->trimmed();
    }
    // The trimmed plain key goes back to init for migration; a blank one counts as none.
    if (const auto key = textMember(document, "apiKey"); key && !key->trimmed().isEmpty())
        return key->trimmed();
    return std::nullopt;
}

// Returns the trimmed key, or nullopt when it is missing or blank.
QCoro::Task<std::optional<QString>> AiSettingsService::_readStoredKey(AiProviderType provider)
{
    auto &storage = SecureStorageService::instance();
    const QString name = ai_provider::secureStorageKey(provider);
    std::optional<QString> key = co_await storage.read(name);
    // For Gemini only, an empty result falls back to the legacy entry.
    if ((!key || key->trimmed().isEmpty()) && provider == AiProviderType::gemini) {
        const std::optional<QString> legacy = co_await storage.read(ai_provider::kLegacyGeminiKey);
        if (legacy && !legacy->trimmed().isEmpty()) {
            key = legacy->trimmed();
            // Copies the legacy key under the per-provider name so later reads find it directly;
            // the legacy entry itself is not removed.
            co_await storage.write(name, *key);
        }
    }
    if (!key || key->trimmed().isEmpty())
        co_return std::nullopt;
    co_return key->trimmed();
}

// Overwrites the slot from the store: a found key gives savedNotTested, none gives notConfigured,
// replacing any earlier in-memory state for that provider.
QCoro::Task<> AiSettingsService::_loadKey(AiProviderType provider)
{
    QPointer<AiSettingsService> self(this);
    const std::optional<QString> key = co_await _readStoredKey(provider);
    if (!self)
        co_return;
    ProviderSlot &s = slotOf(provider);
    s.cachedKey = key.value_or(QString());
    s.keySaved = key.has_value();
    s.state = key ? AiConnectionState::savedNotTested : AiConnectionState::notConfigured;
}

// Returns true either when the store already had a Gemini key or when the key written here reads
// back equal to the plain key.
QCoro::Task<bool> AiSettingsService::_migrateKey(QString plainKey)
{
    QPointer<AiSettingsService> self(this);
    const QString name = ai_provider::secureStorageKey(AiProviderType::gemini);
    auto &storage = SecureStorageService::instance();
    try {
        // A key already in the store is newer than the file's: it stays, and the file may drop its copy.
        const std::optional<QString> existing = co_await storage.readFromStore(name);
        if (existing && !existing->trimmed().isEmpty())
            co_return true;
    } catch (const std::exception &) {
        // Unreadable store: the key works from memory for this run and stays in the file.
    }
    if (!self)
        co_return false;
    // Writes only when _loadKey found no Gemini key. If a different key was loaded, the read-back
    // below compares that stored key and returns false, so the plain key stays in the file.
    if (!slotOf(AiProviderType::gemini).keySaved) {
        co_await storage.write(name, plainKey);
        if (!self)
            co_return false;
        ProviderSlot &gemini = slotOf(AiProviderType::gemini);
        gemini.cachedKey = plainKey;
        gemini.keySaved = true;
        gemini.state = AiConnectionState::savedNotTested;
    }
    try {
        const std::optional<QString> readBack = co_await storage.readFromStore(name);
        // The plain key was already trimmed by _readConfigFile, so both sides of the comparison
        // are trimmed.
        co_return readBack && readBack->trimmed() == plainKey;
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("Error loading AI config: the old key stays in the settings file until the "
                                "credential store holds it (") +
                 errorText(e) + QLatin1Char(')'));
    }
    co_return false;
}

// A blank endpoint or model becomes the default before it is compared with the slot, so saving
// blanks over default values is not a change.
QCoro::Task<> AiSettingsService::saveSettings(SaveRequest request)
{
    QPointer<AiSettingsService> self(this);
    m_mode = request.mode;
    m_provider = request.provider;
    ProviderSlot &s = slotOf(request.provider);
    const QString endpoint = request.apiEndpoint.trimmed().isEmpty()
                                 ? ai_provider::defaultEndpoint(request.provider)
                                 : request.apiEndpoint.trimmed();
    const QString model = request.modelName.trimmed().isEmpty() ? ai_provider::defaultModel(request.provider)
                                                                : request.modelName.trimmed();
    const bool endpointChanged = endpoint != s.endpoint;
    const bool modelChanged = model != s.model;
    s.endpoint = endpoint;
    s.model = model;
    m_inventoryAlerts = request.enableInventoryAlerts;
    m_paymentReminders = request.enablePaymentReminders;
    m_lastDataRefresh = nowLocal();

    // A missing or blank key leaves the stored key untouched, and an identical key is not
    // rewritten. The slot is updated before the awaits, so getters see the new key at once.
    const QString key = request.apiKey.value_or(QString()).trimmed();
    const bool keyChanged = !key.isEmpty() && key != s.cachedKey;
    if (keyChanged) {
        s.cachedKey = key;
        s.keySaved = true;
        auto &storage = SecureStorageService::instance();
        co_await storage.write(ai_provider::secureStorageKey(request.provider), key);
        // Gemini keys are mirrored into the legacy entry as well.
        if (request.provider == AiProviderType::gemini)
            co_await storage.write(ai_provider::kLegacyGeminiKey, key);
        if (!self)
            co_return;
    }
    ProviderSlot &after = slotOf(request.provider);
    // Offline mode marks the provider notConfigured. Otherwise any change to key, endpoint or
    // model, or any state other than connectedVerified, resets the state and clears the verify
    // time, so only an unchanged verified connection survives a save.
    if (m_mode == AiMode::offlineOnly) {
        after.state = AiConnectionState::notConfigured;
    } else if (keyChanged || endpointChanged || modelChanged ||
               after.state != AiConnectionState::connectedVerified) {
        after.state = after.keySaved ? AiConnectionState::savedNotTested : AiConnectionState::notConfigured;
        after.lastVerifiedAt.reset();
    }
    _writeConfigFile();
    notifyListeners();
}

// Does nothing for the current provider. For any other provider it reloads that provider's key
// from the store, which also resets its connection state.
QCoro::Task<> AiSettingsService::switchProvider(AiProviderType provider)
{
    if (provider == m_provider)
        co_return;
    QPointer<AiSettingsService> self(this);
    m_provider = provider;
    co_await _loadKey(provider);
    if (!self)
        co_return;
    _writeConfigFile();
    notifyListeners();
}

// Serves the cached key when there is one. Otherwise it reads the store and caches the result only
// if the service still exists; a missing key gives an empty string, not an exception.
QCoro::Task<QString> AiSettingsService::getApiKey(std::optional<AiProviderType> which)
{
    const AiProviderType provider = which.value_or(m_provider);
    if (!slotOf(provider).cachedKey.isEmpty())
        co_return slotOf(provider).cachedKey;
    QPointer<AiSettingsService> self(this);
    const std::optional<QString> key = co_await _readStoredKey(provider);
    if (!key)
        co_return QString();
    if (self) {
        slotOf(provider).cachedKey = *key;
        slotOf(provider).keySaved = true;
    }
    co_return *key;
}

// Memory is cleared before the awaits, so getters already report no key while the store removal
// runs. Gemini also loses its legacy entry and any plain key waiting to migrate.
QCoro::Task<> AiSettingsService::removeApiKey(AiProviderType provider)
{
    QPointer<AiSettingsService> self(this);
    ProviderSlot &s = slotOf(provider);
    s.cachedKey.clear();
    s.keySaved = false;
    s.state = AiConnectionState::notConfigured;
    s.lastVerifiedAt.reset();
    s.verifiedModel.reset();
    s.lastError.reset();
    if (provider == AiProviderType::gemini) {
        // The user wants no Gemini key: an old plain one waiting to move goes too.
        m_keepPlainKey = false;
        m_plainKey.clear();
    }
    auto &storage = SecureStorageService::instance();
    co_await storage.remove(ai_provider::secureStorageKey(provider));
    if (provider == AiProviderType::gemini)
        co_await storage.remove(ai_provider::kLegacyGeminiKey);
    if (!self)
        co_return;
    _writeConfigFile();
    notifyListeners();
}

void AiSettingsService::setConnecting(AiProviderType provider)
{
    slotOf(provider).state = AiConnectionState::connecting;
    slotOf(provider).lastError.reset();
    notifyListeners();
}

// The error message is replaced on every call, so nullopt clears it. The verify time and verified
// model change only on connectedVerified, where a missing verifiedModel falls back to the
// configured model.
void AiSettingsService::setConnectionState(AiProviderType provider, AiConnectionState state,
                                           std::optional<QString> errorMessage,
                                           std::optional<QString> verifiedModel)
{
    ProviderSlot &s = slotOf(provider);
    s.state = state;
    s.lastError = std::move(errorMessage);
    if (state == AiConnectionState::connectedVerified) {
        s.lastVerifiedAt = nowLocal();
        s.verifiedModel = verifiedModel.value_or(modelName(provider));
    }
    notifyListeners();
}

// Saturates at INT32_MAX. Only the two changed fields are patched into the existing file, and when
// no file exists yet nothing is written.
void AiSettingsService::incrementQueryCount()
{
    if (m_queryCount < INT32_MAX)
        ++m_queryCount;
    m_lastDataRefresh = nowLocal();
    try {
        const QString path = configFilePath();
        if (!path.isEmpty() && QFile::exists(path)) {
            ordered_json document = readJsonFile(path);
            if (document.is_object()) {
                document["monthlyAiQueryCount"] = m_queryCount;
                document["lastDataRefresh"] = utf8(toIsoText(*m_lastDataRefresh));
                writeJsonFile(path, document);
            }
        }
    } catch (const std::exception &) {
        // The count in memory is what matters; the file catches up at the next full write.
    }
    notifyListeners();
}

// Offline mode reports notConfigured whatever is stored; storedState returns the raw value.
AiConnectionState AiSettingsService::connectionState() const
{
    if (m_mode == AiMode::offlineOnly)
        return AiConnectionState::notConfigured;
    return slotOf(m_provider).state;
}

bool AiSettingsService::isCloudVerified() const
{
    if (m_mode != AiMode::hybridCloud || connectionState() != AiConnectionState::connectedVerified)
        return false;
    // A keyless server is verified only on this machine; a remote one needs a key.
    return hasSavedKey() || (m_provider == AiProviderType::customOpenAiCompatible &&
                             ai_endpoint::isLocalEndpoint(apiEndpoint()));
}

// An empty stored model falls back to the provider default, as happens after a blank top-level
// value in a file without providersConfig.
QString AiSettingsService::modelName(AiProviderType provider) const
{
    const QString &stored = slotOf(provider).model;
    return stored.isEmpty() ? ai_provider::defaultModel(provider) : stored;
}

QString AiSettingsService::apiEndpoint(AiProviderType provider) const
{
    const QString &stored = slotOf(provider).endpoint;
    return stored.isEmpty() ? ai_provider::defaultEndpoint(provider) : stored;
}

// Rebuilds the whole file from memory. The top-level apiEndpoint and modelName mirror the current
// provider, matching the flat layout _readConfigFile falls back to. Failures are logged and never
// thrown.
void AiSettingsService::_writeConfigFile()
{
    try {
        const QString path = configFilePath();
        if (path.isEmpty())
            return;
        ordered_json document;
        document["mode"] = utf8(ai_provider::modeText(m_mode));
        document["provider"] = utf8(ai_provider::configKey(m_provider));
        document["apiEndpoint"] = utf8(apiEndpoint());
        document["modelName"] = utf8(modelName());
        document["hasSavedKey"] = hasSavedKey();
        ordered_json providers = ordered_json::object();
        for (AiProviderType provider : kAllAiProviders) {
            ordered_json member;
            member["apiEndpoint"] = utf8(apiEndpoint(provider));
            member["modelName"] = utf8(modelName(provider));
            member["hasSavedKey"] = hasSavedKey(provider);
            providers[utf8(ai_provider::configKey(provider))] = member;
        }
        document["providersConfig"] = providers;
        document["enableInventoryAlerts"] = m_inventoryAlerts;
        document["enablePaymentReminders"] = m_paymentReminders;
        document["monthlyAiQueryCount"] = m_queryCount;
        document["lastDataRefresh"] =
            m_lastDataRefresh ? ordered_json(utf8(toIsoText(*m_lastDataRefresh))) : ordered_json(nullptr);
        // An old key the credential store could not take yet stays where it was, never lost.
        if (m_keepPlainKey && !m_plainKey.isEmpty())
            document["apiKey"] = utf8(m_plainKey);
        writeJsonFile(path, document);
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("Error saving AI config file: ") + errorText(e));
    }
}
