/*
 * Runs the update cycle as a process-wide service. Timers and callers trigger checkForUpdates,
 * which fetches the channel's manifest over HTTP, validates it through _readManifest and sets
 * m_status. downloadAndVerify streams the offered installer into a private file while hashing it,
 * and records its path once the size and SHA-256 checks pass. installUpdateAndRestart hashes that
 * file again, backs up and closes the database, launches the installer and exits. The steps share
 * the status, error and manifest members, publish each change through notifyListeners, and use the
 * check generation counter and QPointer guards to detect a stale answer or a destroyed service
 * after an await.
 */
#include "services/updater/update_service.h"

#include "core/app_config.h"
#include "core/clock.h"
#include "core/debug_log.h"
#include "database/database_helper.h"
#include "services/net/http_client.h"
#include "services/updater/installer_files.h"
#include "services/updater/manifest_signature.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <cerrno>
#include <cstring>

namespace {

// Default manifest location; manifestUrlFor appends the channel text and "/release_manifest.json"
// when no address is configured.
const QString kReleaseBase =
    QStringLiteral("https://raw.githubusercontent.com/nimbric/korvane-trade-desk-releases/main/releases/");

// Holds the single instance. instance() creates it on first use, and resetForTesting destroys it
// so the next call builds a fresh one with default state.
std::unique_ptr<UpdateService> &slot()
{
    static std::unique_ptr<UpdateService> s;
    return s;
}

// Platform name shown in the User-Agent; other systems fall back to Qt's kernel type string.
QString platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    return QSysInfo::kernelType();
#endif
}

// Maps the client's failure to an UpdateError kind, which _humanizeError later turns into
// user-facing text and an error type. Unlisted errors become Other and keep the client's text.
UpdateError transportError(const net::HttpResult &result)
{
    switch (result.error) {
    case net::HttpError::Connection:
        return UpdateError(UpdateError::Kind::Network, result.errorText);
    case net::HttpError::Timeout:
        return UpdateError(UpdateError::Kind::Timeout, result.errorText);
    case net::HttpError::Cancelled:
        return UpdateError(UpdateError::Kind::Cancelled, result.errorText);
    default:
        return UpdateError(UpdateError::Kind::Other, result.errorText);
    }
}

// Only https, or plain http to this machine; a manifest names the installer and its digest.
void checkManifestAddress(const QUrl &url)
{
    // Refuses addresses that do not parse or have no host before any request is made. They are
    // raised as Format errors, so a manual check reports invalid metadata.
    if (!url.isValid() || url.host().isEmpty())
        throw UpdateError(UpdateError::Kind::Format,
                          QStringLiteral("Invalid update manifest address: \"%1\"").arg(url.toString()));
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 &&
        !(url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
          update_urls::isLoopbackHost(url.host())))
        throw UpdateError(UpdateError::Kind::Format,
                          QStringLiteral("Insecure update manifest address: \"%1\". HTTPS is required (plain "
                                         "http only for localhost).")
                              .arg(url.toString()));
}

} // namespace

UpdateService &UpdateService::instance()
{
    if (!slot())
        slot().reset(new UpdateService());
    return *slot();
}

void UpdateService::resetForTesting()
{
    slot().reset();
}

// The launcher and exit hooks default to the real actions and can be replaced through the setters;
// the current version is read once here.
UpdateService::UpdateService()
    : m_launcher(&installer_files::startDetached)
    , m_exit([](int code) { QCoreApplication::exit(code); })
    , m_currentVersion(SemanticVersion::current())
{
    // Periodic checks run as background checks, so their failures leave the shown state untouched.
    connect(&m_periodic, &QTimer::timeout, this, [this] { checkForUpdates(false); });
    m_first.setSingleShot(true);
    // The delayed first check runs only while the status is still idle. A manual check or a
    // channel change before it fires moves the status on, and the first check is then skipped.
    connect(&m_first, &QTimer::timeout, this, [this] {
        if (m_status == UpdateStatus::idle)
            checkForUpdates(false);
    });
}

