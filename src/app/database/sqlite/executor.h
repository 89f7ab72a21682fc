#pragma once

#include "core/value.h"
#include "database/sqlite/sqlite_connection.h"

#include <QString>
#include <QStringList>

#include <optional>

// Optional parts of a table query; all texts come from the program's own code.
struct QueryOptions
{
    QStringList columns;
    QString where;
    std::vector<Value> whereArgs;
    QString orderBy;
    std::optional<int> limit;
};

// Runs the generic table operations on a connection, inside or outside a transaction.
class Executor
{
public:
    // Statements of an executor without caching are finalized after use (schema changes, upgrades).
    enum class Caching
    {
        On,
        Off
    };

    explicit Executor(SqliteConnection &connection, Caching caching = Caching::On)
        : m_connection(connection)
        , m_caching(caching)
    {}

    std::int64_t insert(const QString &table, const Row &values);
    int update(const QString &table, const Row &values, const QString &where = {},
               const std::vector<Value> &whereArgs = {});
    int remove(const QString &table, const QString &where = {}, const std::vector<Value> &whereArgs = {});
    Rows query(const QString &table, const QueryOptions &options = {});
    Rows rawQuery(const QString &sql, const std::vector<Value> &args = {});
    std::optional<Row> queryById(const QString &table, std::int64_t id);
    // A statement without result rows; returns the number of rows it changed.
    int execute(const QString &sql, const std::vector<Value> &args = {});

    SqliteConnection &connection() const { return m_connection; }

private:
    Statement statement(const QString &sql);

    SqliteConnection &m_connection;
    Caching m_caching;
};
