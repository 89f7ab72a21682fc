#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class SqlOverHttp;
class PgConnection;
namespace httplib {
class Server;
class Request;
class Response;
} // namespace httplib

// The sync gateway: the batch and reconcile API for API keys, and SQL over HTTP for connection strings,
// in front of one PostgreSQL database whose cloud schema it creates on start.
class GatewayServer final
{
public:
    struct Options
    {
        std::string databaseUrl; // the gateway's own connection string; never logged
        std::string host = "127.0.0.1";
        int port = 8080;                            // 0: any free port
        std::size_t maxBodyBytes = 8 * 1024 * 1024; // larger bodies get 413
        std::function<void(const std::string &)> log;
    };

    // Connects, creates the cloud schema and binds the port; throws PgError or std::runtime_error.
    explicit GatewayServer(Options options);
    ~GatewayServer();
    GatewayServer(const GatewayServer &) = delete;
    GatewayServer &operator=(const GatewayServer &) = delete;

    int port() const { return m_port; }
    // Serves until stop() (from another thread or a signal).
    void run();
    void stop();

private:
    class Pool;
    void handleBatch(const httplib::Request &request, httplib::Response &response);
    void handleReconcile(const httplib::Request &request, httplib::Response &response);
    void handleStatus(const httplib::Request &request, httplib::Response &response);
    void handleSql(const httplib::Request &request, httplib::Response &response);
    // The tenant of the request's API key; HttpError 401 without a valid key.
    std::string authenticate(PgConnection &db, const httplib::Request &request);
    void log(const std::string &line) const;

    Options m_options;
    // Keys seen in the last minute (by hash) and tenants whose row exists, so a batch costs fewer trips.
    std::mutex m_cacheMutex;
    std::map<std::string, std::pair<std::string, std::chrono::steady_clock::time_point>> m_keys;
    std::set<std::string> m_tenants;
    std::unique_ptr<Pool> m_pool;
    std::unique_ptr<SqlOverHttp> m_sql;
    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
};
