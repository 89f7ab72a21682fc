/*
 * HTTP gateway between sync clients and PostgreSQL. The constructor prepares the schema on a
 * pooled connection, registers the routes and binds the port, and run() then serves until stop().
 * Each sync route leases a pooled connection and resolves the tenant from the x-api-key header
 * through a one-minute cache. It does its work inside guarded(), which turns HttpError, PgError
 * and other exceptions into JSON error replies. The /sql route instead passes the request body to
 * SqlOverHttp, together with a connection string taken from a header.
 */
#include "gateway_server.h"

#include "api_keys.h"
#include "cloud_schema.h"
#include "http_error.h"
#include "pg_connection.h"
#include "sql_over_http.h"
#include "sync_batch.h"

#include "format/date_time_text.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <vector>

using json = nlohmann::ordered_json;

// Connections to the gateway's own database, one per request at a time.
class GatewayServer::Pool
{
public:
    explicit Pool(std::string conninfo)
        : m_conninfo(std::move(conninfo))
    {}

    // A Lease returns its connection to the pool when destroyed, so every lease must end before
    // the Pool does.
    class Lease
    {
    public:
        Lease(Pool &pool, std::unique_ptr<PgConnection> db)
            : m_pool(pool)
            , m_db(std::move(db))
        {}
        // give() decides whether the returned connection is kept.
        ~Lease() { m_pool.give(std::move(m_db)); }
        PgConnection &operator*() { return *m_db; }

    private:
        Pool &m_pool;
        std::unique_ptr<PgConnection> m_db;
    };

    // take() returns a prvalue and relies on C++17 guaranteed copy elision, because the
    // user-declared destructor leaves Lease with no move constructor.
    Lease take()
    {
        {
            std::lock_guard lock(m_mutex);
            // Only the most recently returned idle connection is tried, and an unhealthy one is
            // dropped. The new connection is opened outside the lock, so a slow connect does not
            // hold up other takers.
            if (!m_idle.empty()) {
                auto db = std::move(m_idle.back());
                m_idle.pop_back();
                if (db->healthy())
                    return Lease(*this, std::move(db));
            }
        }
        // Opening a connection can throw PgError, which guarded() reports as 500, since its
        // SQLSTATE is 28P01 or 08001.
        return Lease(*this, std::make_unique<PgConnection>(m_conninfo));
    }

private:
    void give(std::unique_ptr<PgConnection> db)
    {
        // Broken connections are destroyed here instead of being pooled.
        if (!db || !db->healthy())
            return;
        // A connection left inside a transaction by a failure is not reused.
        if (PQtransactionStatus(db->handle()) != PQTRANS_IDLE)
            return;
        std::lock_guard lock(m_mutex);
        // At most 8 idle connections are kept, and any extra one closes when db goes out of scope.
        if (m_idle.size() < 8)
            m_idle.push_back(std::move(db));
    }

    std::string m_conninfo;
    std::mutex m_mutex;
    // A stack of idle connections, read and written only under m_mutex.
    std::vector<std::unique_ptr<PgConnection>> m_idle;
};

