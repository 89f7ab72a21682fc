/*
 * Keeps one process-wide service that decides reachability by trying each probe address over HTTP,
 * then resolving each DNS name, stopping at the first success. A finished check records its time,
 * sets the status, re-arms a single-shot timer whose timeout starts the next check, and notifies
 * when the status changes. Checks never overlap. While offline the delay grows after each failed
 * check, and one success returns it to the floor.
 */
#include "services/connectivity_service.h"

#include "core/app_config.h"
#include "core/debug_log.h"
#include "services/net/http_client.h"

#include <QHostInfo>
#include <QPointer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Holds the single instance; after resetForTesting empties it, the next instance call builds a
// fresh one that rereads the configuration.
std::unique_ptr<ConnectivityService> &slot()
{
    static std::unique_ptr<ConnectivityService> s;
    return s;
}

// An unset key gives an empty list, so the caller keeps its defaults; blank items between commas
// are dropped.
QStringList listSetting(const QString &key)
{
    QStringList items;
    for (const QString &part : AppConfig::value(key).value_or(QString()).split(QLatin1Char(','))) {
        if (!part.trimmed().isEmpty())
            items.append(part.trimmed());
    }
    return items;
}

} // namespace

ConnectivityService::Settings ConnectivityService::Settings::fromConfig()
{
    Settings settings;
    const QStringList urls = listSetting(QStringLiteral("CONNECTIVITY_PROBE_URLS"));
    // Any listed address replaces all the defaults, even if every one is then rejected; then no
    // probe addresses remain and checks rely on the DNS names alone.
    if (!urls.isEmpty()) {
        settings.probeUrls.clear();
        for (const QString &text : urls) {
            const QUrl url(text);
            if (url.isValid() &&
                (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
                settings.probeUrls.append(url);
            else
                debugLog(QStringLiteral("[ConnectivityService] Ignoring probe address: ") + text);
        }
    }
    const QStringList hosts = listSetting(QStringLiteral("CONNECTIVITY_DNS_HOSTS"));
    if (!hosts.isEmpty())
        settings.dnsHosts = hosts;
    return settings;
}

ConnectivityService &ConnectivityService::instance()
{
    if (!slot())
        slot().reset(new ConnectivityService());
    return *slot();
}

void ConnectivityService::resetForTesting()
{
    slot().reset();
}

ConnectivityService::ConnectivityService()
    : m_settings(Settings::fromConfig())
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { checkConnectivity(); });
}

QString ConnectivityService::tooltipLabel() const
{
    switch (m_status) {
    case NetworkStatus::checking:
        return QStringLiteral("Checking connection...");
    case NetworkStatus::online:
        return QStringLiteral("Online");
    case NetworkStatus::offline:
        break;
    }
    return QStringLiteral("Offline");
}

// Answers the full interval the running timer was started with, not the time left on it.
std::optional<int> ConnectivityService::nextCheckSeconds() const
{
    if (!m_timer.isActive())
        return std::nullopt;
    return m_scheduledSeconds;
}

QCoro::Task<> ConnectivityService::init()
{
    co_await checkConnectivity();
}

void ConnectivityService::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        checkConnectivity();
}

QCoro::Task<> ConnectivityService::recheck()
{
    co_await checkConnectivity();
}

