#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>

// The SQL-over-HTTP form at /sql: the caller's connection string is its credential, and only the user
// and password are taken from it. It must name the gateway's own server: the same host (names compared
// without regard to case), the same port (5432 when absent) and the same database (the user's name when
// absent) as the gateway's configured connection string. Everything else about the connection (TLS,
// options, address) comes from the gateway's configuration, so a request cannot point the gateway at
// another server or make it read files of its own (no passfile, service or key options).
class SqlOverHttp final
{
public:
    // `configured`: the gateway's own connection string (throws std::invalid_argument when unreadable).
    explicit SqlOverHttp(const std::string &configured);

    // The libpq keywords for a request's connection string; throws HttpError (400 unreadable or with an
    // option the gateway does not take, 401 without user or password, 403 another server or database).
    std::map<std::string, std::string> connectionFor(const std::string &requested) const;

    // Runs {"query", "params"} and returns {"rows", "fields", "command", "rowCount"}; HttpError for a
    // bad body, a refused connection (401 or 502) or a failed statement (400 with the server's message).
    nlohmann::ordered_json run(const std::string &connectionString, const std::string &body) const;

private:
    std::map<std::string, std::string> m_configured;
};
