/*
 * Creates an SQLite store shaped like an older schema version. oldDefinition rewrites each current
 * table definition, and tables added after that version are left out. Fixed seed and trading rows
 * are then inserted. Everything runs in one transaction, and user_version is set to the requested
 * version just before COMMIT. The options add a user row, an opening payment row or a null
 * movement reference.
 */
#include "support/legacy_store.h"

#include "database/database_migrations.h"
#include "database/sqlite/executor.h"
#include "database/sqlite/sqlite_connection.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// Deletes a column by removing its definition plus the following ", ". If the text is absent or
// has no trailing comma, the SQL comes back unchanged.
QString withoutColumn(QString sql, const QString &columnDefinition)
{
    sql.replace(columnDefinition + QStringLiteral(", "), QString());
    return sql;
}

QString oldDefinition(const QString &table, int version)
{
    QString sql = DatabaseMigrations::tableDefinition(table);
    // Each rule covers every version below the one that introduced the change. For example,
    // version 2 gets a non-unique sku, the two item columns removed and bulk_amount removed.
    if (version < 3 && table == QLatin1String("products"))
        sql.replace(QStringLiteral("sku TEXT NOT NULL UNIQUE"), QStringLiteral("sku TEXT NOT NULL"));
    if (version < 4 && (table == QLatin1String("purchase_items") || table == QLatin1String("sale_items"))) {
        sql = withoutColumn(sql, QStringLiteral("unit_qty REAL NOT NULL DEFAULT 0.0"));
        sql = withoutColumn(sql, QStringLiteral("kg_per_unit REAL NOT NULL DEFAULT 0.0"));
    }
    if (version < 9 && table == QLatin1String("vendors"))
        sql = withoutColumn(sql, QStringLiteral("bulk_amount REAL NOT NULL DEFAULT 0.0"));
    // This rule runs the other way. From version 7 on, stock_movements has NOT NULL references and
    // SET NULL on batch deletion in place of the current RESTRICT.
    if (version >= 7 && table == QLatin1String("stock_movements")) {
        sql.replace(QStringLiteral("reference_type TEXT, reference_id INTEGER,"),
                    QStringLiteral("reference_type TEXT NOT NULL, reference_id INTEGER NOT NULL,"));
        sql.replace(QStringLiteral("REFERENCES stock_batches(id) ON DELETE RESTRICT"),
                    QStringLiteral("REFERENCES stock_batches(id) ON DELETE SET NULL"));
    }
    return sql;
}

// vendor_products exists from version 11, and the two sync tables exist from 13. Every other table
// exists at every version.
bool tableExistsAt(const QString &table, int version)
{
    if (table == QLatin1String("vendor_products"))
        return version >= 11;
    if (table == QLatin1String("sync_metadata") || table == QLatin1String("sync_log"))
        return version >= 13;
    return true;
}

} // namespace

