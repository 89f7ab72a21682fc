/*
 * Exercises the gateway's /sql endpoint, which runs one statement on the database named in the
 * Neon-Connection-String header. It answers in JSON with the command, the row count, the fields
 * and the rows. The fixture builds connection strings that point at the test cluster and at this
 * gateway's database unless told otherwise, and posts them through sql(). The tests cover typed
 * parameters, the statements a direct client sends to upsert, delete and reconcile, server errors,
 * which connection strings are refused with which status, and that no password or key reaches the
 * log.
 */
#include "gateway_fixture.h"

#include "pg_connection.h"

namespace {

class SqlOverHttpTest : public GatewayTest
{
protected:
    httplib::Result sql(const std::string &connection, const json &body)
    {
        httplib::Headers headers;
        // An empty connection sends no header at all, which is how the missing-header case is
        // built.
        if (!connection.empty())
            headers.emplace("Neon-Connection-String", connection);
        return post("/sql", body.dump(), headers);
    }

    // Everything after the last slash of m_url, which is the gateway's own database name.
    std::string databaseName() const { return m_url.substr(m_url.rfind('/') + 1); }
    std::string connection(const std::string &user, const std::string &password,
                           const std::string &host = "127.0.0.1", int port = 0,
                           const std::string &database = {}) const
    {
        return "postgresql://" + user + ':' + password + '@' + host + ':' +
               std::to_string(port ? port : PostgresCluster::shared().port()) + '/' +
               (database.empty() ? databaseName() : database);
    }
    std::string owner() const
    {
        // The postgres role with the cluster's password, used wherever a test needs a connection
        // that works.
        return connection("postgres", PostgresCluster::shared().password().toStdString());
    }
};

} // namespace

