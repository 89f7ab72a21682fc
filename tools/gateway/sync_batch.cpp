/*
 * Turns one sync batch from JSON into SQL and applies it. parse checks the tenant and table and
 * collects deletions. It reads records into column-index maps, keeping the last copy of each local
 * id. Records with the same column set share multi-row upserts, split so each statement stays
 * under the parameter cap. apply then runs the deletions and upserts, creating the tenant row
 * first when the caller says it may be missing, and uses a transaction unless the batch is a
 * single upsert for a known tenant.
 */
#include "sync_batch.h"

#include "http_error.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace sync_batch {

namespace {

using json = nlohmann::ordered_json;
using cloud_schema::Column;
using cloud_schema::ColumnType;
using cloud_schema::quoteIdentifier;

// PostgreSQL takes at most 65535 parameters in one statement.
constexpr std::size_t kMaxParameters = 60000;

// Builds the text parameter for one value. Null becomes SQL NULL and booleans become true/false.
// Numbers and strings are passed through, and lists and objects are refused with 400.
std::optional<std::string> parameter(const json &value, const Column &column)
{
    switch (value.type()) {
    case json::value_t::null:
        return std::nullopt;
    case json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return value.dump();
    case json::value_t::number_float: {
        const double d = value.get<double>();
        // A whole float bound for an integer column, such as 42.0, is sent as "42" so that the
        // ::bigint cast accepts it. The 9e15 limit keeps the value where doubles hold integers
        // exactly.
        if (column.type == ColumnType::Integer && std::isfinite(d) && d == std::trunc(d) &&
            std::fabs(d) < 9e15)
            return std::to_string(static_cast<long long>(d));
        return value.dump();
    }
    case json::value_t::string:
        return value.get<std::string>();
    default:
        throw HttpError(400, "Column " + column.name +
                                 " holds a value that is not a number, text, "
                                 "true/false or null");
    }
}

// Accepts signed integers, and unsigned ones up to the largest long long; floats are refused even
// when whole, so 3.0 gets 400.
long long localIdOf(const json &value)
{
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number_unsigned() && value.get<unsigned long long>() <= 9223372036854775807ULL)
        return static_cast<long long>(value.get<unsigned long long>());
    throw HttpError(400, "local_id must be a whole number");
}

struct Record
{
    long long localId = 0;
    // The values point into the request body, which must outlive the Record; parse builds every
    // statement before returning, so only parameter strings leave it.
    std::map<std::size_t, const json *> values; // column index in the table -> value
};

// Builds one multi-row INSERT. For columns {a,b} and two rows, the VALUES read ($1::text,
// $2::bigint, $3::T, $4::T), ($5::text, $6::bigint, $7::T, $8::T), and params follow in that same
// order.
Statement upsert(const cloud_schema::Table &table, const std::string &tenant,
                 const std::vector<std::size_t> &columns, const std::vector<const Record *> &rows)
{
    Statement s;
    s.sql = "INSERT INTO " + quoteIdentifier(table.cloud) + " (tenant_id, local_id";
    for (std::size_t c : columns)
        s.sql += ", " + quoteIdentifier(table.columns[c].name);
    s.sql += ") VALUES ";
    // n counts the placeholders used so far across all rows, so the numbering continues from row
    // to row.
    int n = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        s.sql += r ? ", ($" : "($";
        s.sql += std::to_string(n + 1) + "::text, $" + std::to_string(n + 2) + "::bigint";
        n += 2;
        s.params.push_back(tenant);
        s.params.push_back(std::to_string(rows[r]->localId));
        for (std::size_t c : columns) {
            const Column &column = table.columns[c];
            s.sql += ", $" + std::to_string(++n) + "::" + cloud_schema::sqlType(column.type);
            s.params.push_back(parameter(*rows[r]->values.at(c), column));
        }
        s.sql += ')';
    }
    // Only the sent columns are overwritten on conflict; with no columns, the update just
    // refreshes synced_at.
    s.sql += " ON CONFLICT (tenant_id, local_id) DO UPDATE SET ";
    for (std::size_t c : columns) {
        const std::string name = quoteIdentifier(table.columns[c].name);
        s.sql += name + " = EXCLUDED." + name + ", ";
    }
    s.sql += "synced_at = now()";
    return s;
}

} // namespace

