#pragma once

#include "core/change_notifier.h"

#include <QDateTime>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

enum class NetworkStatus
{
    checking,
    online,
    offline
};

// Whether the internet is actually reachable: probes real endpoints in turn, re-checks every 30 s while
// online and with a growing back-off while offline, and when the application comes back to the front.
// Notifies only when the status changes.
class ConnectivityService final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConnectivityService)

public:
    static constexpr int kOnlineIntervalSeconds = 30;
    static constexpr int kBackoffFloorSeconds = 4;
    static constexpr int kBackoffCeilingSeconds = 30;

    struct Settings
    {
        // Probed in order with GET; 200 or 204 counts as reachable.
        QList<QUrl> probeUrls{QUrl(QStringLiteral("https://www.gstatic.com/generate_204")),
                              QUrl(QStringLiteral("https://www.cloudflare.com/cdn-cgi/trace"))};
        // Then resolved through the operating system.
        QStringList dnsHosts{QStringLiteral("dns.google")};
        std::chrono::milliseconds probeTimeout{4000};
        // Length of one second of the schedule (tests shorten it).
        std::chrono::milliseconds second{1000};

        // CONNECTIVITY_PROBE_URLS and CONNECTIVITY_DNS_HOSTS (comma-separated) over the defaults.
        static Settings fromConfig();
    };

    static ConnectivityService &instance();
    static void resetForTesting();

    void setSettings(Settings settings) { m_settings = std::move(settings); }
    const Settings &settings() const { return m_settings; }

    // Listens for the application coming back to the front, checks, then schedules the next check.
    QCoro::Task<> init();
    QCoro::Task<bool> checkConnectivity();
    QCoro::Task<> recheck();

    NetworkStatus status() const { return m_status; }
    bool isOnline() const { return m_status == NetworkStatus::online; }
    const std::optional<QDateTime> &lastChecked() const { return m_lastChecked; }
    QString tooltipLabel() const;
    int backoffSeconds() const { return m_backoffSeconds; }
    // Seconds until the pending check; nothing when none is scheduled.
    std::optional<int> nextCheckSeconds() const;

    void didChangeAppLifecycleState(Qt::ApplicationState state);

private:
    ConnectivityService();

    QCoro::Task<bool> _verifyActualInternetAccess();
    QCoro::Task<bool> _probeUrl(QUrl url);
    QCoro::Task<bool> _resolves(QString host);
    void _scheduleNextCheck();

    Settings m_settings;
    NetworkStatus m_status = NetworkStatus::checking;
    std::optional<QDateTime> m_lastChecked;
    bool m_checking = false;
    int m_backoffSeconds = kBackoffFloorSeconds;
    int m_scheduledSeconds = 0;
    QTimer m_timer;
};
