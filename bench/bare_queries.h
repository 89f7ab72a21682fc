#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The bare work a load is measured against: statements prepared once on the application's connection;
// each run binds every parameter to one id, steps every row, reads every column and counts the rows.
class BareQueries
{
public:
    BareQueries(const std::vector<std::string> &sql, std::int64_t id);
    ~BareQueries();
    BareQueries(const BareQueries &) = delete;
    BareQueries &operator=(const BareQueries &) = delete;

    // Rows of each statement.
    std::vector<std::int64_t> run();

private:
    std::vector<sqlite3_stmt *> m_statements;
    std::int64_t m_id;
    double m_sink = 0;
};

} // namespace bench
