/*
 * Exercises the HTTP client against a local fake server, covering what it sends, what it returns
 * and how failures are reported. Every outcome arrives as an HttpResult: any status code comes
 * back with its headers and body, and timeouts, oversized bodies, refused connections, dropped
 * connections and unsupported schemes are reported through `error` rather than as a thrown
 * exception.
 */
#include "services/net/http_client.h"
#include "support/fake_http_server.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

using net::HttpClient;
using net::HttpError;
using net::HttpRequest;
using net::HttpResult;
using namespace std::chrono_literals;

namespace {
class HttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }
    FakeHttpServer server;
};
} // namespace

TEST_F(HttpClientTest, SendsTheRequestAndReturnsStatusHeadersAndBodyOfAnyStatus)
{
    // A 404 with a JSON body and an extra header, to show that non-2xx replies are returned in
    // full.
    FakeHttpServer::Response teapot = FakeHttpServer::Response::json(R"({"ok":false})", 404);
    teapot.headers.append(qMakePair(QByteArray("X-Trace"), QByteArray("abc")));
    server.on(QStringLiteral("/thing"), teapot);

    // The form values include a space, '+', '=', '&' and non-ASCII text, which must survive
    // encoding and decoding unchanged.
    HttpRequest request = HttpRequest::postForm(server.url(QStringLiteral("/thing?x=1")),
                                                {{QStringLiteral("a b"), QStringLiteral("1+1=2&3")},
                                                 {QStringLiteral("name"), QStringLiteral("ரவி")}});
    request.setHeader("User-Agent", "Tester/1.0");
    const HttpResult result = runTask(HttpClient::send(request));
    EXPECT_EQ(result.error, HttpError::None);
    EXPECT_EQ(result.status, 404);
    EXPECT_FALSE(result.isSuccess());
    // The header was set as X-Trace and is read as x-trace, so lookup ignores case.
    EXPECT_EQ(result.header("x-trace"), QByteArray("abc"));
    EXPECT_EQ(result.body, QByteArray(R"({"ok":false})"));

    ASSERT_EQ(server.requests().size(), 1);
    const FakeHttpServer::Request &seen = server.requests().front();
    EXPECT_EQ(seen.method, QByteArray("POST"));
    // The query string of the URL is kept alongside the form body of the POST.
    EXPECT_EQ(seen.query.queryItemValue(QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_EQ(seen.header("user-agent"), QByteArray("Tester/1.0"));
    EXPECT_EQ(seen.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(seen.form().queryItemValue(QStringLiteral("a b"), QUrl::FullyDecoded),
              QStringLiteral("1+1=2&3"));
    EXPECT_EQ(seen.form().queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), QStringLiteral("ரவி"));
}

TEST_F(HttpClientTest, RedirectsAreReturnedUnlessAskedToFollow)
{
    server.on(QStringLiteral("/old"),
              FakeHttpServer::Response::redirect(server.url(QStringLiteral("/new")), 301));
    server.on(QStringLiteral("/new"), FakeHttpServer::Response::text("here"));
    HttpRequest request = HttpRequest::get(server.url(QStringLiteral("/old")));
    // By default the 301 itself is the result, and /new is not requested.
    EXPECT_EQ(runTask(HttpClient::send(request)).status, 301);
    request.followRedirects = true;
    // With followRedirects set, the result is the final 200 from /new.
    const HttpResult followed = runTask(HttpClient::send(request));
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, QByteArray("here"));
}

TEST_F(HttpClientTest, TroubleIsFoldedIntoTheResult)
{
    FakeHttpServer::Response slow = FakeHttpServer::Response::text("late");
    // Two seconds is far past the 150 ms header timeout used below.
    slow.delayMs = 2000;
    server.on(QStringLiteral("/slow"), slow);
    server.on(QStringLiteral("/big"), FakeHttpServer::Response::text(QByteArray(5000, 'z')));
    FakeHttpServer::Response hangUp;
    hangUp.hangUp = true;
    server.on(QStringLiteral("/hang-up"), hangUp);

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    // Closing frees the port, so a connection to `refused` fails immediately.
    closed.close();

    HttpRequest timed = HttpRequest::get(server.url(QStringLiteral("/slow")));
    timed.headersTimeout = 150ms;
    QElapsedTimer clock;
    clock.start();
    const HttpResult late = runTask(HttpClient::send(timed));
    EXPECT_EQ(late.error, HttpError::Timeout);
    EXPECT_EQ(late.errorText, QStringLiteral("timed out after 150 ms"));
    // No status line arrived, so the status stays 0.
    EXPECT_EQ(late.status, 0);
    // Well under the 2000 ms delay, so the client stopped waiting at its limit.
    EXPECT_LT(clock.elapsed(), 1500);

    HttpRequest big = HttpRequest::get(server.url(QStringLiteral("/big")));
    big.maxBodyBytes = 1000;
    // The 5000-byte body exceeds the 1000-byte limit.
    EXPECT_EQ(runTask(HttpClient::send(big)).error, HttpError::TooLarge);

    EXPECT_EQ(runTask(HttpClient::send(HttpRequest::get(refused))).error, HttpError::Connection);
    // A server that drops the connection only has to yield some error. Its exact kind is not
    // fixed.
    EXPECT_NE(runTask(HttpClient::send(HttpRequest::get(server.url(QStringLiteral("/hang-up"))))).error,
              HttpError::None);
    // A non-HTTP scheme is rejected as Other.
    EXPECT_EQ(runTask(HttpClient::send(HttpRequest::get(QUrl(QStringLiteral("file:///etc/passwd"))))).error,
              HttpError::Other);
}