void writeLegacyStore(const QString &path, const LegacyStoreOptions &options)
{
    const int v = options.version;
    QDir().mkpath(QFileInfo(path).absolutePath());
    SqliteConnection connection(path);
    Executor db(connection);
    // BEGIN and COMMIT go straight to the connection, while the Executor runs the statements in
    // between. All tables and rows are therefore written in one transaction.
    connection.execute(QStringLiteral("BEGIN"));
    for (const QString &table : DatabaseMigrations::tableNames()) {
        if (tableExistsAt(table, v))
            db.execute(oldDefinition(table, v));
    }
    db.execute(QStringLiteral("CREATE INDEX idx_products_sku ON products (sku)"));
    db.execute(QStringLiteral("CREATE INDEX idx_sales_date ON sales (sale_date)"));

    // One fixed timestamp fills every created_at and updated_at through ?1.
    const QString t = QStringLiteral("2024-03-01T10:00:00.000");
    db.execute(QStringLiteral("INSERT INTO roles (id, name, description, created_at, updated_at) VALUES "
                              "(1, 'Admin', 'Full access to all modules', ?1, ?1), "
                              "(2, 'Staff', 'Limited access to sales and inventory', ?1, ?1)"),
               {t});
    // Without withUsers there is no user row, although the bills below still carry created_by 1.
    if (options.withUsers)
        db.execute(
            QStringLiteral("INSERT INTO users (id, username, password_hash, full_name, role_id, is_active, "
                           "created_at, updated_at) VALUES (1, 'admin', '', 'System Admin', 1, 1, ?1, ?1)"),
            {t});
    db.execute(QStringLiteral(
                   "INSERT INTO customers (id, name, phone, email, address, gst_number, notes, is_active, "
                   "created_at, updated_at) VALUES (1, 'Walk-in Customer', '', '', '', '', "
                   "'Default customer for quick sales', 1, ?1, ?1)"),
               {t});
    db.execute(QStringLiteral("INSERT INTO vendors (id, name, phone, is_active, created_at, updated_at) "
                              "VALUES (1, 'Ravi Farms', '9876500001', 1, ?1, ?1)"),
               {t});
    db.execute(QStringLiteral(
                   "INSERT INTO products (id, sku, name, unit, default_selling_price, minimum_stock_level, "
                   "is_active, created_at, updated_at) VALUES (1, 'SKU-1', 'Rice', 'kg', 60, 10, 1, ?1, ?1)"),
               {t});
    // The amounts agree with their lines: purchase 1 is 20 kg at 50 = 1000 with 500 paid, and
    // purchase 2 is 8 kg at 50 = 400 unpaid.
    db.execute(QStringLiteral(
                   "INSERT INTO purchases (id, invoice_number, vendor_id, purchase_date, subtotal, discount, "
                   "tax, additional_cost, total_amount, paid_amount, balance_amount, payment_status, "
                   "payment_method, created_by, created_at, updated_at) VALUES "
                   "(1, 'PUR-1', 1, '2024-03-01T00:00:00.000', 1000, 0, 0, 0, 1000, 500, 500, 'Partial', "
                   "'Cash', 1, ?1, ?1), "
                   "(2, 'PUR-2', 1, '2024-03-02T00:00:00.000', 400, 0, 0, 0, 400, 0, 400, 'Unpaid', "
                   "'Cash', 1, ?1, ?1)"),
               {t});
    db.execute(QStringLiteral(
                   "INSERT INTO purchase_items (id, purchase_id, product_id, quantity, unit, purchase_rate, "
                   "discount, tax, total_cost, created_at) VALUES "
                   "(1, 1, 1, 20, 'kg', 50, 0, 0, 1000, ?1), (2, 2, 1, 8, 'kg', 50, 0, 0, 400, ?1)"),
               {t});
    // Batch 1 has 15 of its 20 left because the sale consumed 5 from it. Batch 2 still holds 8, so
    // 23 kg remain.
    db.execute(QStringLiteral(
                   "INSERT INTO stock_batches (id, batch_code, product_id, vendor_id, purchase_id, "
                   "purchase_item_id, purchase_date, original_quantity, remaining_quantity, purchase_rate, "
                   "total_cost, is_active, created_at, updated_at) VALUES "
                   "(1, 'BATCH-P1-I1', 1, 1, 1, 1, '2024-03-01T00:00:00.000', 20, 15, 50, 1000, 1, ?1, ?1), "
                   "(2, 'BATCH-P2-I2', 1, 1, 2, 2, '2024-03-02T00:00:00.000', 8, 8, 50, 400, 1, ?1, ?1)"),
               {t});
    db.execute(QStringLiteral(
                   "INSERT INTO sales (id, invoice_number, customer_id, sale_date, subtotal, discount, tax, "
                   "total_amount, paid_amount, balance_amount, payment_status, payment_method, created_by, "
                   "created_at, updated_at) VALUES (1, 'INV-1', 1, '2024-03-03T00:00:00.000', 300, 0, 0, "
                   "300, 100, 200, 'Partial', 'Cash', 1, ?1, ?1)"),
               {t});
    // The sale line is 5 kg at 60 = 300, with cost 5 × 50 = 250 and profit 50. This matches the
    // consumption row on batch 1.
    db.execute(QStringLiteral(
                   "INSERT INTO sale_items (id, sale_id, product_id, quantity, unit, selling_rate, discount, "
                   "tax, total_amount, total_cost, profit, created_at) VALUES "
                   "(1, 1, 1, 5, 'kg', 60, 0, 0, 300, 250, 50, ?1)"),
               {t});
    db.execute(
        QStringLiteral(
            "INSERT INTO fifo_batch_consumption (id, sale_id, sale_item_id, batch_id, "
            "quantity_consumed, purchase_rate, total_cost, created_at) VALUES (1, 1, 1, 1, 5, 50, 250, ?1)"),
        {t});
    // Stock runs 0 → 20 → 28 → 23. The third row's reference_type is bound as ?2, which becomes
    // SQL NULL when nullMovementReference is set.
    db.execute(
        QStringLiteral("INSERT INTO stock_movements (id, product_id, batch_id, movement_type, quantity, "
                       "previous_quantity, new_quantity, reference_type, reference_id, notes, created_by, "
                       "created_at) VALUES "
                       "(1, 1, 1, 'IN_PURCHASE', 20, 0, 20, 'purchase', 1, 'first lot', 1, ?1), "
                       "(2, 1, 2, 'IN_PURCHASE', 8, 20, 28, 'purchase', 2, NULL, 1, ?1), "
                       "(3, 1, 1, 'OUT_SALE', 5, 28, 23, ?2, 1, 'sold', 1, ?1)"),
        {t, options.nullMovementReference ? Value{} : Value{QStringLiteral("sale")}});
    // This payment matches the 500 already paid on purchase 1.
    if (options.withOpeningPayment)
        db.execute(QStringLiteral("INSERT INTO payments (reference_type, reference_id, payment_type, amount, "
                                  "payment_method, payment_date, created_by, created_at) VALUES "
                                  "('Purchase', 1, 'Paid', 500, 'Cash', '2024-03-01T00:00:00.000', 1, ?1)"),
                   {t});
    // The version is set inside the transaction, so it is committed together with the tables.
    connection.execute(QStringLiteral("PRAGMA user_version = %1").arg(v));
    connection.execute(QStringLiteral("COMMIT"));
}