// Stopping and starting again means a repeated init restarts the interval and schedules another
// first check.
void UpdateService::init(UpdateChannel channel)
{
    m_channel = channel;
    m_periodic.stop();
    m_periodic.start(m_settings.checkInterval);
    m_first.start(m_settings.firstCheckDelay);
}

bool UpdateService::isBusy() const
{
    return m_status == UpdateStatus::downloading || m_status == UpdateStatus::verifying ||
           m_status == UpdateStatus::installing;
}

// A configured address for the channel wins after trimming. A blank or absent one falls back to
// the default base plus "production" or "test". The address is not validated here;
// checkManifestAddress does that during the check.
QUrl UpdateService::manifestUrlFor(UpdateChannel channel) const
{
    const auto configured = channel == UpdateChannel::test ? AppConfig::updateManifestUrlTest()
                                                           : AppConfig::updateManifestUrlProduction();
    if (configured && !configured->trimmed().isEmpty())
        return QUrl(configured->trimmed());
    return QUrl(kReleaseBase + update_channel::textValue(channel) + QStringLiteral("/release_manifest.json"));
}

// A blank or whitespace-only key counts as none.
bool UpdateService::requiresSignature() const
{
    const auto key = AppConfig::value(QStringLiteral("UPDATE_PUBLIC_KEY"));
    return key && !key->trimmed().isEmpty();
}

QString UpdateService::userAgent()
{
    return QStringLiteral("Korvane-TradeDesk/") + SemanticVersion::current().displayVersion() +
           QStringLiteral(" (") + platformName() + QLatin1Char(')');
}

// Also sets m_errorType for the kinds it recognises. Http, Cancelled and Other leave it as the
// caller set it, which is how the 404 and 5xx branches keep manifestNotFound and
// serverUnavailable.
QString UpdateService::_humanizeError(const UpdateError &error)
{
    switch (error.kind()) {
    case UpdateError::Kind::Network:
        m_errorType = UpdateErrorType::networkUnavailable;
        return QStringLiteral("Network connection unavailable. Please check your internet connection.");
    case UpdateError::Kind::Timeout:
        m_errorType = UpdateErrorType::serverUnavailable;
        return QStringLiteral("Update server unavailable (connection timed out). Please try again later.");
    case UpdateError::Kind::Format:
        m_errorType = UpdateErrorType::invalidMetadata;
        return QStringLiteral("Invalid or untrusted release metadata: ") + error.message();
    case UpdateError::Kind::Integrity:
        m_errorType = UpdateErrorType::integrityFailed;
        return error.message();
    default:
        return error.message();
    }
}

// Does not notify; each caller calls notifyListeners afterwards.
void UpdateService::_fail(const UpdateError &error)
{
    m_status = UpdateStatus::error;
    m_errorMessage = _humanizeError(error);
}

// Every failure comes out as a Format UpdateError, so checkForUpdates needs only one catch for bad
// responses.
UpdateManifest UpdateService::_readManifest(const QByteArray &body, UpdateChannel channel) const
{
    const auto format = [](const QString &text) { return UpdateError(UpdateError::Kind::Format, text); };
    const QString text = QString::fromUtf8(body);
    // A body of only whitespace is reported as empty rather than as a JSON parse error.
    if (text.trimmed().isEmpty())
        throw format(QStringLiteral("Empty manifest response received from update server."));
    nlohmann::json object;
    try {
        object = nlohmann::json::parse(body.constBegin(), body.constEnd());
    } catch (const nlohmann::json::exception &e) {
        throw format(QStringLiteral("Malformed JSON received from update server: ") +
                     QString::fromUtf8(e.what()));
    }
    if (!object.is_object())
        throw format(QStringLiteral("Expected JSON object in update manifest response."));
    try {
        // Checked on the raw parsed object before fromJson, with the configured key, or with
        // nothing when none is set.
        manifest_signature::checkManifest(object, AppConfig::value(QStringLiteral("UPDATE_PUBLIC_KEY")));
        UpdateManifest manifest = UpdateManifest::fromJson(object);
        // A manifest that is valid but for the other channel is refused, for example a test
        // manifest served at the production address.
        if (manifest.channel != channel)
            throw FormatError(
                QStringLiteral("Manifest channel \"%1\" does not match active channel \"%2\". Update "
                               "rejected.")
                    .arg(update_channel::textValue(manifest.channel), update_channel::textValue(channel)));
        return manifest;
    } catch (const FormatError &e) {
        throw format(e.message());
    }
}

