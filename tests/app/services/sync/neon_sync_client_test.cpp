#include "services/sync/neon_sync_client.h"
#include "support/fake_http_server.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

using Json = NeonSyncClient::Json;
using namespace std::chrono_literals;

namespace {

Json body(const FakeHttpServer::Request &request)
{
    return Json::parse(request.body.toStdString());
}

Json records(int count)
{
    Json list = Json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back({{"name", "Item " + std::to_string(i)},
                        {"is_active", true},
                        {"created_at", nullptr},
                        {"tenant_id", "tenant_a"},
                        {"local_id", i}});
    return list;
}

class NeonSyncClientTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    NeonSyncConfig gateway() const
    {
        NeonSyncConfig config;
        config.apiUrl = server.url(QStringLiteral("/")).toString() + QStringLiteral("//");
        config.apiKey = QStringLiteral("key-123");
        return config;
    }
    NeonSyncConfig direct() const
    {
        NeonSyncConfig config;
        config.apiUrl = server.url(QStringLiteral("/v2/sql/")).toString();
        config.connectionString = QStringLiteral("postgresql://u:secret@db.example.com/shop");
        return config;
    }

    FakeHttpServer server;
};

} // namespace

TEST_F(NeonSyncClientTest, GatewayPostsRecordsAndDeletionsWithTheKeyAndFoldsFailures)
{
    server.on(QStringLiteral("/api/v1/sync/batch"), FakeHttpServer::Response::text("", 201));
    NeonSyncClient client(gateway());
    EXPECT_FALSE(client.isDirectNeonMode());
    EXPECT_FALSE(client.apiUrl().endsWith(QLatin1Char('/')));

    Json result = runTask(
        client.uploadBatch(records(2), QStringLiteral("neon_products"), QStringLiteral("tenant_a"), {7, 9}));
    EXPECT_EQ(result, (Json{{"success", true}, {"count", 2}, {"deleted", 2}}));
    ASSERT_EQ(server.requests().size(), 1);
    const auto &seen = server.requests().front();
    EXPECT_EQ(seen.header("x-api-key"), QByteArray("key-123"));
    EXPECT_EQ(seen.header("accept"), QByteArray("application/json"));
    const Json sent = body(seen);
    EXPECT_EQ(sent["tenant_id"], "tenant_a");
    EXPECT_EQ(sent["table"], "neon_products");
    EXPECT_EQ(sent["records"], records(2)); // unchanged
    EXPECT_EQ(sent["deletions"], Json::array({7, 9}));

    // Nothing to send costs no request.
    EXPECT_EQ(runTask(client.uploadBatch(Json::array(), QStringLiteral("neon_x"), QStringLiteral("t"))),
              (Json{{"success", true}, {"count", 0}}));
    EXPECT_EQ(server.requests().size(), 1);

    server.on(QStringLiteral("/api/v1/sync/batch"), FakeHttpServer::Response::text("boom", 500));
    result = runTask(client.uploadBatch(records(1), QStringLiteral("neon_sales"), QStringLiteral("t")));
    EXPECT_EQ(result["success"], false);
    EXPECT_EQ(result["statusCode"], 500);
    EXPECT_EQ(result["error"], "Batch upsert failed for neon_sales (HTTP 500): boom");
}

TEST_F(NeonSyncClientTest, GatewayRefusedConnectionIsANetworkError)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    NeonSyncConfig config;
    config.apiUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const Json result = runTask(
        NeonSyncClient(config).uploadBatch(records(1), QStringLiteral("neon_roles"), QStringLiteral("t")));
    EXPECT_EQ(result["success"], false);
    EXPECT_TRUE(QString::fromStdString(result["error"].get<std::string>())
                    .startsWith(QStringLiteral("Network error during batch sync for neon_roles: ")));
}

