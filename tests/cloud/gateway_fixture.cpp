/*
 * Implements the GatewayTest fixture. Each test gets a fresh database on the shared Postgres
 * cluster, an in-process GatewayServer running on its own thread on a port picked at start, and a
 * direct PgConnection for reading what the gateway wrote. Gateway log lines go into a vector
 * guarded by a mutex, because the server thread appends while the test thread reads copies through
 * logLines. startGateway first stops any earlier gateway, so a test can restart it with other
 * options.
 */
#include "gateway_fixture.h"

#include "api_keys.h"

#include "core/app_paths.h"
#include "database/database_helper.h"
#include "database/sqlite/executor.h"
#include "database/sqlite/sqlite_connection.h"
#include "store_generator.h"

#include <QDir>

Rows storeRows(SqliteConnection &db, const std::string &table, bool withoutPassword)
{
    Executor e(db);
    // The table name is spliced into the query unquoted. Ordering by id makes two stores' row
    // lists line up by position.
    Rows rows = e.rawQuery(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QString::fromStdString(table)));
    // Only the users table loses its password_hash column; rows of every other table are returned
    // whole.
    if (withoutPassword && table == "users") {
        for (Row &r : rows)
            r.remove(QStringLiteral("password_hash"));
    }
    return rows;
}

void GatewayTest::SetUp()
{
    REQUIRE_POSTGRES();
    // The database URL must exist before startGateway, because the gateway options are built from
    // it.
    m_url = PostgresCluster::shared().createDatabase().toStdString();
    startGateway();
    m_db = std::make_unique<PgConnection>(m_url);
}

void GatewayTest::generateShop(int months, int seed, int products, int salesPerDay, QDate lastDay)
{
    ASSERT_TRUE(m_dir.isValid());
    StoreGenerator::Options options;
    options.months = months;
    options.seed = seed;
    options.products = products;
    options.salesPerDay = salesPerDay;
    options.lastDay = lastDay;
    StoreGenerator::generateStore(shop(), options);
    // Points the application's support directory at the new shop. The helper is then reset so its
    // next instance() opens this store.
    app_paths::setSupportDirectoryForTesting(shop());
    DatabaseHelper::resetForTesting();
}

QString GatewayTest::shop() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("shop"));
}

void GatewayTest::TearDown()
{
    stopGateway();
}

void GatewayTest::startGateway(std::size_t maxBodyBytes)
{
    stopGateway();
    GatewayServer::Options options;
    options.databaseUrl = m_url;
    // Port 0 lets the server choose a free port, which callers read back through port().
    options.port = 0;
    options.maxBodyBytes = maxBodyBytes;
    // Runs on the server thread, hence the lock.
    options.log = [this](const std::string &line) {
        std::lock_guard lock(m_logMutex);
        m_log.push_back(line);
    };
    m_server = std::make_unique<GatewayServer>(options);
    // The thread only borrows the server; stopGateway joins it before resetting the owning
    // pointer.
    m_thread = std::thread([server = m_server.get()] { server->run(); });
}

void GatewayTest::stopGateway()
{
    // stop is called before join so that run() can return; otherwise the join would block.
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}

std::string GatewayTest::keyFor(const std::string &tenant)
{
    PgConnection db(m_url);
    return api_keys::create(db, tenant, "Test Shop", "owner@example.com");
}

httplib::Result GatewayTest::post(const std::string &path, const std::string &body,
                                  const httplib::Headers &headers)
{
    // A new client per call to the port the current gateway listens on, with a 30-second read
    // timeout.
    httplib::Client client("127.0.0.1", m_server->port());
    client.set_read_timeout(30);
    return client.Post(path.c_str(), headers, body, "application/json");
}

httplib::Result GatewayTest::postJson(const std::string &path, const json &body, const std::string &key)
{
    return post(path, body.dump(), {{"x-api-key", key}});
}

json GatewayTest::cloudRows(const std::string &table, const std::string &tenant, const std::string &columns)
{
    // json_agg over no rows gives NULL, so coalesce turns an empty tenant into []. The tenant is
    // bound as $1, while the table and column names are spliced in.
    const PgResult r = m_db->exec("SELECT coalesce(json_agg(t ORDER BY local_id), '[]')::text FROM (SELECT " +
                                      columns + " FROM " + table + " WHERE tenant_id = $1) t",
                                  {tenant});
    return json::parse(r.text(0, 0));
}

long long GatewayTest::count(const std::string &table, const std::string &tenant)
{
    return std::stoll(
        m_db->exec("SELECT count(*) FROM " + table + " WHERE tenant_id = $1", {tenant}).text(0, 0));
}

std::vector<std::string> GatewayTest::logLines()
{
    std::lock_guard lock(m_logMutex);
    // Returns a copy taken under the lock, so callers can scan it while the server keeps logging.
    return m_log;
}
