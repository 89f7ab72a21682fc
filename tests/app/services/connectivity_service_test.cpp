/*
 * Checks the connectivity monitor against two local fake HTTP servers and a port with no listener.
 * Each test configures the shared service instance through monitor(), runs checks to completion
 * with runTask, and then reads its status, label, schedule and the requests each server recorded.
 * Probes are tried in list order, and a DNS lookup decides only when no probe succeeds. The
 * schedule backs off after offline checks and returns to the base spacing after an online one. The
 * singleton and the app configuration are reset around every test so that no settings or status
 * leak between tests.
 */
#include "core/app_config.h"
#include "services/connectivity_service.h"
#include "support/fake_http_server.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class ConnectivityServiceTest : public ::testing::Test
{
protected:
    // Resets the singleton before anything touches it, so a test never sees the status or settings
    // left by an earlier one.
    void SetUp() override
    {
        ConnectivityService::resetForTesting();
        ASSERT_TRUE(first.listen());
        ASSERT_TRUE(second.listen());
        // The server lives only until the end of SetUp. Its destructor closes the socket, so
        // `refused` names a local port where nothing listens and connections are refused at once.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        refused = QUrl(QStringLiteral("http://127.0.0.1:%1/generate_204").arg(closed.serverPort()));
    }
    void TearDown() override
    {
        ConnectivityService::resetForTesting();
        // Needed because the configuration test loads its own file into the global config.
        AppConfig::resetForTesting();
    }

    // One schedule second lasts `second`: long enough by default that no timer fires during a test.
    ConnectivityService &monitor(QList<QUrl> urls, QStringList hosts = {},
                                 std::chrono::milliseconds second = 10s)
    {
        // The 500 ms probe timeout is what the fall-through test's delayed first probe must exceed
        // to be abandoned.
        ConnectivityService::Settings settings;
        settings.probeUrls = std::move(urls);
        settings.dnsHosts = std::move(hosts);
        settings.probeTimeout = 500ms;
        settings.second = second;
        ConnectivityService::instance().setSettings(settings);
        return ConnectivityService::instance();
    }
    QUrl firstUrl() const { return first.url(QStringLiteral("/generate_204")); }
    QUrl secondUrl() const { return second.url(QStringLiteral("/cdn-cgi/trace")); }

    FakeHttpServer first;
    FakeHttpServer second;
    QUrl refused;
};

// Builds a canned reply with a status code and an optional delay in milliseconds before it is
// sent.
FakeHttpServer::Response status(int code, int delayMs = 0)
{
    FakeHttpServer::Response r;
    r.status = code;
    r.delayMs = delayMs;
    return r;
}

} // namespace

TEST_F(ConnectivityServiceTest, AnswerOfTheFirstProbeIsEnough)
{
    first.on(QStringLiteral("/generate_204"), status(204));
    // The name is never looked up, because the first probe already succeeds.
    ConnectivityService &service = monitor({firstUrl(), secondUrl()}, {QStringLiteral("name.invalid")});
    // Before any check has run, the status is `checking` rather than online or offline.
    EXPECT_EQ(service.status(), NetworkStatus::checking);
    EXPECT_EQ(service.tooltipLabel(), QStringLiteral("Checking connection..."));

    EXPECT_TRUE(runTask(service.checkConnectivity()));
    EXPECT_EQ(service.status(), NetworkStatus::online);
    EXPECT_EQ(service.tooltipLabel(), QStringLiteral("Online"));
    EXPECT_TRUE(service.lastChecked());
    // The second server received nothing, so probing stops at the first URL that answers.
    EXPECT_EQ(second.requests().size(), 0);
    ASSERT_EQ(first.requests().size(), 1);
    EXPECT_EQ(first.requests().front().header("User-Agent"), QByteArray("Korvane-Connectivity/1.0"));
    EXPECT_EQ(first.requests().front().header("Cache-Control"), QByteArray("no-cache"));
    // After an online check the next check is set 30 schedule seconds away.
    EXPECT_EQ(service.nextCheckSeconds(), 30);
}

// The second probe is reached in every case. The last two cases show that 301 and 404 answers do
// not count as online, and that the DNS host then decides the result.
TEST_F(ConnectivityServiceTest, ProbesFallThroughInOrder)
{
    struct Case
    {
        const char *name;
        FakeHttpServer::Response first, second;
        QStringList hosts;
        bool online;
    };
    const Case cases[] = {
        {"first times out, second answers 200", status(204, 1500), status(200), {}, true},
        {"301 and 404 but the name resolves", status(301), status(404), {QStringLiteral("localhost")}, true},
        {"301 and 404 and the name does not resolve",
         status(301),
         status(404),
         {QStringLiteral("name.invalid")},
         false},
        {"server errors, nothing to resolve", status(500), status(503), {}, false},
    };
    // The servers persist across iterations while only the service is reset, so request counts
    // keep growing from case to case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConnectivityService::resetForTesting();
        first.on(QStringLiteral("/generate_204"), c.first);
        second.on(QStringLiteral("/cdn-cgi/trace"), c.second);
        // Taken before the check, so the assertion below counts only this case's request to the
        // second server.
        const int secondBefore = int(second.requests().size());
        ConnectivityService &service = monitor({firstUrl(), secondUrl()}, c.hosts);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(runTask(service.checkConnectivity()), c.online);
        EXPECT_EQ(service.isOnline(), c.online);
        EXPECT_EQ(second.requests().size(), secondBefore + 1);
        if (c.first.delayMs > 0) {
            // The first reply is delayed 1500 ms against the 500 ms probe timeout. The 490 ms
            // bound leaves a little clock slack and shows the check waited for the timeout rather
            // than failing early.
            EXPECT_GE(clock.elapsed(), 490) << "waited for the first probe's time limit";
        }
    }
}

