#pragma once

#include "database/value.h"

#include <QString>
#include <QStringList>

#include <optional>

class SqliteConnection;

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
    explicit Executor(SqliteConnection &connection)
        : m_connection(connection)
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
    SqliteConnection &m_connection;
};
