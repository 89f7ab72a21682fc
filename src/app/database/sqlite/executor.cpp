/*
 * Turns a table name, a row of column values and an optional where clause into an SQL statement,
 * binds the values in order through placeholders and runs it on the connection. Table names are
 * wrapped in double quotes; where, order and column texts are used as given. Each operation gets
 * its statement from statement(), which takes a cached prepared statement or a one-time one
 * according to the executor's Caching mode. That statement is reset or finalized when it leaves
 * scope at the end of the call.
 */
#include "database/sqlite/executor.h"

#include "database/sqlite/sqlite_connection.h"

namespace {
QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}
} // namespace

std::int64_t Executor::insert(const QString &table, const Row &values)
{
    // With no columns there is no column list to write, so DEFAULT VALUES lets the table fill
    // every column from its defaults.
    if (values.empty()) {
        Statement stmt = statement(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table)));
        stmt.step();
        return m_connection.lastInsertRowId();
    }
    // Every row a bill writes comes through here: the text is built in one string, without lists.
    QString sql;
    // About 24 characters per column are reserved, so the appends below seldom reallocate.
    sql.reserve(40 + table.size() + static_cast<qsizetype>(values.size()) * 24);
    sql += QLatin1String("INSERT INTO \"");
    sql += table;
    sql += QLatin1String("\" (");
    bool first = true;
    for (const auto &[column, value] : values) {
        if (!first)
            sql += QLatin1Char(',');
        sql += QLatin1Char('"');
        sql += column;
        sql += QLatin1Char('"');
        first = false;
    }
    sql += QLatin1String(") VALUES (");
    for (std::size_t i = 0; i < values.size(); ++i)
        sql += i == 0 ? QLatin1String("?") : QLatin1String(",?");
    sql += QLatin1Char(')');
    Statement stmt = statement(sql);
    int index = 1;
    // Binding walks the row in the same order the column list was written, so placeholder n
    // matches column n; SQLite numbers parameters from 1.
    for (const auto &[column, value] : values)
        stmt.bind(index++, value);
    stmt.step();
    return m_connection.lastInsertRowId();
}

int Executor::update(const QString &table, const Row &values, const QString &where,
                     const std::vector<Value> &whereArgs)
{
    // An empty row would make no valid SET clause, so nothing runs and zero rows are reported as
    // changed.
    if (values.empty())
        return 0;
    QStringList sets;
    std::vector<Value> args;
    args.reserve(values.size() + whereArgs.size());
    for (const auto &[column, value] : values) {
        sets << quoted(column) + QStringLiteral(" = ?");
        args.push_back(value);
    }
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(quoted(table), sets.join(QStringLiteral(", ")));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // The where values follow the SET values because their placeholders come after them in the
    // text.
    args.insert(args.end(), whereArgs.begin(), whereArgs.end());
    return execute(sql, args);
}

int Executor::remove(const QString &table, const QString &where, const std::vector<Value> &whereArgs)
{
    QString sql = QStringLiteral("DELETE FROM ") + quoted(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return execute(sql, whereArgs);
}

Rows Executor::query(const QString &table, const QueryOptions &options)
{
    QString sql =
        QStringLiteral("SELECT ") +
        (options.columns.isEmpty() ? QStringLiteral("*") : options.columns.join(QStringLiteral(", "))) +
        QStringLiteral(" FROM ") + quoted(table);
    if (!options.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + options.where;
    if (!options.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + options.orderBy;
    if (options.limit)
        sql += QStringLiteral(" LIMIT ") + QString::number(*options.limit);
    return rawQuery(sql, options.whereArgs);
}

Rows Executor::rawQuery(const QString &sql, const std::vector<Value> &args)
{
    Statement stmt = statement(sql);
    stmt.bindAll(args);
    return stmt.all();
}

std::optional<Row> Executor::queryById(const QString &table, std::int64_t id)
{
    QueryOptions options;
    options.where = QStringLiteral("id = ?");
    options.whereArgs = {id};
    options.limit = 1;
    Rows rows = query(table, options);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

int Executor::execute(const QString &sql, const std::vector<Value> &args)
{
    Statement stmt = statement(sql);
    stmt.bindAll(args);
    // Stepping to the end lets a statement that returns rows still run to completion; the count is
    // the connection's change count for the last statement.
    while (stmt.step()) {
    }
    return m_connection.changes();
}

Statement Executor::statement(const QString &sql)
{
    return m_caching == Caching::On ? m_connection.prepare(sql) : m_connection.prepareOnce(sql);
}