namespace {

void reply(httplib::Response &response, int status, const json &body)
{
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

void replyError(httplib::Response &response, int status, const std::string &message,
                const std::string &code = {})
{
    // The message goes under both error and message. code is added only when there is one, such as
    // a SQLSTATE.
    json body = {{"error", message}, {"message", message}};
    if (!code.empty())
        body["code"] = code;
    reply(response, status, body);
}

json parseBody(const httplib::Request &request)
{
    // With exceptions off, bad JSON becomes a discarded value instead of a throw, and is reported
    // here as a 400.
    json body = json::parse(request.body, nullptr, false);
    if (body.is_discarded())
        throw HttpError(400, "The body is not valid JSON");
    return body;
}

std::string tenantOfBody(const json &body)
{
    // tenant_id must be a non-empty string; a number, null or missing field gives 400.
    if (!body.is_object() || !body.contains("tenant_id") || !body["tenant_id"].is_string() ||
        body["tenant_id"].get<std::string>().empty())
        throw HttpError(400, "tenant_id is missing");
    return body["tenant_id"].get<std::string>();
}

// Errors of the data sent (bad values, broken constraints) are the caller's; others are the gateway's.
int statusOf(const PgError &e)
{
    const std::string &state = e.sqlState();
    // A prefix test on the SQLSTATE class: 22 covers data exceptions and 23 integrity violations.
    // So 23505 gives 400 and 42P01 gives 500.
    return state.rfind("22", 0) == 0 || state.rfind("23", 0) == 0 ? 400 : 500;
}

} // namespace

GatewayServer::GatewayServer(Options options)
    : m_options(std::move(options))
    , m_pool(std::make_unique<Pool>(m_options.databaseUrl))
    , m_sql(std::make_unique<SqlOverHttp>(m_options.databaseUrl))
    , m_server(std::make_unique<httplib::Server>())
{
    {
        // The lease ends at the closing brace, so the connection is back in the pool before any
        // request arrives.
        auto db = m_pool->take();
        cloud_schema::ensureSchema(*db);
    }
    // httplib refuses larger bodies with status 413, and the error handler below supplies the JSON
    // body for that reply.
    m_server->set_payload_max_length(m_options.maxBodyBytes);
    m_server->Post("/api/v1/sync/batch", [this](const auto &q, auto &r) { handleBatch(q, r); });
    m_server->Post("/api/v1/sync/reconcile", [this](const auto &q, auto &r) { handleReconcile(q, r); });
    m_server->Post("/api/v1/sync/status", [this](const auto &q, auto &r) { handleStatus(q, r); });
    m_server->Post("/sql", [this](const auto &q, auto &r) { handleSql(q, r); });
    m_server->Get("/health", [](const auto &, auto &r) { reply(r, 200, {{"status", "ok"}}); });
    m_server->set_error_handler([](const httplib::Request &, httplib::Response &r) {
        // A reply that already has a body, such as one written by replyError, is left unchanged.
        if (!r.body.empty())
            return;
        if (r.status == 413)
            replyError(r, 413, "The body is larger than this gateway accepts");
        else if (r.status == 404)
            replyError(r, 404, "Not found");
        else
            replyError(r, r.status, "Request refused");
    });
    m_server->set_logger([this](const httplib::Request &q, const httplib::Response &r) {
        log(q.method + ' ' + q.path + ' ' + std::to_string(r.status) + ' ' + std::to_string(q.body.size()) +
            " bytes");
    });
    // Port 0 binds any free port and returns its number. Otherwise, a successful bind gives the
    // requested port and a failure gives -1, which the check below turns into an exception.
    m_port = m_options.port == 0
                 ? m_server->bind_to_any_port(m_options.host)
                 : (m_server->bind_to_port(m_options.host, m_options.port) ? m_options.port : -1);
    if (m_port <= 0)
        throw std::runtime_error("Cannot listen on " + m_options.host + ':' + std::to_string(m_options.port));
}

GatewayServer::~GatewayServer()
{
    // Stopping the listener first lets a blocked run() return before the server members are
    // destroyed.
    stop();
}

void GatewayServer::run()
{
    // Blocks, serving the socket bound in the constructor, until stop() is called.
    m_server->listen_after_bind();
}

void GatewayServer::stop()
{
    if (m_server)
        m_server->stop();
}

void GatewayServer::log(const std::string &line) const
{
    if (m_options.log)
        m_options.log(line);
}

// Keys are cached by hash, never in clear. A cached tenant is reused for one minute after its
// lookup, so a key removed from the database still authenticates for up to that long.
std::string GatewayServer::authenticate(PgConnection &db, const httplib::Request &request)
{
    const std::string key = request.get_header_value("x-api-key");
    if (key.empty())
        throw HttpError(401, "The x-api-key header is missing");
    const std::string hash = api_keys::sha256Hex(key);
    // steady_clock is used so that changes to the wall clock do not stretch or cut the cache
    // lifetime.
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(m_cacheMutex);
        const auto it = m_keys.find(hash);
        if (it != m_keys.end() && now - it->second.second < std::chrono::minutes(1))
            return it->second.first;
    }
    const auto tenant = api_keys::tenantOfHash(db, hash);
    if (!tenant)
        throw HttpError(401, "The API key is not valid");
    std::lock_guard lock(m_cacheMutex);
    // Past 10000 entries the whole cache is dropped at once, which bounds its memory.
    if (m_keys.size() > 10000)
        m_keys.clear();
    // Storing the lookup time restarts the entry's minute.
    m_keys[hash] = {*tenant, now};
    return *tenant;
}