QCoro::Task<> UpdateService::checkForUpdates(bool manual)
{
    // Only one check runs at a time, and none during download, verification or installation; an
    // extra call returns at once without notifying.
    if (m_status == UpdateStatus::checking || isBusy())
        co_return;
    // Saved so a background failure can restore exactly what was shown before the check began.
    const UpdateStatus statusBefore = m_status;
    const UpdateErrorType typeBefore = m_errorType;
    const std::optional<QString> messageBefore = m_errorMessage;
    // The number this check answers to. setChannel bumps the counter, and its new check bumps it
    // again, so a result arriving afterwards is dropped.
    const quint64 generation = ++m_checkGeneration;
    // The channel is fixed for this check; the manifest is compared against it, not against a
    // channel changed meanwhile.
    const UpdateChannel channel = m_channel;
    m_status = UpdateStatus::checking;
    m_errorType = UpdateErrorType::none;
    m_errorMessage.reset();
    notifyListeners();

    // The service can be destroyed, for example through resetForTesting, while the request is in
    // flight; self is then null.
    QPointer<UpdateService> self(this);
    try {
        const QUrl url = manifestUrlFor(channel);
        checkManifestAddress(url);
        net::HttpRequest request = net::HttpRequest::get(url);
        request.setHeader("User-Agent", userAgent().toUtf8());
        request.setHeader("Accept", "application/json");
        request.headersTimeout = m_settings.manifestTimeout;
        request.bodyTimeout = m_settings.manifestTimeout;
        // Caps the manifest body at 1 MiB.
        request.maxBodyBytes = 1024 * 1024;
        const net::HttpResult result = co_await net::HttpClient::send(request);
        // Gone, or superseded by a change of channel: this answer is for nobody.
        if (!self || generation != m_checkGeneration)
            co_return;
        // Transport failures are handled before any status check; m_lastChecked is set only once
        // the server has answered.
        if (result.error != net::HttpError::None)
            throw transportError(result);
        m_lastChecked = nowLocal();
        const QString channelText = update_channel::textValue(channel);
        if (result.status == 404) {
            // Set before throwing because _humanizeError leaves the type alone for Http errors; a
            // background check then restores the previous type anyway.
            m_errorType = UpdateErrorType::manifestNotFound;
            throw UpdateError(
                UpdateError::Kind::Http,
                QStringLiteral("Release manifest not found (HTTP 404). No release has been published "
                               "to the \"%1\" channel yet.")
                    .arg(channelText));
        }
        if (result.status >= 500) {
            m_errorType = UpdateErrorType::serverUnavailable;
            throw UpdateError(UpdateError::Kind::Http,
                              QStringLiteral("Update server unavailable (HTTP %1). Please try again later.")
                                  .arg(result.status));
        }
        // Any other non-200 answer, such as 3xx or a 4xx other than 404, counts as server
        // unavailable.
        if (result.status != 200) {
            m_errorType = UpdateErrorType::serverUnavailable;
            throw UpdateError(UpdateError::Kind::Http,
                              QStringLiteral("Update check failed with HTTP %1.").arg(result.status));
        }
        UpdateManifest manifest = _readManifest(result.body, channel);
        // Only a strictly newer version counts; an equal or older release reports up to date.
        const bool newer = manifest.version.isNewerThan(m_currentVersion);
        // The release already downloaded and verified stays ready to install.
        const bool alreadyReady = statusBefore == UpdateStatus::readyToInstall && m_installerPath &&
                                  m_downloadManifest && m_downloadManifest->version == manifest.version &&
                                  m_downloadManifest->sha256 == manifest.sha256 &&
                                  m_downloadManifest->byte_size == manifest.byte_size &&
                                  m_downloadManifest->download_url == manifest.download_url;
        // The new manifest replaces the old one in every outcome, readyToInstall included.
        m_manifest = std::move(manifest);
        m_errorType = UpdateErrorType::none;
        if (alreadyReady) {
            m_status = UpdateStatus::readyToInstall;
        } else if (newer) {
            m_status = UpdateStatus::updateAvailable;
            // A newly offered release clears an earlier remind-later, even when the version is the
            // same.
            m_remindLaterRequested = false;
        } else {
            m_status = UpdateStatus::upToDate;
        }
    } catch (const UpdateError &error) {
        debugLog(QStringLiteral("[UpdateService] Update check notice: ") + error.message());
        // A manual check shows the humanized error; a background check restores the saved state.
        if (manual) {
            _fail(error);
        } else {
            // A background failure leaves what the user saw before it.
            m_status = statusBefore;
            m_errorType = typeBefore;
            m_errorMessage = messageBefore;
        }
    }
    // Also reached after a background failure, so listeners see the status leave checking.
    notifyListeners();
}

