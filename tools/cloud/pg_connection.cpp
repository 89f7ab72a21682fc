/*
 * Thin RAII layer over libpq. Results and connections are freed by unique_ptr deleters. Every
 * statement passes through checked(), which turns a failed status into PgError carrying the
 * server's primary message and SQLSTATE. PgTransaction pairs BEGIN with COMMIT, or with a rollback
 * when it leaves scope. Values travel only as text parameters, and each new connection sets up its
 * session before anything else runs on it.
 */
#include "pg_connection.h"

#include <cstdlib>

std::optional<std::string> PgResult::value(int row, int column) const
{
    if (isNull(row, column))
        return std::nullopt;
    return text(row, column);
}

// PQcmdTuples gives an empty string for commands without a row count, such as CREATE TABLE; for a
// status of INSERT 0 3 it gives 3.
std::optional<long long> PgResult::affectedRows() const
{
    const char *tuples = PQcmdTuples(m_result.get());
    if (!tuples || !*tuples)
        return std::nullopt;
    return std::strtoll(tuples, nullptr, 10);
}

// PQconnectdb returns a connection object even when connecting fails, and checkConnected inspects
// it. PQfinish frees the object when m_conn is destroyed, including when the constructor throws.
PgConnection::PgConnection(const std::string &conninfo)
    : m_conn(PQconnectdb(conninfo.c_str()), &PQfinish)
{
    checkConnected();
}

PgConnection::PgConnection(const std::map<std::string, std::string> &keywords)
    : m_conn(nullptr, &PQfinish)
{
    // libpq reads both arrays up to the first null keyword. The strings stay owned by the map,
    // which outlives the call.
    std::vector<const char *> keys;
    std::vector<const char *> values;
    for (const auto &[key, value] : keywords) {
        keys.push_back(key.c_str());
        values.push_back(value.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // With expand_dbname set to 0, a dbname value is taken literally and never read as a
    // connection string.
    m_conn.reset(PQconnectdbParams(keys.data(), values.data(), 0));
    checkConnected();
}

void PgConnection::checkConnected()
{
    // A null PGconn means libpq could not allocate one.
    if (!m_conn)
        throw PgError("out of memory");
    if (PQstatus(m_conn.get()) != CONNECTION_OK) {
        std::string message = PQerrorMessage(m_conn.get());
        // libpq's message ends with a newline, and trailing newlines and spaces are trimmed.
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        throw PgError(message, PQconnectionUsedPassword(m_conn.get()) ? "28P01" : "08001");
    }
    // Server notices ("already exists, skipping") are not for the terminal.
    PQsetNoticeProcessor(
        m_conn.get(), [](void *, const char *) {}, nullptr);
    // Reals come back exactly as they went in.
    exec("SET extra_float_digits = 3");
}

namespace {

// A null optional becomes a null pointer, which libpq sends as SQL NULL. The pointers refer into
// params, so params must outlive the call.
std::vector<const char *> pointers(const PgParams &params)
{
    std::vector<const char *> values;
    values.reserve(params.size());
    for (const auto &p : params)
        values.push_back(p ? p->c_str() : nullptr);
    return values;
}

} // namespace

// Parameter types are left null so the server infers each one. Values go as text, and results come
// back in text format (format 0).
PgResult PgConnection::exec(const std::string &sql, const PgParams &params)
{
    const std::vector<const char *> values = pointers(params);
    return checked(PQexecParams(m_conn.get(), sql.c_str(), static_cast<int>(values.size()), nullptr,
                                values.data(), nullptr, nullptr, 0));
}

PgResult PgConnection::execPrepared(const std::string &sql, const PgParams &params)
{
    auto it = m_prepared.find(sql);
    // Once 256 distinct statements are cached, any new SQL runs unprepared, while the statements
    // already prepared stay in use.
    if (it == m_prepared.end() && m_prepared.size() >= 256)
        return exec(sql, params); // callers with ever new statements do not fill the server's memory
    if (it == m_prepared.end()) {
        // Names s1, s2 and so on follow the cache size, and they stay unique because entries are
        // never removed.
        const std::string name = "s" + std::to_string(m_prepared.size() + 1);
        checked(PQprepare(m_conn.get(), name.c_str(), sql.c_str(), 0, nullptr));
        // An entry is cached only after PQprepare succeeded, because checked throws otherwise, and
        // a failed name is tried again next time.
        it = m_prepared.emplace(sql, name).first;
    }
    const std::vector<const char *> values = pointers(params);
    return checked(PQexecPrepared(m_conn.get(), it->second.c_str(), static_cast<int>(values.size()),
                                  values.data(), nullptr, nullptr, 0));
}

PgResult PgConnection::checked(PGresult *raw)
{
    PgResult result(raw);
    // A null result is treated as a fatal error, and its message then comes from the connection.
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const char *primary = raw ? PQresultErrorField(raw, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        const char *state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
        std::string message = primary ? primary : PQerrorMessage(m_conn.get());
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        // The SQLSTATE is empty when none was reported.
        throw PgError(message, state ? state : "");
    }
    return result;
}

PgTransaction::PgTransaction(PgConnection &connection, const std::string &begin)
    : m_connection(connection)
{
    m_connection.exec(begin);
}

PgTransaction::~PgTransaction()
{
    // Nothing is sent once commit() has succeeded.
    if (!m_open)
        return;
    // Errors are swallowed because a destructor must not throw, for example while unwinding from
    // the very failure that left the transaction open.
    try {
        m_connection.exec("ROLLBACK");
    } catch (...) {
    }
}

void PgTransaction::commit()
{
    // If COMMIT throws, m_open stays true and the destructor still sends ROLLBACK.
    m_connection.exec("COMMIT");
    m_open = false;
}

std::optional<std::map<std::string, std::string>> parseConnectionString(const std::string &conninfo)
{
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(conninfo.c_str(), &error);
    // The parse error text is freed unread; the caller learns of a failure only from the empty
    // optional.
    if (error)
        PQfreemem(error);
    if (!options)
        return std::nullopt;
    std::map<std::string, std::string> set;
    // libpq ends the options array with an entry whose keyword is null. Keywords with no value are
    // left out.
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        if (o->val)
            set[o->keyword] = o->val;
    }
    PQconninfoFree(options);
    return set;
}
