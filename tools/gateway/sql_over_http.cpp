/*
 * Serves SQL over HTTP with the caller's connection string as credential. The constructor parses
 * the gateway's own connection string once. For each request, connectionFor checks the caller's
 * string against it and builds libpq keywords from the gateway's settings plus the caller's user
 * and password. run then opens a fresh connection with those keywords, executes one query with
 * text parameters and turns the result into JSON through cell.
 */
#include "sql_over_http.h"

#include "http_error.h"
#include "pg_connection.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <stdexcept>

namespace {

using json = nlohmann::ordered_json;

// Options a client's connection string may carry; only user and password are used, the rest are
// checked (host, port, dbname) or left to the gateway's own configuration.
const std::set<std::string> kAccepted = {"host",
                                         "port",
                                         "dbname",
                                         "user",
                                         "password",
                                         "sslmode",
                                         "channel_binding",
                                         "application_name",
                                         "options",
                                         "connect_timeout",
                                         "target_session_attrs"};

// Lowercases byte by byte through unsigned char, so bytes above 127 do not reach std::tolower as
// negative values.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// An empty value counts as absent, so `port=` falls back just like a missing port.
std::string get(const std::map<std::string, std::string> &m, const std::string &key,
                const std::string &fallback = {})
{
    const auto it = m.find(key);
    return it == m.end() || it->second.empty() ? fallback : it->second;
}

std::string portOf(const std::map<std::string, std::string> &m)
{
    return get(m, "port", "5432");
}

// The database defaults to the user name, so without dbname on either side each side is compared
// through its own user.
std::string databaseOf(const std::map<std::string, std::string> &m)
{
    return get(m, "dbname", get(m, "user"));
}

// Converts one field from its text form into a JSON value chosen by the column's type OID; types
// not listed stay as text.
json cell(const PgResult &result, int row, int column)
{
    if (result.isNull(row, column))
        return nullptr;
    const std::string text = result.text(row, column);
    switch (result.fieldType(column)) {
    case 16: // bool
        return text == "t";
    case 20: // int8
    case 21: // int2
    case 23: // int4
    case 26: // oid
        return std::strtoll(text.c_str(), nullptr, 10);
    case 700:   // float4
    case 701: { // float8
        char *end = nullptr;
        const double d = std::strtod(text.c_str(), &end);
        // JSON has no NaN or infinities, so those values stay as the server's text, such as "NaN"
        // or "-Infinity".
        if (text == "NaN" || text.find("Infinity") != std::string::npos)
            return text;
        return d;
    }
    case 114:  // json
    case 3802: // jsonb
        // Parsing without exceptions: invalid JSON yields a discarded value instead of throwing.
        return json::parse(text, nullptr, false);
    default:
        return text;
    }
}

} // namespace

SqlOverHttp::SqlOverHttp(const std::string &configured)
{
    const auto parsed = parseConnectionString(configured);
    if (!parsed)
        throw std::invalid_argument("The gateway's connection string cannot be read");
    m_configured = *parsed;
}

// The checks run in order: unreadable string 400, unknown option 400, missing credentials 401,
// wrong server 403. A string with both a bad option and no password therefore gets 400.
std::map<std::string, std::string> SqlOverHttp::connectionFor(const std::string &requested) const
{
    const auto parsed = parseConnectionString(requested);
    if (!parsed)
        throw HttpError(400, "The connection string cannot be read");
    for (const auto &[key, value] : *parsed) {
        if (!kAccepted.count(key))
            throw HttpError(400, "The connection string option " + key + " is not accepted here");
    }
    const std::string user = get(*parsed, "user");
    const std::string password = get(*parsed, "password");
    if (user.empty() || password.empty())
        throw HttpError(401, "The connection string needs a user and a password");
    if (lower(get(*parsed, "host")) != lower(get(m_configured, "host")) ||
        portOf(*parsed) != portOf(m_configured) || databaseOf(*parsed) != databaseOf(m_configured))
        throw HttpError(403, "The connection string does not name this gateway's database");

    // Starting from the gateway's own keywords means TLS, host and every other setting come from
    // its configuration, not from the request.
    std::map<std::string, std::string> keywords = m_configured;
    keywords.erase("passfile");
    keywords["user"] = user;
    keywords["password"] = password;
    // After the check above, this equals the requested database, and it is now explicit even if
    // the configured string left it implicit.
    keywords["dbname"] = databaseOf(m_configured);
    // An empty or absent connect_timeout becomes 10.
    if (get(keywords, "connect_timeout").empty())
        keywords["connect_timeout"] = "10";
    return keywords;
}

json SqlOverHttp::run(const std::string &connectionString, const std::string &body) const
{
    const auto keywords = connectionFor(connectionString);
    // A body that is not JSON parses to a discarded value, which fails is_object and gets the same
    // 400.
    const json request = json::parse(body, nullptr, false);
    if (!request.is_object() || !request.contains("query") || !request["query"].is_string())
        throw HttpError(400, "The body must be a JSON object with a \"query\" text");
    PgParams params;
    if (request.contains("params") && !request["params"].is_null()) {
        if (!request["params"].is_array())
            throw HttpError(400, "\"params\" must be a list");
        // Parameters are sent as text: strings as they are, booleans as true/false, numbers and
        // nested lists or objects as their JSON text, and null as SQL NULL.
        for (const json &p : request["params"]) {
            if (p.is_null())
                params.emplace_back(std::nullopt);
            else if (p.is_string())
                params.emplace_back(p.get<std::string>());
            else if (p.is_boolean())
                params.emplace_back(p.get<bool>() ? "true" : "false");
            else
                params.emplace_back(p.dump());
        }
    }

    // Each request opens its own connection as the caller's user, so the server's own permissions
    // govern what the query may do.
    std::unique_ptr<PgConnection> db;
    try {
        db = std::make_unique<PgConnection>(keywords);
    } catch (const PgError &e) {
        // SQLSTATE 28P01 from the connection attempt becomes 401; every other connection failure
        // becomes 502.
        throw HttpError(e.sqlState() == "28P01" ? 401 : 502, e.what());
    }
    try {
        const PgResult result = db->exec(request["query"].get<std::string>(), params);
        json reply = json::object();
        json fields = json::array();
        for (int c = 0; c < result.columns(); ++c)
            fields.push_back({{"name", result.fieldName(c)}, {"dataTypeID", result.fieldType(c)}});
        json rows = json::array();
        for (int r = 0; r < result.rows(); ++r) {
            json row = json::object();
            for (int c = 0; c < result.columns(); ++c)
                row[result.fieldName(c)] = cell(result, r, c);
            rows.push_back(std::move(row));
        }
        const std::string status = result.commandStatus();
        // Keeps the first word of the command tag, so "INSERT 0 3" becomes "INSERT".
        reply["command"] = status.substr(0, status.find(' '));
        const auto affected = result.affectedRows();
        // rowCount is null when the result carries no affected-row count.
        reply["rowCount"] = affected ? json(*affected) : json(nullptr);
        reply["rows"] = std::move(rows);
        reply["fields"] = std::move(fields);
        return reply;
    } catch (const PgError &e) {
        // A failing statement is a 400 that carries the server's message and SQLSTATE.
        throw HttpError(400, e.what(), e.sqlState());
    }
}