TEST_F(NeonSyncClientTest, DirectModeSendsOneUpsertPerBatchTheTenantOnceAndDeletions)
{
    std::vector<Json> statements;
    server.on(QStringLiteral("/v2/sql"), [&](const FakeHttpServer::Request &request) {
        statements.push_back(body(request));
        EXPECT_EQ(request.header("neon-connection-string"),
                  QByteArray("postgresql://u:secret@db.example.com/shop"));
        return FakeHttpServer::Response::json(R"({"rows":[],"fields":[]})");
    });
    NeonSyncClient client(direct());
    ASSERT_TRUE(client.isDirectNeonMode());
    EXPECT_EQ(client.directNeonSqlUrl().path(), QStringLiteral("/v2/sql"));

    Json result = runTask(
        client.uploadBatch(records(50), QStringLiteral("neon_products"), QStringLiteral("tenant_a_b")));
    EXPECT_EQ(result["count"], 50);
    ASSERT_EQ(statements.size(), 2u); // the tenant, then one upsert of all 50
    EXPECT_EQ(statements[0]["query"], "INSERT INTO tenants (id, business_name, owner_email) VALUES ($1, $2, "
                                      "$3) ON CONFLICT (id) DO NOTHING;");
    EXPECT_EQ(statements[0]["params"], Json::array({"tenant_a_b", "Subscriber Business", "a.b"}));
    const std::string upsert = statements[1]["query"];
    EXPECT_EQ(
        upsert.rfind("INSERT INTO \"neon_products\" (\"name\", \"is_active\", \"created_at\", \"tenant_id\", "
                     "\"local_id\", \"updated_at\") VALUES ($1, $2, $3, $4, $5, $6), ($7, ",
                     0),
        0u)
        << upsert;
    EXPECT_NE(
        upsert.find("($295, $296, $297, $298, $299, $300) ON CONFLICT (tenant_id, local_id) DO UPDATE SET "
                    "\"name\" = EXCLUDED.\"name\", \"is_active\" = EXCLUDED.\"is_active\", \"created_at\" = "
                    "EXCLUDED.\"created_at\", \"updated_at\" = EXCLUDED.\"updated_at\";"),
        std::string::npos)
        << upsert;
    const Json &params = statements[1]["params"];
    ASSERT_EQ(params.size(), 300u);
    EXPECT_EQ(params[0], "Item 1");
    EXPECT_EQ(params[1], true);
    EXPECT_TRUE(params[2].is_string()); // a missing creation time becomes now
    EXPECT_EQ(params[4], 1);

    // The next batch of the run: no tenant statement; its deletions in one more statement.
    statements.clear();
    result = runTask(client.uploadBatch(records(2), QStringLiteral("neon_products"),
                                        QStringLiteral("tenant_a_b"), {4, 5}));
    EXPECT_EQ(result["success"], true);
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[1]["query"],
              "DELETE FROM \"neon_products\" WHERE tenant_id = $1 AND local_id IN ($2, $3);");
    EXPECT_EQ(statements[1]["params"], Json::array({"tenant_a_b", 4, 5}));

    server.on(QStringLiteral("/v2/sql"), FakeHttpServer::Response::text("relation missing", 400));
    result = runTask(client.uploadBatch(records(1), QStringLiteral("neon_x"), QStringLiteral("tenant_a_b")));
    EXPECT_EQ(result["error"],
              "Direct Neon Serverless HTTP error for neon_x: Neon HTTP 400: relation missing");
}

TEST_F(NeonSyncClientTest, OnlyKeyAndIdColumnsUpdateTheSyncTimeAndNamesAreQuotedSafely)
{
    Json bare = Json::array({{{"tenant_id", "t"}, {"local_id", 1}}});
    EXPECT_EQ(
        NeonSyncClient::upsertStatement(QStringLiteral("neon_roles"), bare).first,
        QStringLiteral("INSERT INTO \"neon_roles\" (\"tenant_id\", \"local_id\") VALUES ($1, $2) ON CONFLICT "
                       "(tenant_id, local_id) DO UPDATE SET \"synced_at\" = now();"));
    Json odd = Json::array({{{"a\"; DROP TABLE x; --", 1}, {"tenant_id", "t"}, {"local_id", 1}}});
    EXPECT_TRUE(NeonSyncClient::upsertStatement(QStringLiteral("neon_roles"), odd)
                    .first.contains(QStringLiteral("(\"a\"\"; DROP TABLE x; --\", ")));
    EXPECT_THROW(NeonSyncClient::quoteIdentifier(QString()), std::runtime_error);
    EXPECT_THROW(NeonSyncClient::quoteIdentifier(QStringLiteral("a") + QChar(0)), std::runtime_error);
}