void UpdateService::setChannel(UpdateChannel channel)
{
    // Ignored when the channel is unchanged and during download, verification or installation.
    if (channel == m_channel || isBusy())
        return;
    m_channel = channel;
    // Invalidates any check still waiting for an answer on the old channel. Because the status is
    // reset to idle, that check being in checking does not block the manual check started below.
    ++m_checkGeneration;
    m_manifest.reset();
    m_status = UpdateStatus::idle;
    m_errorType = UpdateErrorType::none;
    m_errorMessage.reset();
    m_remindLaterRequested = false;
    notifyListeners();
    checkForUpdates(true);
}

void UpdateService::remindLater()
{
    // Only records the request for listeners; the next newly offered release clears it.
    m_remindLaterRequested = true;
    notifyListeners();
}

// Deletes the file from disk as well as forgetting its path.
void UpdateService::_forgetInstaller()
{
    if (m_installerPath) {
        QFile::remove(*m_installerPath);
        m_installerPath.reset();
    }
}

QCoro::Task<QString> UpdateService::downloadAndVerify()
{
    // Throws before any state changes when there is no manifest, or when another download,
    // verification or installation is running.
    if (!m_manifest)
        throw UpdateError(UpdateError::Kind::Other,
                          QStringLiteral("No update manifest available to download"));
    if (isBusy())
        throw UpdateError(UpdateError::Kind::Other, QStringLiteral("An update is already being downloaded."));
    // A copy: a later check may replace the held manifest, never the one this download answers to.
    const UpdateManifest manifest = *m_manifest;
    // Recorded first, so alreadyReady and installUpdateAndRestart compare against this manifest
    // even if m_manifest is replaced later.
    m_downloadManifest = manifest;
    // Any earlier installer, verified or not, is deleted before a new download starts.
    _forgetInstaller();
    m_status = UpdateStatus::downloading;
    m_errorType = UpdateErrorType::none;
    m_downloadProgress = 0.0;
    m_bytesReceived = 0;
    m_totalBytes = manifest.byte_size;
    m_errorMessage.reset();
    notifyListeners();

    QPointer<UpdateService> self(this);
    // Shared with the client and kept in m_download so cancelDownload can abort this transfer.
    const auto handle = std::make_shared<net::DownloadHandle>();
    m_download = handle;
    QString path;
    QFile file;
    try {
        try {
            // Failures from installer_files arrive as std::runtime_error and are wrapped again so
            // the outer catch cleans up.
            path = QDir(installer_files::privateFolder())
                       .filePath(installer_files::installerFileName(manifest.version));
        } catch (const std::runtime_error &e) {
            throw UpdateError(UpdateError::Kind::Other, QString::fromUtf8(e.what()));
        }
        // Removes a leftover from an earlier attempt first, so NewOnly below does not fail on it.
        QFile::remove(path);
        file.setFileName(path);
        // NewOnly refuses whatever still sits at the path, a symbolic link included.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw UpdateError(UpdateError::Kind::Other,
                              QStringLiteral("Could not save the installer: ") + file.errorString());

        // The data is hashed as it arrives, so verification needs no second read of the file.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        qint64 received = 0;
        bool oversize = false;
        QString writeError;
        // Returning false tells the client to stop. The reason is recorded in oversize or
        // writeError and checked after the await.
        const auto sink = [&](const QByteArray &chunk) {
            // Checked before writing, so no byte beyond byte_size reaches the disk. With byte_size
            // 1000, 900 received and a 200-byte chunk, none of that chunk is written.
            if (received + chunk.size() > manifest.byte_size) {
                oversize = true;
                return false;
            }
            // Cleared so that a stale errno left by an earlier call is not reported as the cause
            // of this write's failure.
            errno = 0;
            if (file.write(chunk) != chunk.size()) {
                // The system's reason ("No space left on device", "File too large") says more than Qt's.
                const int code = errno;
                writeError = code ? QString::fromLocal8Bit(std::strerror(code)) : file.errorString();
                return false;
            }
            hash.addData(chunk);
            received += chunk.size();
            // Progress is written to the service only while it exists; the file and hash are
            // locals of this coroutine.
            if (self) {
                m_bytesReceived = received;
                // Fraction of the manifest size, clamped to 0..1; 250 of 1000 bytes gives 0.25.
                m_downloadProgress =
                    m_totalBytes > 0 ? qBound(0.0, double(received) / m_totalBytes, 1.0) : 0.0;
                notifyListeners();
            }
            return true;
        };
        net::HttpRequest request = net::HttpRequest::get(manifest.download_url);
        request.setHeader("User-Agent", userAgent().toUtf8());
        request.headersTimeout = m_settings.downloadHeadersTimeout;
        request.bodyTimeout = m_settings.downloadStallTimeout;
        request.maxBodyBytes = 64 * 1024;
        request.followRedirects = true;
        request.maxRedirects = 5;
        const net::HttpResult result = co_await net::HttpClient::download(request, sink, handle);
        // Checked first, so after a cancel any error the aborted transfer reports is replaced by
        // Cancelled.
        if (!self || handle->isAborted())
            throw UpdateError(UpdateError::Kind::Cancelled, QStringLiteral("Download cancelled."));
        // The sink's own reasons are checked before the client's error, which stopping the sink
        // may also have caused, so the specific message wins.
        if (oversize)
            throw UpdateError(
                UpdateError::Kind::Integrity,
                QStringLiteral("Security check failed: The installer is larger than the expected %1 "
                               "bytes.")
                    .arg(manifest.byte_size));
        if (!writeError.isEmpty())
            throw UpdateError(UpdateError::Kind::Other,
                              QStringLiteral("Could not save the installer: ") + writeError);
        if (result.error != net::HttpError::None)
            throw transportError(result);
        if (result.status != 200)
            throw UpdateError(UpdateError::Kind::Http,
                              QStringLiteral("Failed to download installer. HTTP %1").arg(result.status));
        // Closing flushes and can fail on its own, for example on a full disk, so the error is
        // checked after it.
        file.close();
        if (file.error() != QFileDevice::NoError)
            throw UpdateError(UpdateError::Kind::Other,
                              QStringLiteral("Could not save the installer: ") + file.errorString());

        m_status = UpdateStatus::verifying;
        notifyListeners();
        // Three figures must agree: the size on disk, the bytes passed to the sink and the
        // manifest's byte_size. A short body gives, for example, 800 received against 1000
        // expected.
        const qint64 length = QFileInfo(path).size();
        const QString digest = QString::fromLatin1(hash.result().toHex());
        if (length != manifest.byte_size || received != length)
            throw UpdateError(UpdateError::Kind::Integrity,
                              QStringLiteral("Security check failed: Expected installer size %1 bytes, but "
                                             "received %2 bytes.")
                                  .arg(manifest.byte_size)
                                  .arg(length));
        // toHex yields lower-case hex, which matches the lower-cased sha256 stored by fromJson.
        if (digest != manifest.sha256)
            throw UpdateError(
                UpdateError::Kind::Integrity,
                QStringLiteral("Security check failed: Cryptographic SHA-256 mismatch!\nExpected: %1\n"
                               "Calculated: %2")
                    .arg(manifest.sha256, digest));
#ifndef Q_OS_WIN
        // The owner alone may run it.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
#endif
        // The path is recorded only now, so installUpdateAndRestart never sees an unverified file.
        m_installerPath = path;
        m_status = UpdateStatus::readyToInstall;
        m_errorType = UpdateErrorType::none;
        // Cleared only when no other download has replaced the handle meanwhile.
        if (m_download == handle)
            m_download.reset();
        notifyListeners();
        co_return path;
    } catch (const UpdateError &error) {
        // The partial or rejected file is closed and deleted; m_installerPath was never set for
        // it.
        file.close();
        if (!path.isEmpty())
            QFile::remove(path);
        if (self && m_download == handle)
            m_download.reset();
        // A cancelled download was already put back by cancelDownload.
        if (self && error.kind() != UpdateError::Kind::Cancelled) {
            debugLog(QStringLiteral("[UpdateService] Download notice: ") + error.message());
            _fail(error);
            notifyListeners();
        }
        // Rethrown so the awaiting caller sees the failure as well.
        throw;
    }
}

