#pragma once

#include <string>
#include <string_view>
#include <vector>

class PgConnection;

// The cloud copy of the store: one table per synchronised local table, named "neon_" + the local name,
// holding the local columns (the local `id` as `local_id`) beside `tenant_id` and `synced_at`.
namespace cloud_schema {

enum class ColumnType
{
    Integer, // bigint
    Real,    // double precision
    Text,    // text, dates as the store writes them
    Boolean  // boolean; 1/0 in the store
};

struct Column
{
    std::string name;
    ColumnType type;
    bool local; // a column of the local table (created_at / updated_at may exist only in the cloud)
};

struct Table
{
    std::string local;
    std::string cloud;
    std::vector<Column> columns; // without tenant_id, local_id and synced_at
    const Column *find(std::string_view name) const;
};

// The synchronised tables, parents before the rows that refer to them. Their columns are read from the
// store's own table definitions; `users` has no password_hash in the cloud.
const std::vector<Table> &tables();
const Table *findCloudTable(std::string_view cloudName);

// A PostgreSQL identifier in double quotes, embedded quotes doubled.
std::string quoteIdentifier(std::string_view name);
// The PostgreSQL type of a column, as used in casts.
const char *sqlType(ColumnType type);

// Creates what is missing: tenants, the API keys, every cloud table (columns added when an older copy
// lacks them) and the reconciliation function. Safe to run again and from two processes at once.
void ensureSchema(PgConnection &db);

} // namespace cloud_schema
