/*
 * Wraps an SQLite database handle and the statements compiled on it. SQL is compiled either into a
 * persistent statement kept in a cache keyed by its text, or into a one-time statement. The
 * Statement handed out binds values, steps through rows and, when destroyed, resets a cached
 * statement for reuse or finalizes a one-time one. A cached statement is marked in use while a
 * Statement holds it, so a nested request for the same SQL gets its own one-time compilation and
 * eviction passes it over. SQLite errors surface as StoreError with the result code and message.
 */
#include "database/sqlite/sqlite_connection.h"

#include "core/private_files.h"

#include <sqlite3.h>

Statement::Statement(SqliteConnection *connection, sqlite3_stmt *stmt, CachedStatement *cached)
    : m_connection(connection)
    , m_stmt(stmt)
    , m_cached(cached)
{}

Statement::Statement(Statement &&other) noexcept
    : m_connection(other.m_connection)
    , m_stmt(other.m_stmt)
    , m_cached(other.m_cached)
{
    // The moved-from object gives up the handle, so its destructor neither resets nor finalizes a
    // statement the new object now owns.
    other.m_stmt = nullptr;
    other.m_cached = nullptr;
}

Statement::~Statement()
{
    if (!m_stmt)
        return;
    // A cached statement stays compiled: reset rewinds it, clearing the bindings drops the old
    // values, and clearing inUse lets prepare hand it out again.
    if (m_cached) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_cached->inUse = false;
    } else {
        sqlite3_finalize(m_stmt);
    }
}

void Statement::bind(int index, const Value &value)
{
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value)) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else if (const auto *i = std::get_if<std::int64_t>(&value)) {
        rc = sqlite3_bind_int64(m_stmt, index, *i);
    } else if (const auto *d = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(m_stmt, index, *d);
    } else {
        const QByteArray utf8 = std::get<QString>(value).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed
        // when this block ends.
        rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                               SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        m_connection->fail(rc);
}

void Statement::bindAll(const std::vector<Value> &values)
{
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    // The counts must match exactly; otherwise SQLite would leave any parameter not bound as NULL.
    if (static_cast<int>(values.size()) != expected)
        throw StoreError(SQLITE_RANGE, "bad parameter or other API misuse: expected " +
                                           std::to_string(expected) + " arguments, got " +
                                           std::to_string(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        bind(static_cast<int>(i) + 1, values[i]);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The reset brings the statement back for reuse; the connection keeps the error text.
    const std::string message = sqlite3_errmsg(m_connection->handle());
    sqlite3_reset(m_stmt);
    throw StoreError(rc, message);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

Value Statement::column(int index) const
{
    // Text and blob columns both fall to the default branch and are read as UTF-8 text.
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(m_stmt, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, index);
    case SQLITE_NULL:
        return std::monostate{};
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
        const int bytes = sqlite3_column_bytes(m_stmt, index);
        return QString::fromUtf8(text, bytes);
    }
    }
}

Row Statement::row() const
{
    Row r;
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        r.set(QString::fromUtf8(sqlite3_column_name(m_stmt, i)), column(i));
    return r;
}

Rows Statement::all()
{
    Rows rows;
    while (step())
        rows.push_back(row());
    return rows;
}

SqliteConnection::SqliteConnection(const QString &path, Mode mode)
{
    const QByteArray file = path.toUtf8();
    // NOMUTEX means the connection does no locking of its own, so it must be used from one thread
    // at a time.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Mode::ReadWriteCreate:
        createOwnerOnlyFile(path);
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    const int rc = sqlite3_open_v2(file.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // On failure SQLite may still return a handle that holds the error text, so the message is
        // read from it before it is closed.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw StoreError(rc, message);
    }
    // Extended result codes are turned off, so callers compare against the base codes such as
    // SQLITE_BUSY.
    sqlite3_extended_result_codes(m_db, 0);
    // A second instance of the program waits for the other's write instead of failing at once.
    sqlite3_busy_timeout(m_db, 5000);
    // 32 MiB of pages kept between statements (the default keeps 2 MiB): the pages a screen reads again as
    // it scrolls or searches a five-year store stay in memory instead of being read from the file each time.
    sqlite3_exec(m_db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
}

SqliteConnection::~SqliteConnection()
{
    // Cached statements are finalized before closing; close_v2 defers the close while any one-time
    // statement is still open.
    for (const auto &[sql, cached] : m_cache)
        sqlite3_finalize(cached->stmt);
    sqlite3_close_v2(m_db);
}

void SqliteConnection::fail(int code) const
{
    throw StoreError(code, sqlite3_errmsg(m_db));
}

sqlite3_stmt *SqliteConnection::compile(const QString &sql, bool persistent)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    // The persistent flag tells SQLite the statement will be kept and reused many times.
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), static_cast<int>(utf8.size()),
                                      persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    return stmt;
}

void SqliteConnection::execute(const QString &sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw StoreError(rc, message);
    }
}

Statement SqliteConnection::prepare(const QString &sql)
{
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        evictIfFull();
        auto cached = std::make_unique<CachedStatement>();
        cached->stmt = compile(sql, true);
        it = m_cache.emplace(sql, std::move(cached)).first;
    } else if (it->second->inUse) {
        return Statement(this, compile(sql, false), nullptr); // held further up the stack
    }
    CachedStatement &cached = *it->second;
    cached.inUse = true;
    // lastUse takes a rising counter, so the smallest value marks the statement handed out longest
    // ago.
    cached.lastUse = ++m_uses;
    return Statement(this, cached.stmt, &cached);
}

void SqliteConnection::evictIfFull()
{
    // Below the limit the cache just grows; at the limit the least recently used statement not in
    // use is dropped, and when all are in use the cache grows past the limit.
    if (m_cache.size() < kCacheLimit)
        return;
    auto oldest = m_cache.end();
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (!it->second->inUse && (oldest == m_cache.end() || it->second->lastUse < oldest->second->lastUse))
            oldest = it;
    }
    if (oldest == m_cache.end())
        return;
    sqlite3_finalize(oldest->second->stmt);
    m_cache.erase(oldest);
}

Statement SqliteConnection::prepareOnce(const QString &sql)
{
    return Statement(this, compile(sql, false), nullptr);
}

void SqliteConnection::touch()
{
    execute(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
}

void SqliteConnection::backupTo(const QString &path)
{
    SqliteConnection target(path);
    sqlite3_backup *backup = sqlite3_backup_init(target.m_db, "main", m_db, "main");
    if (!backup)
        target.fail(sqlite3_errcode(target.m_db));
    // A count of -1 copies all pages in one step; while the source or target is busy or locked it
    // waits 20 ms and tries again.
    int rc = sqlite3_backup_step(backup, -1);
    while (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        sqlite3_sleep(20);
        rc = sqlite3_backup_step(backup, -1);
    }
    // finish runs before either throw so the backup object is released; an error from the step
    // takes precedence over one from finish.
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw StoreError(rc, sqlite3_errstr(rc));
    if (finished != SQLITE_OK)
        target.fail(finished);
}

std::int64_t SqliteConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteConnection::changes() const
{
    return sqlite3_changes(m_db);
}

bool SqliteConnection::inTransaction() const
{
    // SQLite is in autocommit mode outside an explicit transaction, so zero means a transaction is
    // open.
    return sqlite3_get_autocommit(m_db) == 0;
}
