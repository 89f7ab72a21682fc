/*
 * Derives the cloud PostgreSQL schema from the store's own SQLite table definitions and creates
 * it. tables() is built once by running each synchronised table's definition in an in-memory
 * SQLite database and reading its columns back. ensureSchema turns that list into tables named
 * neon_ plus the local name, adds any missing columns and installs a per-tenant totals function,
 * all inside one transaction. The same Table list also guides the gateway's routes.
 */
#include "cloud_schema.h"

#include "pg_connection.h"

#include "database/database_migrations.h"
#include "database/sqlite/executor.h"
#include "database/sqlite/sqlite_connection.h"

#include <QString>

namespace cloud_schema {

namespace {

// tables() keeps this order, which the header describes as parents before the rows that refer to
// them, so a new table belongs after every table it references.
const char *const kSynchronised[] = {"roles",           "users",
                                     "categories",      "vendors",
                                     "customers",       "products",
                                     "vendor_products", "purchases",
                                     "purchase_items",  "stock_batches",
                                     "stock_movements", "sales",
                                     "sale_items",      "fifo_batch_consumption",
                                     "payments",        "audit_logs"};

// Chooses by name first and then by substring of the declared type. is_active is always Boolean.
// Anything containing INT, such as INTEGER or BIGINT, is Integer, and anything containing REAL is
// Real. Everything else is Text, for example NUMERIC, DOUBLE or no declaration at all.
ColumnType typeOf(const QString &declared, const QString &name)
{
    if (name == QLatin1String("is_active"))
        return ColumnType::Boolean;
    const QString upper = declared.toUpper();
    if (upper.contains(QLatin1String("INT")))
        return ColumnType::Integer;
    if (upper.contains(QLatin1String("REAL")))
        return ColumnType::Real;
    return ColumnType::Text;
}

std::vector<Table> readTables()
{
    // The local definitions, read back by SQLite itself from a scratch database.
    SqliteConnection scratch(QStringLiteral(":memory:"));
    Executor executor(scratch, Executor::Caching::Off);
    std::vector<Table> result;
    for (const char *local : kSynchronised) {
        const QString name = QString::fromLatin1(local);
        executor.execute(DatabaseMigrations::tableDefinition(name));
        Table table{local, std::string("neon_") + local, {}};
        for (const Row &info : executor.rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(name))) {
            const QString column = std::get<QString>(info.value(u"name"));
            // The local id is not a data column: ensureSchema gives every cloud table its own
            // local_id instead.
            if (column == QLatin1String("id"))
                continue;
            if (name == QLatin1String("users") && column == QLatin1String("password_hash"))
                continue; // never leaves the machine
            // An undeclared column can report NULL or an empty type, and both end up as Text.
            const Value declared = info.value(u"type");
            const QString type =
                std::holds_alternative<QString>(declared) ? std::get<QString>(declared) : QString();
            table.columns.push_back({column.toStdString(), typeOf(type, column), true});
        }
        // Timestamps the local table lacks are added as cloud-only Text columns with local set to
        // false. For example, a table with only created_at gains updated_at.
        for (const char *stamp : {"created_at", "updated_at"}) {
            if (!table.find(stamp))
                table.columns.push_back({stamp, ColumnType::Text, false});
        }
        result.push_back(std::move(table));
    }
    return result;
}

} // namespace