TEST_F(SqlOverHttpTest, QueryWithParametersGivesTypedRows)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it shows integers reach JSON
    // without passing through a float. 0.1 + 0.2 must come back as the same double, and the null
    // and the quoted literal test escaping.
    const auto r =
        sql(owner(), {{"query", "SELECT $1::text AS t, $2::bigint AS i, $3::float8 AS d, $4::boolean AS b, "
                                "$5::text AS n, 'x\"y'::text AS q"},
                      {"params", {"Ration \"shop\" ₹", 9007199254740993LL, 0.1 + 0.2, true, nullptr}}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    const json reply = json::parse(r->body);
    EXPECT_EQ(reply["command"], "SELECT");
    EXPECT_EQ(reply["rowCount"], 1);
    ASSERT_EQ(reply["fields"].size(), 6u);
    EXPECT_EQ(reply["fields"][3]["name"], "b");
    const json row = reply["rows"][0];
    EXPECT_EQ(row["t"], "Ration \"shop\" ₹");
    EXPECT_EQ(row["i"].get<long long>(), 9007199254740993LL);
    EXPECT_EQ(row["d"].get<double>(), 0.1 + 0.2);
    EXPECT_EQ(row["b"], true);
    EXPECT_TRUE(row["n"].is_null());
    EXPECT_EQ(row["q"], "x\"y");
}

TEST_F(SqlOverHttpTest, TheDirectClientsStatementsUpsertDeleteAndReconcile)
{
    const std::string tenant = "tenant_shop_example_com";
    // ON CONFLICT DO NOTHING keeps this insert harmless when the tenant row already exists.
    auto r =
        sql(owner(), {{"query", "INSERT INTO tenants (id, business_name, owner_email) VALUES ($1, $2, $3) "
                                "ON CONFLICT (id) DO NOTHING;"},
                      {"params", {tenant, "Subscriber Business", "shop.example.com"}}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    // Three rows in one statement, with parameters numbered $1 to $18 in groups of six.
    const std::string upsert =
        "INSERT INTO \"neon_sales\" (\"tenant_id\", \"local_id\", \"invoice_number\", \"total_amount\", "
        "\"paid_amount\", \"created_at\") VALUES ($1, $2, $3, $4, $5, $6), ($7, $8, $9, $10, $11, $12), "
        "($13, $14, $15, $16, $17, $18) ON CONFLICT (tenant_id, local_id) DO UPDATE SET \"invoice_number\" = "
        "EXCLUDED.\"invoice_number\", \"total_amount\" = EXCLUDED.\"total_amount\", \"paid_amount\" = "
        "EXCLUDED.\"paid_amount\", \"created_at\" = EXCLUDED.\"created_at\";";
    const json params = {tenant, 1, "INV-1", 100.5, 100.5, "2026-03-01T10:00:00.000",
                         tenant, 2, "INV-2", 20.25, 0,     "2026-03-01T11:00:00.000",
                         tenant, 3, "INV-3", 7.0,   7.0,   "2026-03-01T12:00:00.000"};
    // Running the same upsert twice shows that the conflict path updates rows instead of failing.
    // Both rounds report 3 rows.
    for (int round = 0; round < 2; ++round) {
        r = sql(owner(), {{"query", upsert}, {"params", params}});
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
        EXPECT_EQ(json::parse(r->body)["rowCount"], 3);
    }
    // Local id 42 has no row, so only row 3 is removed and rowCount is 1.
    r = sql(owner(), {{"query", "DELETE FROM \"neon_sales\" WHERE tenant_id = $1 AND local_id IN ($2, $3)"},
                      {"params", {tenant, 3, 42}}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(json::parse(r->body)["command"], "DELETE");
    EXPECT_EQ(json::parse(r->body)["rowCount"], 1);

    r = sql(owner(),
            {{"query", "SELECT neon_verify_tenant_financial_totals($1) as summary;"}, {"params", {tenant}}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    // Two sales remain after the deletion: the total is 100.5 + 20.25 = 120.75 and the paid amount
    // is 100.5 + 0 = 100.5.
    const json summary = json::parse(r->body)["rows"][0]["summary"];
    EXPECT_EQ(summary["sale_invoices_count"], 2);
    EXPECT_DOUBLE_EQ(summary["sale_total_amount"].get<double>(), 120.75);
    EXPECT_DOUBLE_EQ(summary["sale_paid_amount"].get<double>(), 100.5);
    EXPECT_EQ(summary["verified"], true);
}

TEST_F(SqlOverHttpTest, AFailedStatementIsAnErrorWithTheServersMessage)
{
    const auto r = sql(owner(), {{"query", "SELEC 1"}});
    ASSERT_TRUE(r);
    // A failed statement maps to status 400 with the server's own message and SQLSTATE. 42601 is
    // PostgreSQL's syntax error code.
    EXPECT_EQ(r->status, 400);
    const json reply = json::parse(r->body);
    EXPECT_NE(reply["message"].get<std::string>().find("syntax error"), std::string::npos) << r->body;
    EXPECT_EQ(reply["code"], "42601");

    const auto missing = sql(owner(), {{"query", "SELECT * FROM no_such_table"}});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 400);
    // 42P01 is PostgreSQL's code for an undefined table, so the code follows the actual failure
    // and is not fixed.
    EXPECT_EQ(json::parse(missing->body)["code"], "42P01");
}

TEST_F(SqlOverHttpTest, OnlyConnectionStringsOfThisGatewaysDatabaseAreServed)
{
    // A second role: the connection runs as the user the request names.
    m_db->exec("CREATE ROLE clerk LOGIN PASSWORD 'clerk-secret-9'");
    // The gateway connects as the user named in the string, so current_user is the new role.
    const auto asClerk = sql(connection("clerk", "clerk-secret-9"), {{"query", "SELECT current_user AS u"}});
    ASSERT_TRUE(asClerk);
    ASSERT_EQ(asClerk->status, 200) << asClerk->body;
    EXPECT_EQ(json::parse(asClerk->body)["rows"][0]["u"], "clerk");

    const std::string password = PostgresCluster::shared().password().toStdString();
    const std::string base = owner();
    // Each case pairs a connection string with the status it must get. Absent or wrong credentials
    // get 401, a string that cannot be read or names local files or services gets 400, and another
    // host, port or database gets 403.
    const struct
    {
        const char *name;
        std::string connection;
        int status;
    } cases[] = {
        {"no header", "", 401},
        {"unreadable", "postgresql://%zz@", 400},
        {"another host", connection("postgres", password, "localhost"), 403},
        {"another port", connection("postgres", password, "127.0.0.1", PostgresCluster::shared().port() + 1),
         403},
        {"another database", connection("postgres", password, "127.0.0.1", 0, "postgres"), 403},
        {"a passfile", base + "?passfile=/root/.pgpass", 400},
        {"a client key", base + "?sslkey=/etc/ssl/private/key.pem", 400},
        {"a service", base + "?service=other", 400},
        {"no password",
         "postgresql://postgres@127.0.0.1:" + std::to_string(PostgresCluster::shared().port()) + '/' +
             databaseName(),
         401},
        {"wrong password", connection("postgres", "not-the-password"), 401},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = sql(c.connection, {{"query", "SELECT 1 AS one"}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << r->body;
        // Every refusal still carries a message, and neither the cluster password nor the wrong
        // one may appear in the reply.
        EXPECT_TRUE(json::parse(r->body).contains("message"));
        EXPECT_EQ(r->body.find(password), std::string::npos);
        EXPECT_EQ(r->body.find("not-the-password"), std::string::npos);
    }
}

TEST_F(SqlOverHttpTest, NoSecretReachesTheLog)
{
    // The key belongs to tenant_a but is also sent for tenant_b. Both batches, a good /sql call
    // and one with a wrong password must all leave log lines.
    const std::string key = keyFor("tenant_a");
    postJson("/api/v1/sync/batch",
             {{"tenant_id", "tenant_a"}, {"table", "neon_roles"}, {"records", json::array()}}, key);
    postJson("/api/v1/sync/batch",
             {{"tenant_id", "tenant_b"}, {"table", "neon_roles"}, {"records", json::array()}}, key);
    sql(owner(), {{"query", "SELECT 1"}});
    sql(connection("postgres", "wrong-pass-123"), {{"query", "SELECT 1"}});
    const std::vector<std::string> lines = logLines();
    // At least four lines must exist, so the search below is never run over an empty log.
    ASSERT_GE(lines.size(), 4u);
    const std::string password = PostgresCluster::shared().password().toStdString();
    // No line may contain the API key, the cluster password, or the wrong password sent in a
    // connection string.
    for (const std::string &line : lines) {
        EXPECT_EQ(line.find(key), std::string::npos) << line;
        EXPECT_EQ(line.find(password), std::string::npos) << line;
        EXPECT_EQ(line.find("wrong-pass-123"), std::string::npos) << line;
    }
}
