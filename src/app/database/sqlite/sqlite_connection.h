#pragma once

#include "core/value.h"
#include "database/sqlite/store_error.h"

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

class SqliteConnection;

// A statement kept by the connection for reuse; handed to one Statement at a time.
struct CachedStatement
{
    sqlite3_stmt *stmt = nullptr;
    bool inUse = false;
    std::uint64_t lastUse = 0;
};

// One prepared statement; a cached one is reset, cleared and given back when the holder lets go of it,
// any other is finalized.
class Statement final
{
public:
    Statement(SqliteConnection *connection, sqlite3_stmt *stmt, CachedStatement *cached);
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
    CachedStatement *m_cached;
};

// The SQLite connection: opening, plain statements and a cache of prepared ones.
class SqliteConnection final
{
public:
    enum class Mode
    {
        ReadWriteCreate,
        ReadWrite,
        ReadOnly
    };
    // Opens the file (creating it in the default mode); throws StoreError.
    explicit SqliteConnection(const QString &path, Mode mode = Mode::ReadWriteCreate);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    void execute(const QString &sql);
    // A statement prepared once and reused (for SQL the program issues often). While a Statement holds
    // it, the same SQL gets a statement of its own; the least recently used of many are let go.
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

    void evictIfFull();

    static constexpr std::size_t kCacheLimit = 200;
    sqlite3 *m_db = nullptr;
    std::unordered_map<QString, std::unique_ptr<CachedStatement>> m_cache;
    std::uint64_t m_uses = 0;
};