void UpdateService::cancelDownload()
{
    // Also deletes a verified installer, not only a partial one. The status returns to update
    // available while a manifest is held, and to idle otherwise.
    if (m_download) {
        m_download->abort();
        m_download.reset();
    }
    _forgetInstaller();
    m_status = m_manifest ? UpdateStatus::updateAvailable : UpdateStatus::idle;
    m_errorType = UpdateErrorType::none;
    m_errorMessage.reset();
    m_downloadProgress = 0.0;
    m_bytesReceived = 0;
    notifyListeners();
}

QCoro::Task<> UpdateService::installUpdateAndRestart()
{
    // Requires a completed downloadAndVerify; otherwise it throws before touching any state.
    if (!m_installerPath || !QFileInfo::exists(*m_installerPath))
        throw UpdateError(UpdateError::Kind::Other,
                          QStringLiteral("Verified installer executable not found. Please download first."));
    // A second call while installing returns quietly.
    if (m_status == UpdateStatus::installing)
        co_return;
    const QString path = *m_installerPath;
    // Prefers the manifest the installer was downloaded from, since a later check may have
    // replaced m_manifest.
    const std::optional<UpdateManifest> manifest = m_downloadManifest ? m_downloadManifest : m_manifest;

    // Hashed again: what runs is what was verified.
    const auto digest = installer_files::digestOf(path);
    // Size and digest are computed again from the file. Any difference, or no digest at all,
    // deletes the file and fails as Integrity.
    if (!manifest || !digest || digest->size != manifest->byte_size || digest->sha256 != manifest->sha256) {
        _forgetInstaller();
        const UpdateError error(UpdateError::Kind::Integrity,
                                QStringLiteral("Security check failed: The installer changed after it was "
                                               "verified. Please download the update again."));
        _fail(error);
        notifyListeners();
        throw error;
    }

    m_status = UpdateStatus::installing;
    notifyListeners();

    const QString label =
        QStringLiteral("pre_update_") +
        installer_files::safeFileText(manifest ? manifest->version.displayVersion() : QStringLiteral("v"));
    // Backup and close failures are only logged; installation goes ahead without them.
    try {
        const auto backup = DatabaseHelper::instance().createBackup(label);
        debugLog(QStringLiteral("[UpdateService] Pre-update safety backup: ") + backup.value_or(QString()));
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("[UpdateService] Pre-update database backup notice: ") +
                 QString::fromUtf8(e.what()));
    }
    try {
        DatabaseHelper::instance().close();
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("[UpdateService] Database close notice: ") + QString::fromUtf8(e.what()));
    }

    QString reason;
    // On failure the store stays closed and m_installerPath stays set, so a later call can launch
    // the same installer again.
    if (!m_launcher(path, &reason)) {
        // The store opens again on its next use; the program keeps running.
        const UpdateError error(UpdateError::Kind::Other,
                                QStringLiteral("Could not start the installer: ") + reason);
        debugLog(QStringLiteral("[UpdateService] ") + error.message());
        // Cleared so the error type reads none, since _humanizeError sets no type for Other.
        m_errorType = UpdateErrorType::none;
        _fail(error);
        notifyListeners();
        throw error;
    }
    debugLog(QStringLiteral("[UpdateService] Installer started: ") + path);
    // Exit code 0. The default hook asks the Qt event loop to quit, so control returns here before
    // the program ends.
    m_exit(0);
}