// Validation order decides the status: a missing or mismatched tenant comes before the table
// check, and a 403 for another tenant comes before any record is read.
Batch parse(const json &body, const std::string &keyTenant)
{
    if (!body.is_object())
        throw HttpError(400, "The body must be a JSON object");
    const auto tenantIt = body.find("tenant_id");
    if (tenantIt == body.end() || !tenantIt->is_string() || tenantIt->get<std::string>().empty())
        throw HttpError(400, "tenant_id is missing");
    Batch batch;
    batch.tenant = tenantIt->get<std::string>();
    if (batch.tenant != keyTenant)
        throw HttpError(403, "This API key may not write that tenant's data");
    const auto tableIt = body.find("table");
    if (tableIt == body.end() || !tableIt->is_string())
        throw HttpError(400, "table is missing");
    batch.table = cloud_schema::findCloudTable(tableIt->get<std::string>());
    if (!batch.table)
        throw HttpError(400, "Unknown table: " + tableIt->get<std::string>());
    const cloud_schema::Table &table = *batch.table;

    const auto recordsIt = body.find("records");
    const auto deletionsIt = body.find("deletions");
    // A batch needs records or deletions; either key alone is enough, and null deletions count as
    // none.
    if (recordsIt == body.end() && deletionsIt == body.end())
        throw HttpError(400, "records is missing");
    if (recordsIt != body.end() && !recordsIt->is_array())
        throw HttpError(400, "records must be a list");
    if (deletionsIt != body.end() && !deletionsIt->is_null()) {
        if (!deletionsIt->is_array())
            throw HttpError(400, "deletions must be a list of local ids");
        for (const json &id : *deletionsIt)
            batch.deletions.push_back(localIdOf(id));
    }

    // A row sent twice in one batch: the last copy counts.
    std::vector<Record> records;
    std::map<long long, std::size_t> byLocalId;
    if (recordsIt != body.end()) {
        for (const json &item : *recordsIt) {
            if (!item.is_object())
                throw HttpError(400, "Every record must be a JSON object");
            Record record;
            bool hasLocalId = false;
            const json *id = nullptr;
            // local_id wins over id whatever their order in the object; id is only used when
            // local_id is absent.
            for (const auto &[key, value] : item.items()) {
                if (key == "tenant_id") {
                    if (!value.is_string() || value.get<std::string>() != batch.tenant)
                        throw HttpError(403, "A record names another tenant");
                } else if (key == "local_id") {
                    record.localId = localIdOf(value);
                    hasLocalId = true;
                } else if (key == "id") {
                    id = &value;
                } else if (table.local == "users" && key == "password_hash") {
                    // never kept in the cloud
                } else {
                    const Column *column = table.find(key);
                    if (!column)
                        throw HttpError(400, "Unknown column " + key + " for table " + table.cloud);
                    // The column index comes from the pointer's offset, which holds only because
                    // find returns a pointer into table.columns.
                    record.values[static_cast<std::size_t>(column - table.columns.data())] = &value;
                }
            }
            if (!hasLocalId && id) {
                record.localId = localIdOf(*id);
                hasLocalId = true;
            }
            if (!hasLocalId)
                throw HttpError(400, "A record has no local_id");
            for (const auto &[c, value] : record.values)
                parameter(*value, table.columns[c]); // refuses lists and objects now, not mid-statement
            // A repeated local id replaces the earlier record in place. The row keeps its first
            // position, but with the last copy's values.
            const auto [it, inserted] = byLocalId.emplace(record.localId, records.size());
            if (inserted)
                records.push_back(std::move(record));
            else
                records[it->second] = std::move(record);
        }
    }
    // Counts distinct local ids, not the records as sent.
    batch.records = records.size();

    // Records with the same columns share one statement; a record never sets a column it did not send.
    std::map<std::vector<std::size_t>, std::vector<const Record *>> groups;
    // Column sets are kept in first-seen order, so statements follow record order, not std::map
    // key order.
    std::vector<std::vector<std::size_t>> order;
    for (const Record &r : records) {
        std::vector<std::size_t> columns;
        for (const auto &[c, value] : r.values)
            columns.push_back(c);
        auto [it, inserted] = groups.try_emplace(columns);
        if (inserted)
            order.push_back(columns);
        it->second.push_back(&r);
    }
    for (const auto &columns : order) {
        const std::vector<const Record *> &rows = groups[columns];
        // Each row takes its column count plus two parameters: with 10 columns, 60000 / 12 gives
        // 5000 rows per statement.
        const std::size_t perStatement = std::max<std::size_t>(1, kMaxParameters / (columns.size() + 2));
        for (std::size_t from = 0; from < rows.size(); from += perStatement) {
            const std::vector<const Record *> part(
                rows.begin() + static_cast<std::ptrdiff_t>(from),
                rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), from + perStatement)));
            batch.upserts.push_back(upsert(table, batch.tenant, columns, part));
        }
    }
    return batch;
}

// Creates a tenant row if none exists. The owner address is derived from the id: "tenant_jane_doe"
// becomes "jane.doe". An existing row is left unchanged.
void ensureTenant(PgConnection &db, const std::string &tenant)
{
    std::string owner = tenant;
    if (owner.rfind("tenant_", 0) == 0)
        owner.erase(0, 7);
    std::replace(owner.begin(), owner.end(), '_', '.');
    db.exec("INSERT INTO tenants (id, business_name, owner_email) VALUES ($1, $2, $3) ON CONFLICT (id) DO "
            "NOTHING",
            {tenant, std::string("Subscriber Business"), owner});
}

// tenantExists is the caller's knowledge; when false, the tenant row is inserted inside the same
// transaction as the data.
void apply(PgConnection &db, const Batch &batch, bool tenantExists)
{
    // A lone statement is a transaction of its own: two round trips fewer for the usual batch.
    if (tenantExists && batch.deletions.empty() && batch.upserts.size() == 1) {
        db.execPrepared(batch.upserts.front().sql, batch.upserts.front().params);
        return;
    }
    PgTransaction transaction(db);
    if (!tenantExists)
        ensureTenant(db, batch.tenant);
    if (!batch.deletions.empty()) {
        // Builds a PostgreSQL array literal, such as {3,7}, bound as one parameter and cast to
        // bigint[].
        std::string ids = "{";
        for (std::size_t i = 0; i < batch.deletions.size(); ++i)
            ids += (i ? "," : "") + std::to_string(batch.deletions[i]);
        ids += '}';
        db.exec("DELETE FROM " + quoteIdentifier(batch.table->cloud) +
                    " WHERE tenant_id = $1 AND local_id = ANY($2::bigint[])",
                {batch.tenant, ids});
    }
    // A full batch of a table has the same text every time: planned once per connection.
    for (const Statement &s : batch.upserts)
        db.execPrepared(s.sql, s.params);
    // Nothing is committed until every deletion and upsert has succeeded; an exception skips this
    // commit.
    transaction.commit();
}

} // namespace sync_batch