TEST_F(ConnectivityServiceTest, OfflineChecksBackOffAndAnOnlineOneResetsTheSchedule)
{
    // With only the refused URL configured, every check is offline.
    ConnectivityService &service = monitor({refused});
    QList<int> delays;
    for (int i = 0; i < 7; ++i) {
        EXPECT_FALSE(runTask(service.checkConnectivity()));
        delays.append(service.nextCheckSeconds().value_or(-1));
    }
    // Each delay is about half again the previous one, rounded down (6, 9, 13.5 to 13, 19.5 to 19,
    // 28.5 to 28), and stops at 30.
    EXPECT_EQ(delays, (QList<int>{6, 9, 13, 19, 28, 30, 30}));
    EXPECT_EQ(service.tooltipLabel(), QStringLiteral("Offline"));

    first.on(QStringLiteral("/generate_204"), status(204));
    // Copies the current settings and changes only the probe list, so the schedule and timeouts
    // stay as they were.
    service.setSettings([&] {
        auto s = service.settings();
        s.probeUrls = {firstUrl()};
        return s;
    }());
    EXPECT_TRUE(runTask(service.checkConnectivity()));
    EXPECT_EQ(service.nextCheckSeconds(), 30);
    // After an online check the backoff starts over from 4, which the next offline delay grows
    // from (4 to 6).
    EXPECT_EQ(service.backoffSeconds(), 4);
}

TEST_F(ConnectivityServiceTest, TheTimerRunsTheChecksAtTheScheduledSpacing)
{
    QElapsedTimer clock;
    clock.start();
    QList<qint64> arrivals;
    first.on(QStringLiteral("/generate_204"), [&](const FakeHttpServer::Request &) {
        arrivals.append(clock.elapsed());
        return status(500);
    });
    // A 10 ms schedule second lets the real timer fire within the test.
    ConnectivityService &service = monitor({firstUrl()}, {}, 10ms);
    runTask(service.init());
    // Four probes give three gaps, matching the first three offline delays of 6, 9 and 13 seconds.
    ASSERT_TRUE(first.waitForRequests(4, 5000));
    // One schedule second is 10 ms here: 60, 90 and 130 ms apart, never sooner.
    const qint64 expected[] = {60, 90, 130};
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(arrivals[i + 1] - arrivals[i], expected[i] - 2) << "gap " << i;
    // Confirms the spacing grows instead of staying fixed.
    EXPECT_LT(arrivals[1] - arrivals[0], arrivals[3] - arrivals[2]);
}

TEST_F(ConnectivityServiceTest, ListenersHearOnlyChangesAndAConcurrentCheckDoesNotProbe)
{
    ConnectivityService &service = monitor({firstUrl()});
    // Counts `changed` emissions, which come only when the status actually moves.
    QSignalSpy changes(&service, &ChangeNotifier::changed);
    first.on(QStringLiteral("/generate_204"), status(500));
    runTask(service.checkConnectivity());
    runTask(service.checkConnectivity());
    // Moves from checking to offline once. The repeated offline result does not emit again.
    EXPECT_EQ(changes.count(), 1);

    // The 200 ms reply delay keeps the first check unfinished while the second one runs.
    first.on(QStringLiteral("/generate_204"), status(204, 200));
    auto running = service.checkConnectivity();
    EXPECT_FALSE(runTask(service.checkConnectivity())) << "answers from the status it has";
    EXPECT_TRUE(runTask(std::move(running)));
    // Two earlier checks plus the one running check. The concurrent call sent nothing.
    EXPECT_EQ(first.requests().size(), 3);
    runTask(service.checkConnectivity());
    // Only the move to online emitted. The check at 179 stayed online, yet it still probed, making
    // four requests.
    EXPECT_EQ(changes.count(), 2);

    // Coming back to the front checks again.
    service.didChangeAppLifecycleState(Qt::ApplicationActive);
    // The fifth request comes from the check started by becoming active.
    EXPECT_TRUE(first.waitForRequests(5, 3000));
}

TEST_F(ConnectivityServiceTest, ProbeTargetsComeFromTheConfiguration)
{
    // With no configuration file loaded, the built-in defaults apply: two https probes and at
    // least one DNS host.
    const ConnectivityService::Settings defaults = ConnectivityService::Settings::fromConfig();
    ASSERT_EQ(defaults.probeUrls.size(), 2);
    EXPECT_EQ(defaults.probeUrls[0].path(), QStringLiteral("/generate_204"));
    EXPECT_EQ(defaults.probeUrls[1].path(), QStringLiteral("/cdn-cgi/trace"));
    EXPECT_EQ(defaults.probeUrls[0].scheme(), QStringLiteral("https"));
    EXPECT_FALSE(defaults.dnsHosts.isEmpty());

    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral(".env"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Entries are comma-separated with surrounding spaces. The ftp URL is dropped and the rest
    // keep their order.
    file.write("CONNECTIVITY_PROBE_URLS=http://127.0.0.1:9/generate_204, ftp://nope/x "
               ",https://cdn.test/cdn-cgi/trace\n"
               "CONNECTIVITY_DNS_HOSTS=localhost,resolver.test\n");
    file.close();
    // Clears the loaded config so initFromFile starts from the written file alone.
    AppConfig::resetForTesting();
    AppConfig::initFromFile(path);
    const ConnectivityService::Settings set = ConnectivityService::Settings::fromConfig();
    EXPECT_EQ(set.probeUrls, (QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/generate_204")),
                                          QUrl(QStringLiteral("https://cdn.test/cdn-cgi/trace"))}));
    EXPECT_EQ(set.dnsHosts, (QStringList{QStringLiteral("localhost"), QStringLiteral("resolver.test")}));
}
