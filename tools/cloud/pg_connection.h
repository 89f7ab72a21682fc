#pragma once

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

// A failed statement or connection: PostgreSQL's own message and, for a statement, its SQLSTATE.
class PgError : public std::runtime_error
{
public:
    PgError(const std::string &message, std::string sqlState = {})
        : std::runtime_error(message)
        , m_sqlState(std::move(sqlState))
    {}
    const std::string &sqlState() const { return m_sqlState; }

private:
    std::string m_sqlState;
};

// The rows of one statement; values as PostgreSQL's text form.
class PgResult final
{
public:
    explicit PgResult(PGresult *result)
        : m_result(result, &PQclear)
    {}

    int rows() const { return PQntuples(m_result.get()); }
    int columns() const { return PQnfields(m_result.get()); }
    bool isNull(int row, int column) const { return PQgetisnull(m_result.get(), row, column) != 0; }
    std::string text(int row, int column) const { return PQgetvalue(m_result.get(), row, column); }
    std::optional<std::string> value(int row, int column) const;
    std::string fieldName(int column) const { return PQfname(m_result.get(), column); }
    Oid fieldType(int column) const { return PQftype(m_result.get(), column); }
    std::string commandStatus() const { return PQcmdStatus(m_result.get()); }
    // Rows the command touched, or nothing for a command that reports none.
    std::optional<long long> affectedRows() const;

private:
    std::unique_ptr<PGresult, decltype(&PQclear)> m_result;
};

using PgParams = std::vector<std::optional<std::string>>;

// One libpq connection. Statements take their values only as parameters. A failed connection throws
// PgError with SQLSTATE 28P01 when the server asked for a password, else 08001.
class PgConnection final
{
public:
    // A connection string in either form libpq reads (URI or key=value). Throws PgError.
    explicit PgConnection(const std::string &conninfo);
    // Explicit keywords; nothing else is taken from the string forms. Throws PgError.
    explicit PgConnection(const std::map<std::string, std::string> &keywords);
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    PgResult exec(const std::string &sql, const PgParams &params = {});
    // The same through a statement prepared on first use and kept for this connection's life.
    PgResult execPrepared(const std::string &sql, const PgParams &params);
    bool healthy() const { return PQstatus(m_conn.get()) == CONNECTION_OK; }
    PGconn *handle() const { return m_conn.get(); }

private:
    void checkConnected();
    PgResult checked(PGresult *raw);

    std::unique_ptr<PGconn, decltype(&PQfinish)> m_conn;
    std::unordered_map<std::string, std::string> m_prepared; // SQL -> statement name
};

// BEGIN … COMMIT, rolled back when it goes out of scope uncommitted.
class PgTransaction final
{
public:
    explicit PgTransaction(PgConnection &connection, const std::string &begin = "BEGIN");
    ~PgTransaction();
    PgTransaction(const PgTransaction &) = delete;
    PgTransaction &operator=(const PgTransaction &) = delete;
    void commit();

private:
    PgConnection &m_connection;
    bool m_open = true;
};

// The keywords of a connection string that are set, or nothing when libpq cannot read it.
std::optional<std::map<std::string, std::string>> parseConnectionString(const std::string &conninfo);