namespace {

// PgError is a std::runtime_error, so it must be caught before std::exception, or it would be
// reported as a generic 500.
template<typename Work> void guarded(httplib::Response &response, Work &&work)
{
    try {
        work();
    } catch (const HttpError &e) {
        replyError(response, e.status(), e.what(), e.code());
    } catch (const PgError &e) {
        // The SQLSTATE goes out as the reply's code field.
        replyError(response, statusOf(e), std::string("Database error: ") + e.what(), e.sqlState());
    } catch (const std::exception &e) {
        replyError(response, 500, std::string("Gateway error: ") + e.what());
    }
}

} // namespace

void GatewayServer::handleBatch(const httplib::Request &request, httplib::Response &response)
{
    guarded(response, [&] {
        // Authentication and the batch use the same leased connection, so each request holds one
        // connection.
        auto db = m_pool->take();
        const std::string tenant = authenticate(*db, request);
        const sync_batch::Batch batch = sync_batch::parse(parseBody(request), tenant);
        // Whether this process has already applied a batch for the tenant is passed to apply. The
        // tenant is recorded only after apply returns, so a failed batch leaves the set unchanged.
        bool tenantExists = false;
        {
            std::lock_guard lock(m_cacheMutex);
            tenantExists = m_tenants.count(tenant) != 0;
        }
        sync_batch::apply(*db, batch, tenantExists);
        {
            std::lock_guard lock(m_cacheMutex);
            m_tenants.insert(tenant);
        }
        // Logs the cloud table name, the upserted record count and the number of deletions.
        log("batch " + batch.table->cloud + " tenant " + tenant + ": " + std::to_string(batch.records) +
            " upserted, " + std::to_string(batch.deletions.size()) + " deleted");
        reply(response, 200,
              {{"success", true},
               {"table", batch.table->cloud},
               {"count", batch.records},
               {"deleted", batch.deletions.size()}});
    });
}

void GatewayServer::handleReconcile(const httplib::Request &request, httplib::Response &response)
{
    guarded(response, [&] {
        auto db = m_pool->take();
        const std::string tenant = authenticate(*db, request);
        // The body's tenant_id must match the key's tenant, otherwise the reply is 403; a missing
        // tenant_id fails with 400 first.
        if (tenantOfBody(parseBody(request)) != tenant)
            throw HttpError(403, "This API key may not read that tenant's data");
        // The function returns jsonb. Casting it to text lets it be parsed again here so a
        // timestamp can be added.
        const PgResult result = (*db).exec("SELECT neon_verify_tenant_financial_totals($1)::text", {tenant});
        json summary = json::parse(result.text(0, 0), nullptr, false);
        summary["timestamp"] = nowIsoText().toStdString();
        reply(response, 200, summary);
    });
}

void GatewayServer::handleStatus(const httplib::Request &request, httplib::Response &response)
{
    guarded(response, [&] {
        auto db = m_pool->take();
        const std::string tenant = authenticate(*db, request);
        if (tenantOfBody(parseBody(request)) != tenant)
            throw HttpError(403, "This API key may not read that tenant's data");
        json tables = json::object();
        for (const cloud_schema::Table &t : cloud_schema::tables()) {
            // Table names come from tables(), never from the request, and are quoted; only the
            // tenant is passed as a parameter.
            const PgResult r = (*db).exec("SELECT count(*) FROM " + cloud_schema::quoteIdentifier(t.cloud) +
                                              " WHERE tenant_id = $1",
                                          {tenant});
            // count(*) arrives as text and is parsed with stoll.
            tables[t.cloud] = std::stoll(r.text(0, 0));
        }
        reply(response, 200, {{"tenant_id", tenant}, {"tables", tables}});
    });
}

// Uses no pooled connection and no API key. The SQL body and the connection-string header go to
// SqlOverHttp, and its result is sent as a 200 reply.
void GatewayServer::handleSql(const httplib::Request &request, httplib::Response &response)
{
    guarded(response, [&] {
        const std::string connection = request.get_header_value("Neon-Connection-String");
        if (connection.empty())
            throw HttpError(401, "The Neon-Connection-String header is missing");
        reply(response, 200, m_sql->run(connection, request.body));
    });
}
