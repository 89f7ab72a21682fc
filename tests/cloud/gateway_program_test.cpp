/*
 * Runs the built gateway program as a child process to check its two commands. create-key prints a
 * new key once and stores only its SHA-256 hash, and serve then accepts that key for a batch. The
 * fixture's database URL reaches the child through an environment variable. The fixture's own
 * in-process gateway also runs on that database, but the test only talks to the port the child
 * reports.
 */
#include "gateway_fixture.h"

#include "api_keys.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

class GatewayProgramTest : public GatewayTest
{
protected:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Starts from the parent's environment, so the child keeps everything else the test
        // process has.
        env.insert(QStringLiteral("LEDGERBAY_GATEWAY_DATABASE_URL"), QString::fromStdString(m_url));
        return env;
    }
};

} // namespace

TEST_F(GatewayProgramTest, CreateKeyPrintsTheKeyOnceAndServeAcceptsIt)
{
    QProcess create;
    create.setProcessEnvironment(environment());
    // LEDGERBAY_GATEWAY names the program to run.
    create.start(QStringLiteral(LEDGERBAY_GATEWAY),
                 {QStringLiteral("create-key"), QStringLiteral("--tenant"), QStringLiteral("tenant_owner")});
    ASSERT_TRUE(create.waitForFinished(60000));
    ASSERT_EQ(create.exitCode(), 0) << create.readAllStandardError().toStdString();
    // The key is the whole standard output, trimmed of its line ending.
    const std::string key = QString::fromUtf8(create.readAllStandardOutput()).trimmed().toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^lbk_[0-9a-f]{64}$"))
                    .match(QString::fromStdString(key))
                    .hasMatch())
        << key;
    // Exactly one stored row, holding the hash of the printed key rather than the key itself.
    const PgResult stored = m_db->exec("SELECT key_hash, tenant_id FROM gateway_api_keys");
    ASSERT_EQ(stored.rows(), 1);
    EXPECT_EQ(stored.text(0, 0), api_keys::sha256Hex(key));
    EXPECT_EQ(stored.text(0, 1), "tenant_owner");

    QProcess serve;
    serve.setProcessEnvironment(environment());
    // With port 0 the program picks a free port and announces it on standard error.
    serve.start(QStringLiteral(LEDGERBAY_GATEWAY),
                {QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0")});
    QString log;
    int port = 0;
    const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    // Waits up to 100 times for 300 ms each. It stops early once the listening line appears or the
    // process has exited.
    for (int i = 0; i < 100 && port == 0 && serve.state() != QProcess::NotRunning; ++i) {
        serve.waitForReadyRead(300);
        log += QString::fromUtf8(serve.readAllStandardError());
        if (const auto m = listening.match(log); m.hasMatch())
            port = m.captured(1).toInt();
    }
    ASSERT_GT(port, 0) << log.toStdString();

    httplib::Client client("127.0.0.1", port);
    const json body = {{"tenant_id", "tenant_owner"},
                       {"table", "neon_roles"},
                       {"records",
                        {{{"local_id", 1},
                          {"name", "Admin"},
                          {"created_at", "2026-03-01T10:00:00.000"},
                          {"updated_at", "2026-03-01T10:00:00.000"}}}}};
    // A one-row roles batch signed with the printed key.
    const auto r = client.Post("/api/v1/sync/batch", {{"x-api-key", key}}, body.dump(), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(count("neon_roles", "tenant_owner"), 1);

    serve.terminate();
    // After terminate, the program must finish within ten seconds with exit code 0.
    ASSERT_TRUE(serve.waitForFinished(10000));
    EXPECT_EQ(serve.exitCode(), 0);
    log += QString::fromUtf8(serve.readAllStandardError());
    EXPECT_TRUE(log.contains(QStringLiteral("POST /api/v1/sync/batch 200"))) << log.toStdString();
    // The log must show the request but never the key or the cluster password.
    EXPECT_FALSE(log.contains(QString::fromStdString(key)));
    EXPECT_FALSE(log.contains(PostgresCluster::shared().password()));
}
