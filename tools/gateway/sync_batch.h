#pragma once

#include "cloud_schema.h"
#include "pg_connection.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// One POST /api/v1/sync/batch: {"tenant_id", "table", "records": [...], "deletions": [local_id, ...]}.
namespace sync_batch {

struct Statement
{
    std::string sql;
    PgParams params;
};

struct Batch
{
    const cloud_schema::Table *table = nullptr;
    std::string tenant;
    std::vector<Statement> upserts; // one multi-row upsert per set of columns (normally one)
    std::vector<long long> deletions;
    std::size_t records = 0;
};

// Checks the body against the cloud schema and the key's tenant and builds the statements; throws
// HttpError (400 for a malformed body or an unknown table or column, 403 for another tenant's rows).
Batch parse(const nlohmann::ordered_json &body, const std::string &keyTenant);

// Deletions, then the upserts, in one transaction; the tenant's row is made first unless `tenantExists`.
void apply(PgConnection &db, const Batch &batch, bool tenantExists = false);

} // namespace sync_batch
