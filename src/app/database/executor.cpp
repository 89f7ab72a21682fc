/*
 * Builds SQL for insert, update, delete and select from a table name, column/value pairs and the
 * caller's clauses. It then prepares the SQL on the shared connection, binds the values by
 * position and steps it. Names are double-quoted, while where, orderBy and the query column list
 * are pasted in as written.
 */
#include "database/executor.h"

#include "database/sqlite_connection.h"

namespace {
QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}
} // namespace

std::int64_t Executor::insert(const QString &table, const Row &values)
{
    QStringList columns;
    QStringList marks;
    std::vector<Value> args;
    args.reserve(values.size());
    for (const auto &[column, value] : values) {
        columns << quoted(column);
        marks << QStringLiteral("?");
        args.push_back(value);
    }
    // An empty Row still inserts one row with every column at its default: INSERT INTO "t" DEFAULT
    // VALUES.
    const QString sql = columns.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoted(table), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    Statement stmt = m_connection.prepare(sql);
    stmt.bindAll(args);
    stmt.step();
    // The id is the connection's last insert, so it belongs to this statement only if nothing else
    // inserts on the connection in between.
    return m_connection.lastInsertRowId();
}

int Executor::update(const QString &table, const Row &values, const QString &where, const std::vector<Value> &whereArgs)
{
    // With nothing to set it returns 0 without touching the database, since an UPDATE with an
    // empty SET does not parse.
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
    // The WHERE arguments go after the SET values because placeholders bind in the order they
    // appear. For example, two columns and "id = ?" bind as ?1, ?2, then ?3 = id.
    args.insert(args.end(), whereArgs.begin(), whereArgs.end());
    return execute(sql, args);
}

int Executor::remove(const QString &table, const QString &where, const std::vector<Value> &whereArgs)
{
    // An empty where deletes every row of the table.
    QString sql = QStringLiteral("DELETE FROM ") + quoted(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return execute(sql, whereArgs);
}

Rows Executor::query(const QString &table, const QueryOptions &options)
{
    QString sql = QStringLiteral("SELECT ")
                  + (options.columns.isEmpty() ? QStringLiteral("*") : options.columns.join(QStringLiteral(", ")))
                  + QStringLiteral(" FROM ") + quoted(table);
    if (!options.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + options.where;
    if (!options.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + options.orderBy;
    // Only the limit's presence is tested, so a limit of 0 still appends LIMIT 0 and returns no
    // rows.
    if (options.limit)
        sql += QStringLiteral(" LIMIT ") + QString::number(*options.limit);
    return rawQuery(sql, options.whereArgs);
}

Rows Executor::rawQuery(const QString &sql, const std::vector<Value> &args)
{
    Statement stmt = m_connection.prepare(sql);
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
    Statement stmt = m_connection.prepare(sql);
    stmt.bindAll(args);
    // Steps until done, discarding any rows, so changes() counts only this statement's rows.
    while (stmt.step()) {
    }
    return m_connection.changes();
}