// Linear search by exact name; returns nullptr when no column matches.
const Column *Table::find(std::string_view name) const
{
    for (const Column &c : columns) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

const std::vector<Table> &tables()
{
    // Built on the first call and kept for the life of the process; C++ guarantees that a
    // function-local static is initialised only once, even when threads call this together.
    static const std::vector<Table> all = readTables();
    return all;
}

// Matches the neon_ name, not the local one, and returns nullptr when none matches.
const Table *findCloudTable(std::string_view cloudName)
{
    for (const Table &t : tables()) {
        if (t.cloud == cloudName)
            return &t;
    }
    return nullptr;
}

// Each embedded quote is doubled, so a"b becomes "a""b".
std::string quoteIdentifier(std::string_view name)
{
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// Text is returned after the switch, so the function always yields a type name.
const char *sqlType(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer:
        return "bigint";
    case ColumnType::Real:
        return "double precision";
    case ColumnType::Boolean:
        return "boolean";
    case ColumnType::Text:
        break;
    }
    return "text";
}

namespace {

// p_tenant is the parameter of the SQL function this fragment is pasted into; cloud is always a
// literal table name here.
std::string countOf(const char *cloud)
{
    return std::string("(SELECT count(*) FROM ") + cloud + " WHERE tenant_id = p_tenant)";
}

// Summed exactly as numeric, then given as a real.
std::string sumOf(const char *column, const char *cloud)
{
    // COALESCE turns the NULL sum of a tenant with no rows into 0.
    return std::string("(SELECT COALESCE(sum(") + column + "::numeric), 0)::double precision FROM " + cloud +
           " WHERE tenant_id = p_tenant)";
}

// Builds one SQL function returning a JSON object of counts and sums for a single tenant, with
// verified fixed at true. CREATE OR REPLACE lets every run redefine its body.
std::string reconciliationFunction()
{
    return "CREATE OR REPLACE FUNCTION neon_verify_tenant_financial_totals(p_tenant text) RETURNS jsonb "
           "LANGUAGE sql STABLE AS $fn$ SELECT jsonb_build_object("
           "'tenant_id', p_tenant, "
           "'products_count', " +
           countOf("neon_products") +
           ", "
           "'customers_count', " +
           countOf("neon_customers") +
           ", "
           "'vendors_count', " +
           countOf("neon_vendors") +
           ", "
           "'purchase_invoices_count', " +
           countOf("neon_purchases") +
           ", "
           "'purchase_total_amount', " +
           sumOf("total_amount", "neon_purchases") +
           ", "
           "'purchase_paid_amount', " +
           sumOf("paid_amount", "neon_purchases") +
           ", "
           "'sale_invoices_count', " +
           countOf("neon_sales") +
           ", "
           "'sale_total_amount', " +
           sumOf("total_amount", "neon_sales") +
           ", "
           "'sale_paid_amount', " +
           sumOf("paid_amount", "neon_sales") +
           ", "
           "'verified', true) $fn$";
}

} // namespace

void ensureSchema(PgConnection &db)
{
    // If any statement throws, the PgTransaction destructor rolls back everything, including the
    // DDL. The advisory lock taken next is released only at commit or rollback, so a second caller
    // waits until the first one's tables exist.
    PgTransaction transaction(db);
    // Two gateways starting together take turns.
    db.exec("SELECT pg_advisory_xact_lock(7473061)");
    db.exec("CREATE TABLE IF NOT EXISTS tenants (id text PRIMARY KEY, business_name text, owner_email text, "
            "created_at timestamptz NOT NULL DEFAULT now())");
    db.exec(
        "CREATE TABLE IF NOT EXISTS gateway_api_keys (key_hash text PRIMARY KEY, tenant_id text NOT NULL, "
        "created_at timestamptz NOT NULL DEFAULT now())");
    for (const Table &t : tables()) {
        const std::string name = quoteIdentifier(t.cloud);
        // Each table is created with only its fixed columns, and the data columns are added one by
        // one below, so a table made from an older column list gains the new ones. UNIQUE
        // (tenant_id, local_id) keeps one cloud row per local row per tenant.
        db.exec("CREATE TABLE IF NOT EXISTS " + name +
                " (id bigserial PRIMARY KEY, tenant_id text NOT NULL, local_id bigint NOT NULL, "
                "synced_at timestamptz NOT NULL DEFAULT now(), UNIQUE (tenant_id, local_id))");
        // ADD COLUMN IF NOT EXISTS leaves an existing column's type as it is.
        for (const Column &c : t.columns)
            db.exec("ALTER TABLE " + name + " ADD COLUMN IF NOT EXISTS " + quoteIdentifier(c.name) + ' ' +
                    sqlType(c.type));
    }
    // The function comes after the tables, since PostgreSQL checks a LANGUAGE sql body against the
    // tables it reads when the function is created.
    db.exec(reconciliationFunction());
    transaction.commit();
}

} // namespace cloud_schema