QCoro::Task<bool> ConnectivityService::checkConnectivity()
{
    // A call made while a check awaits its probes gets the present status instead of starting
    // another probe.
    if (m_checking)
        co_return isOnline();
    m_checking = true;
    QPointer<ConnectivityService> self(this);

    bool reachable = false;
    QString failure;
    try {
        reachable = co_await _verifyActualInternetAccess();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // The service may be destroyed while the probes are awaited, for example by resetForTesting;
    // then no member may be touched.
    if (!self)
        co_return false;

    m_lastChecked = QDateTime::currentDateTime();
    // A thrown probe counts as offline, leaves the back-off as it was and notifies even when the
    // status was already offline.
    if (!failure.isEmpty()) {
        debugLog(QStringLiteral("[ConnectivityService] Probe notice: ") + failure);
        m_status = NetworkStatus::offline;
        m_checking = false;
        _scheduleNextCheck();
        notifyListeners();
        co_return false;
    }

    // Failed checks grow the back-off by half, rounded down and kept between floor and ceiling: 4,
    // 6, 9, 13, 19, 28, then 30 until a check succeeds.
    if (reachable)
        m_backoffSeconds = kBackoffFloorSeconds;
    else
        m_backoffSeconds = static_cast<int>(std::floor(std::min(
            std::max(m_backoffSeconds * 1.5, double(kBackoffFloorSeconds)), double(kBackoffCeilingSeconds))));
    const NetworkStatus next = reachable ? NetworkStatus::online : NetworkStatus::offline;
    // The first result always differs from the starting checking status, so the first check
    // notifies.
    const bool changed = next != m_status;
    m_status = next;
    m_checking = false;
    _scheduleNextCheck();
    if (changed)
        notifyListeners();
    co_return reachable;
}

void ConnectivityService::_scheduleNextCheck()
{
    m_timer.stop();
    // After a check the status is online or offline. With the default one-second unit, a back-off
    // of 6 starts the timer at 6000 ms.
    m_scheduledSeconds = m_status == NetworkStatus::offline ? m_backoffSeconds : kOnlineIntervalSeconds;
    m_timer.start(m_settings.second * m_scheduledSeconds);
}

QCoro::Task<bool> ConnectivityService::_verifyActualInternetAccess()
{
    QPointer<ConnectivityService> self(this);
    // Walks a copy, so setSettings during an await cannot change the lists being walked; with both
    // lists empty the answer is unreachable.
    const Settings settings = m_settings;
    for (const QUrl &url : settings.probeUrls) {
        if (co_await _probeUrl(url))
            co_return true;
        if (!self)
            co_return false;
    }
    for (const QString &host : settings.dnsHosts) {
        if (co_await _resolves(host))
            co_return true;
        if (!self)
            co_return false;
    }
    co_return false;
}

QCoro::Task<bool> ConnectivityService::_probeUrl(QUrl url)
{
    net::HttpRequest request = net::HttpRequest::get(url);
    request.setHeader(QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Korvane-Connectivity/1.0"));
    request.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));
    // Redirects are not followed, so a 3xx answer counts as unreachable, like every status other
    // than 200 and 204.
    request.headersTimeout = m_settings.probeTimeout;
    request.bodyTimeout = m_settings.probeTimeout;
    request.maxBodyBytes = 64 * 1024;
    const net::HttpResult result = co_await net::HttpClient::send(request);
    co_return result.error == net::HttpError::None && (result.status == 200 || result.status == 204);
}

QCoro::Task<bool> ConnectivityService::_resolves(QString host)
{
    // The timer ends the wait either way: at the time limit, or at once when the answer comes.
    QTimer wait;
    wait.setSingleShot(true);
    bool found = false;
    bool answered = false;
    // The timer is the callback's context, so its destruction at the end drops the callback. Null
    // addresses do not count as found.
    const int id = QHostInfo::lookupHost(host, &wait, [&found, &answered, &wait](const QHostInfo &info) {
        const QList<QHostAddress> addresses = info.addresses();
        found = info.error() == QHostInfo::NoError &&
                std::any_of(addresses.cbegin(), addresses.cend(),
                            [](const QHostAddress &a) { return !a.isNull(); });
        answered = true;
        wait.start(0);
    });
    // If the callback already ran, its zero-delay start stands; otherwise the wait is capped at
    // the probe limit.
    if (!answered)
        wait.start(m_settings.probeTimeout);
    co_await wait;
    // Ends a lookup still running after the limit, so it does not outlive this check.
    QHostInfo::abortHostLookup(id);
    co_return found;
}
