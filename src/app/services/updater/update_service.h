#pragma once

#include "core/change_notifier.h"
#include "services/updater/semantic_version.h"
#include "services/updater/update_channel.h"
#include "services/updater/update_manifest.h"

#include <QDateTime>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace net {
class DownloadHandle;
}

enum class UpdateStatus
{
    idle,
    checking,
    upToDate,
    updateAvailable,
    downloading,
    verifying,
    readyToInstall,
    installing,
    error
};

enum class UpdateErrorType
{
    none,
    networkUnavailable,
    serverUnavailable,
    manifestNotFound,
    invalidMetadata,
    integrityFailed
};

// A failed check, download or installation; what() is the raw message, humanized by the service.
class UpdateError final : public std::runtime_error
{
public:
    enum class Kind
    {
        Network,   // no connection
        Timeout,   // a time limit passed
        Http,      // a status the step does not accept; its own message
        Format,    // manifest rules, signature, channel, manifest address
        Integrity, // size or digest; its own message
        Cancelled, // the user cancelled the download
        Other
    };
    UpdateError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
    {}
    Kind kind() const { return m_kind; }
    QString message() const { return QString::fromStdString(what()); }

private:
    Kind m_kind;
};

// Keeps the program current: reads the channel's release manifest in the background and on request,
// downloads and verifies the offered installer, then backs up and closes the store, starts the
// installer and ends the program.
class UpdateService final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateService)

public:
    struct Settings
    {
        std::chrono::milliseconds firstCheckDelay{4000};
        std::chrono::milliseconds checkInterval{14400 * 1000};
        std::chrono::milliseconds manifestTimeout{8000};
        std::chrono::milliseconds downloadHeadersTimeout{15000};
        // Longest pause between two chunks of the installer.
        std::chrono::milliseconds downloadStallTimeout{60000};
    };
    // Starts the installer without waiting; false with the reason when it could not be started.
    using InstallerLauncher = std::function<bool(const QString &path, QString *error)>;
    using ProcessExit = std::function<void(int code)>;

    static UpdateService &instance();
    static void resetForTesting();

    void setSettings(const Settings &settings) { m_settings = settings; }
    void setInstallerLauncher(InstallerLauncher launcher) { m_launcher = std::move(launcher); }
    void setProcessExit(ProcessExit exit) { m_exit = std::move(exit); }

    void init(UpdateChannel channel);
    QCoro::Task<> checkForUpdates(bool manual);
    void setChannel(UpdateChannel channel);
    void remindLater();
    // The verified installer's path; throws UpdateError.
    QCoro::Task<QString> downloadAndVerify();
    void cancelDownload();
    // Returns only when the installer could not be started (throws); otherwise the program ends.
    QCoro::Task<> installUpdateAndRestart();

    QUrl manifestUrlFor(UpdateChannel channel) const;
    QUrl manifestUrl() const { return manifestUrlFor(m_channel); }
    // Whether manifests must carry a signature by UPDATE_PUBLIC_KEY.
    bool requiresSignature() const;
    static QString userAgent();

    const SemanticVersion &currentVersion() const { return m_currentVersion; }
    UpdateChannel channel() const { return m_channel; }
    UpdateStatus status() const { return m_status; }
    UpdateErrorType errorType() const { return m_errorType; }
    const std::optional<UpdateManifest> &manifest() const { return m_manifest; }
    double downloadProgress() const { return m_downloadProgress; }
    qint64 bytesReceived() const { return m_bytesReceived; }
    qint64 totalBytes() const { return m_totalBytes; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const std::optional<QDateTime> &lastChecked() const { return m_lastChecked; }
    bool remindLaterRequested() const { return m_remindLaterRequested; }
    const std::optional<QString> &installerPath() const { return m_installerPath; }
    // Downloading, verifying or installing: no check, channel change or second download meanwhile.
    bool isBusy() const;

private:
    UpdateService();

    QString _humanizeError(const UpdateError &error);
    void _fail(const UpdateError &error);
    UpdateManifest _readManifest(const QByteArray &body, UpdateChannel channel) const;
    void _forgetInstaller();

    Settings m_settings;
    InstallerLauncher m_launcher;
    ProcessExit m_exit;
    SemanticVersion m_currentVersion;
    UpdateChannel m_channel = UpdateChannel::production;
    UpdateStatus m_status = UpdateStatus::idle;
    UpdateErrorType m_errorType = UpdateErrorType::none;
    std::optional<UpdateManifest> m_manifest;
    // The manifest the running or finished download was made from.
    std::optional<UpdateManifest> m_downloadManifest;
    double m_downloadProgress = 0.0;
    qint64 m_bytesReceived = 0;
    qint64 m_totalBytes = 0;
    std::optional<QString> m_errorMessage;
    std::optional<QDateTime> m_lastChecked;
    bool m_remindLaterRequested = false;
    std::optional<QString> m_installerPath;
    std::shared_ptr<net::DownloadHandle> m_download;
    // Bumped by every check and channel change: a check whose number is no longer current is dropped.
    quint64 m_checkGeneration = 0;
    QTimer m_periodic;
    QTimer m_first;
};