TEST_F(NeonSyncClientTest, SecretsTravelOnlyOverHttpsOrToThisMachine)
{
    struct Case
    {
        const char *apiUrl;
        const char *connection;
        bool allowed;
        bool direct;
    } cases[] = {
        {"http://localhost:8080", "", true, false},
        {"http://127.0.0.1:9/", "", true, false},
        {"http://[::1]:9", "", true, false},
        {"https://sync.example.com", "", true, false},
        {"http://sync.example.com", "", false, false},
        {"http://localhost.example.com", "", false, false},
        {"http://192.168.1.5:8080", "", false, false},
        // SQL over HTTP: the endpoint of the connection string's host is https.
        {"http://localhost:8080", "postgresql://u:p@ep-1.neon.tech/db", true, true},
        {"http://10.0.0.2/sql", "postgresql://u:p@h/db", false, true},
        {"https://10.0.0.2/sql", "postgresql://u:p@h/db", true, true},
        {"https://10.0.0.2/sql", "", false, true},    // no connection string to send
        {"http://localhost/sqlite", "", true, false}, // "sql" is the last segment, not a piece of one
    };
    server.setFallback(FakeHttpServer::Response::text("", 200));
    for (const Case &c : cases) {
        NeonSyncConfig config;
        config.apiUrl = QString::fromLatin1(c.apiUrl);
        config.connectionString = QString::fromLatin1(c.connection);
        NeonSyncClient client(config);
        EXPECT_EQ(client.isDirectNeonMode(), c.direct) << c.apiUrl;
        EXPECT_EQ(client.transportProblem().isEmpty(), c.allowed) << c.apiUrl << " " << c.connection;
    }

    // A refused address fails before any request.
    NeonSyncConfig config;
    config.apiUrl = QStringLiteral("http://localhost.invalid:%1").arg(server.port());
    config.apiKey = QStringLiteral("k");
    NeonSyncClient client(config);
    const Json upload =
        runTask(client.uploadBatch(records(1), QStringLiteral("neon_x"), QStringLiteral("t")));
    EXPECT_EQ(upload["success"], false);
    EXPECT_TRUE(QString::fromStdString(upload["error"].get<std::string>()).contains(QStringLiteral("https")));
    const Json verify = runTask(client.verifyReconciliation(QStringLiteral("t")));
    EXPECT_EQ(verify["data"]["verified"], false);
    EXPECT_EQ(server.requests().size(), 0);
}

TEST_F(NeonSyncClientTest, EveryRequestEndsWithinItsTimeLimit)
{
    FakeHttpServer::Response stalled = FakeHttpServer::Response::text("partial body that never ends");
    stalled.stallBody = true;
    server.on(QStringLiteral("/api/v1/sync/batch"), stalled);
    NeonSyncConfig config = gateway();
    config.requestTimeout = 300ms;
    QElapsedTimer clock;
    clock.start();
    const Json result = runTask(
        NeonSyncClient(config).uploadBatch(records(1), QStringLiteral("neon_x"), QStringLiteral("t")));
    EXPECT_EQ(result["success"], false);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(NeonSyncClientTest, AFailedReconciliationIsNeverReportedAsVerified)
{
    // Direct mode against a database without the function.
    server.on(QStringLiteral("/v2/sql"), FakeHttpServer::Response::text("function does not exist", 400));
    Json result = runTask(NeonSyncClient(direct()).verifyReconciliation(QStringLiteral("tenant_a")));
    EXPECT_EQ(result["success"], false);
    EXPECT_EQ(result["data"]["verified"], false);
    EXPECT_EQ(result["data"]["tenant_id"], "tenant_a");
    EXPECT_NE(result["data"]["error"].get<std::string>().find("function does not exist"), std::string::npos);

    server.on(
        QStringLiteral("/v2/sql"),
        FakeHttpServer::Response::json(R"({"rows":[{"summary":{"verified":true,"sales":3}}],"fields":[]})"));
    result = runTask(NeonSyncClient(direct()).verifyReconciliation(QStringLiteral("tenant_a")));
    EXPECT_EQ(result, (Json{{"success", true}, {"data", {{"verified", true}, {"sales", 3}}}}));

    server.on(QStringLiteral("/api/v1/sync/reconcile"), FakeHttpServer::Response::text("", 503));
    result = runTask(NeonSyncClient(gateway()).verifyReconciliation(QStringLiteral("tenant_a")));
    EXPECT_EQ(result["error"], "Financial reconciliation notice (HTTP 503): ");
    EXPECT_EQ(result["data"]["verified"], false);

    server.on(QStringLiteral("/api/v1/sync/reconcile"),
              FakeHttpServer::Response::json(R"({"verified":true})"));
    result = runTask(NeonSyncClient(gateway()).verifyReconciliation(QStringLiteral("tenant_a")));
    EXPECT_EQ(result["data"], (Json{{"verified", true}}));
    EXPECT_EQ(body(server.requests().back()), (Json{{"tenant_id", "tenant_a"}}));
}

TEST_F(NeonSyncClientTest, GatewayOverTls)
{
    FakeHttpServer secure;
    ASSERT_TRUE(secure.listenTls());
    FakeHttpServer::trustTestCertificate();
    secure.on(QStringLiteral("/api/v1/sync/batch"), FakeHttpServer::Response::json("{}"));
    NeonSyncConfig config;
    config.apiUrl = secure.url(QStringLiteral("/")).toString();
    config.apiKey = QStringLiteral("k");
    const Json result = runTask(
        NeonSyncClient(config).uploadBatch(records(3), QStringLiteral("neon_x"), QStringLiteral("t")));
    EXPECT_EQ(result["success"], true) << result.dump();
    EXPECT_EQ(secure.requests().size(), 1);
}
