#pragma once

#include "database/store_error.h"
#include "database/value.h"

#include <QHash>
#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

class SqliteConnection;

// One prepared statement; resets and clears its bindings when the holder lets go of it.
class Statement final
{
public:
    Statement(SqliteConnection *connection, sqlite3_stmt *stmt, bool cached);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&) = delete;
    Statement(const Statement &) = delete;

    void bind(int index, const Value &value); // 1-based
    void bindAll(const std::vector<Value> &values);
    // Advances; true while a row is ready.
    bool step();
    Row row() const;
    Value column(int index) const;
    int columnCount() const;
    // Runs to completion and returns the rows.
    Rows all();

private:
    SqliteConnection *m_connection;
    sqlite3_stmt *m_stmt;
    bool m_cached;
};

// The SQLite connection: opening, plain statements and a cache of prepared ones.
class SqliteConnection final
{
public:
    enum class Mode { ReadWriteCreate, ReadWrite, ReadOnly };
    // Opens the file (creating it in the default mode); throws StoreError.
    explicit SqliteConnection(const QString &path, Mode mode = Mode::ReadWriteCreate);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    void execute(const QString &sql);
    // A statement prepared once per connection and reused (for SQL the program issues often).
    Statement prepare(const QString &sql);
    // A statement for SQL that varies.
    Statement prepareOnce(const QString &sql);

    // Copies the whole database into the file at `path` through SQLite's online backup, so the copy is
    // a consistent state even while the file has a journal or another connection writes. The target is
    // replaced; a new target file is created readable by its owner only.
    void backupTo(const QString &path);
    // Opens the file and reads its header, so SQLite rolls back a journal left by a crash (or refuses
    // the file). Throws StoreError.
    void touch();

    std::int64_t lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;
    sqlite3 *handle() const { return m_db; }

    [[noreturn]] void fail(int code) const;

private:
    sqlite3_stmt *compile(const QString &sql, bool persistent);

    sqlite3 *m_db = nullptr;
    QHash<QString, sqlite3_stmt *> m_cache;
};
