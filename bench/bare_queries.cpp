/*
 * Measures the plain SQLite work behind a load, as a baseline. The constructor prepares each SQL
 * text once on the connection that DatabaseHelper holds. run() then executes every statement in
 * order, and the destructor finalizes them. Every value read is folded into m_sink, so the
 * compiler cannot drop the reads.
 */
#include "bare_queries.h"

#include "database/database_helper.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace bench {

BareQueries::BareQueries(const std::vector<std::string> &sql, std::int64_t id)
    : m_id(id)
{
    sqlite3 *db = DatabaseHelper::instance().database().handle();
    for (const std::string &text : sql) {
        sqlite3_stmt *stmt = nullptr;
        // Prepared as persistent because every run steps the statement again. A text that fails to
        // prepare throws with SQLite's message.
        if (sqlite3_prepare_v3(db, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        m_statements.push_back(stmt);
    }
}

BareQueries::~BareQueries()
{
    for (sqlite3_stmt *stmt : m_statements)
        sqlite3_finalize(stmt);
}

std::vector<std::int64_t> BareQueries::run()
{
    std::vector<std::int64_t> rows;
    for (sqlite3_stmt *stmt : m_statements) {
        // Every placeholder gets the same id, so a statement with two ? filters on that id twice.
        for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i)
            sqlite3_bind_int64(stmt, i, m_id);
        std::int64_t count = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++count;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // Integer and float values add to the sink. Text is fetched and adds its byte
                // length. NULL and blob columns add nothing.
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    m_sink += static_cast<double>(sqlite3_column_int64(stmt, c));
                    break;
                case SQLITE_FLOAT:
                    m_sink += sqlite3_column_double(stmt, c);
                    break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                    m_sink += sqlite3_column_bytes(stmt, c);
                    break;
                default:
                    break;
                }
            }
        }
        // The reset lets the next run step the statement from its first row again.
        sqlite3_reset(stmt);
        rows.push_back(count);
    }
    benchmark::DoNotOptimize(m_sink);
    return rows;
}

} // namespace bench
