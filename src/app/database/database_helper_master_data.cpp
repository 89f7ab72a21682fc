/*
 * Reads and writes the master records (products, buyers and sellers) and a seller's list of
 * offered products. Single-table reads turn each row into a model with fromMap. List screens get
 * lean rows read column by column from prepared statements. Writes that remove a product or change
 * a seller's bulk amount open a transaction, read the stored row first and then add an edit-log
 * entry through ledger::writeAudit, so the entry describes the row as it was before the write.
 * Every path that touches vendor_products first makes sure that table and its indexes exist.
 */
#include "database/database_helper.h"

#include "database/database_migrations.h"
#include "database/ledger/audit_steps.h"
#include "format/date_time_text.h"
#include "models/model_parsing.h"

namespace {

const QString kProducts = QStringLiteral("products");
const QString kCustomers = QStringLiteral("customers");
const QString kVendors = QStringLiteral("vendors");
const QString kVendorProducts = QStringLiteral("vendor_products");
const QString kById = QStringLiteral("id = ?");

// Reserves space for every row first, then builds one model per row with Model::fromMap, keeping
// the query's order.
template<typename Model> std::vector<Model> toModels(const Rows &rows)
{
    std::vector<Model> models;
    models.reserve(rows.size());
    for (const Row &row : rows)
        models.push_back(Model::fromMap(row));
    return models;
}

// An absent row gives nullopt instead of a model built from an empty map.
template<typename Model> std::optional<Model> toModel(const std::optional<Row> &row)
{
    if (!row)
        return std::nullopt;
    return Model::fromMap(*row);
}

// Orders every list by id, so rows come back in the order they were inserted.
QueryOptions inRowOrder(QString where = {}, std::vector<Value> whereArgs = {})
{
    QueryOptions options;
    options.where = std::move(where);
    options.whereArgs = std::move(whereArgs);
    options.orderBy = QStringLiteral("id");
    return options;
}

// List rows are read column by column, straight from the statement: no row maps, no dates.
const QString kProductRowColumns =
    QStringLiteral("id, sku, name, unit, default_selling_price, minimum_stock_level, is_active");

// The column numbers follow the order of kProductRowColumns: column 4 is default_selling_price and
// column 6 is is_active. Reordering that list without changing these indexes would put values in
// the wrong fields.
std::vector<ProductRow> readProductRows(Statement &stmt)
{
    std::vector<ProductRow> rows;
    while (stmt.step()) {
        rows.push_back(ProductRow{.id = asInt(stmt.column(0)),
                                  .sku = asString(stmt.column(1)),
                                  .name = asString(stmt.column(2)),
                                  .unit = asString(stmt.column(3)),
                                  .defaultSellingPrice = asDouble(stmt.column(4)),
                                  .minimumStockLevel = asDouble(stmt.column(5)),
                                  .isActive = asFlag(stmt.column(6))});
    }
    return rows;
}

const QString kPartyRowColumns = QStringLiteral("id, name, phone, email, is_active");

// Phone and email may be NULL and stay empty optionals. The indexes follow kPartyRowColumns in the
// same way as readProductRows.
std::vector<PartyRow> readPartyRows(Statement &stmt)
{
    std::vector<PartyRow> rows;
    while (stmt.step()) {
        rows.push_back(PartyRow{.id = asInt(stmt.column(0)),
                                .name = asString(stmt.column(1)),
                                .phone = asStringOrNull(stmt.column(2)),
                                .email = asStringOrNull(stmt.column(3)),
                                .isActive = asFlag(stmt.column(4))});
    }
    return rows;
}

void insertVendorProducts(Executor &executor, std::int64_t vendorId,
                          const std::vector<std::int64_t> &productIds)
{
    // One time for every row of the call.
    const QString createdAt = nowIsoText();
    // Each id gets its own row, and an empty list inserts nothing.
    for (const std::int64_t productId : productIds) {
        executor.insert(kVendorProducts, {{QStringLiteral("vendor_id"), vendorId},
                                          {QStringLiteral("product_id"), productId},
                                          {QStringLiteral("created_at"), createdAt}});
    }
}

// The edit log's row for a product that stops being offered.
void auditProductRemoval(Executor &executor, const ProductModel &product, bool deleted)
{
    // The description names the product by both name and SKU. It reads the product's id without
    // checking it, so callers pass a product that was loaded from or saved to the table.
    const QString what = QStringLiteral("%1 (SKU %2)").arg(product.name, product.sku);
    ledger::writeAudit(
        executor,
        {.action = deleted ? QStringLiteral("Product deleted") : QStringLiteral("Product deactivated"),
         .module = QStringLiteral("Products"),
         .referenceType = QStringLiteral("Product"),
         .referenceId = *product.id,
         .description = deleted ? what + QStringLiteral(": deleted; no bill refers to it")
                                : what + QStringLiteral(": active \u2192 inactive")});
}

// Sets a product inactive; the edit log notes it when it was active.
int deactivate(Executor &executor, const ProductModel &stored)
{
    // updated_at is set even when the product is already inactive, so changed is 1 for any
    // existing id. Only the switch from active to inactive writes a log entry.
    const int changed = executor.update(
        kProducts,
        {{QStringLiteral("is_active"), std::int64_t{0}}, {QStringLiteral("updated_at"), nowIsoText()}}, kById,
        {*stored.id});
    if (changed > 0 && stored.isActive)
        auditProductRemoval(executor, stored, false);
    return changed;
}

// A seller's bulk amount is money the books account for: a change is logged.
void auditBulkAmount(Executor &executor, const VendorModel &vendor, double before)
{
    // An exact comparison: any difference at all, however small, counts as a change and is logged.
    if (vendor.bulkAmount == before)
        return;
    ledger::writeAudit(
        executor,
        {.action = QStringLiteral("Bulk amount changed"),
         .module = QStringLiteral("Sellers"),
         .referenceType = QStringLiteral("Vendor"),
         .referenceId = *vendor.id,
         .description = QStringLiteral("%1: bulk amount %2")
                            .arg(vendor.name, ledger::auditChange(ledger::auditMoney(before),
                                                                  ledger::auditMoney(vendor.bulkAmount)))});
}

// Returns nullopt when no seller has this id. Otherwise it returns the only selected cell,
// bulk_amount, of the first row.
std::optional<double> storedBulkAmount(Executor &executor, std::int64_t vendorId)
{
    const Rows rows =
        executor.rawQuery(QStringLiteral("SELECT bulk_amount FROM vendors WHERE id = ?"), {vendorId});
    if (rows.empty())
        return std::nullopt;
    return asDouble(rows.front().cells().front().second);
}

} // namespace

// Products

ProductModel DatabaseHelper::createProduct(const ProductModel &product)
{
    // The other fields are copied unchanged from the argument; only the id comes from the insert.
    ProductModel created = product;
    created.id = insert(kProducts, product.toMap());
    return created;
}

int DatabaseHelper::updateProduct(const ProductModel &product)
{
    // A product that has no id yet is never written, and the call reports 0 rows changed.
    if (!product.id)
        return 0;
    return transaction([&](Executor &executor) {
        // The stored row is read before the update, because after the write it is the only way to
        // tell whether the product was active until now.
        const std::optional<Row> stored = executor.queryById(kProducts, *product.id);
        const int changed = executor.update(kProducts, product.toMap(), kById, {*product.id});
        // Only a change from active to inactive is logged, and the entry is built from the new
        // values. Other edits, and turning a product back on, write nothing to the log.
        if (changed > 0 && stored && asFlag(stored->value(u"is_active")) && !product.isActive)
            auditProductRemoval(executor, product, false);
        return changed;
    });
}

std::optional<ProductModel> DatabaseHelper::getProductById(std::int64_t id)
{
    return toModel<ProductModel>(queryById(kProducts, id));
}

std::vector<ProductModel> DatabaseHelper::getAllProducts()
{
    // Despite the name, only active products are returned, ordered by id.
    return toModels<ProductModel>(query(kProducts, inRowOrder(QStringLiteral("is_active = 1"))));
}

std::vector<ProductRow> DatabaseHelper::getActiveProductRows()
{
    // Built once, on first use, with the shared column list put into the SELECT.
    static const QString sql =
        QStringLiteral("SELECT %1 FROM products WHERE is_active = 1 ORDER BY id").arg(kProductRowColumns);
    Statement stmt = database().prepare(sql);
    return readProductRows(stmt);
}

int DatabaseHelper::deactivateProduct(std::int64_t id)
{
    return transaction([&](Executor &executor) {
        const std::optional<Row> stored = executor.queryById(kProducts, id);
        // An unknown id changes nothing and returns 0.
        return stored ? deactivate(executor, ProductModel::fromMap(*stored)) : 0;
    });
}

int DatabaseHelper::deleteProduct(std::int64_t id)
{
    return transaction([&](Executor &executor) {
        // The row is read before it is removed, so the log entry can still name the product.
        // Unlike removeProduct, this method does not check whether any bill refers to the product.
        const std::optional<Row> stored = executor.queryById(kProducts, id);
        const int removed = executor.remove(kProducts, kById, {id});
        if (removed > 0 && stored)
            auditProductRemoval(executor, ProductModel::fromMap(*stored), true);
        return removed;
    });
}

std::optional<ProductModel> DatabaseHelper::findActiveProductByName(const QString &name,
                                                                    std::optional<std::int64_t> exceptId)
{
    // Both sides go through SQLite's LOWER, so a name matches itself whatever its letters.
    const QString where = QStringLiteral("is_active = 1 AND LOWER(TRIM(name)) = LOWER(?)");
    // exceptId keeps a product from matching its own name when it is being edited. The name is
    // trimmed here, and TRIM trims the stored names in the same way.
    QueryOptions options =
        exceptId ? inRowOrder(where + QStringLiteral(" AND id != ?"), {name.trimmed(), *exceptId})
                 : inRowOrder(where, {name.trimmed()});
    // When several products match, the one with the lowest id is returned.
    options.limit = 1;
    const Rows rows = query(kProducts, options);
    if (rows.empty())
        return std::nullopt;
    return ProductModel::fromMap(rows.front());
}

DatabaseHelper::ProductRemoval DatabaseHelper::removeProduct(std::int64_t id)
{
    return transaction([&](Executor &executor) {
        const std::optional<Row> stored = executor.queryById(kProducts, id);
        if (!stored)
            return ProductRemoval::NotFound;
        const ProductModel product = ProductModel::fromMap(*stored);
        // Checks four tables for the id, which is bound once and used four times through ?1.
        // EXISTS combined with OR always yields exactly one row, so front() has a row to read.
        const Rows referred = executor.rawQuery(
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM purchase_items WHERE product_id = ?1) "
                           "OR EXISTS (SELECT 1 FROM sale_items WHERE product_id = ?1) "
                           "OR EXISTS (SELECT 1 FROM stock_batches WHERE product_id = ?1) "
                           "OR EXISTS (SELECT 1 FROM stock_movements WHERE product_id = ?1) AS referred"),
            {id});
        // A product still named by a bill, batch or stock movement is only made inactive, so the
        // history that refers to it keeps its product row.
        if (asFlag(referred.front().value(u"referred"))) {
            deactivate(executor, product);
            return ProductRemoval::Deactivated;
        }
        // Explicitly: a store that does not enforce its foreign keys would keep the links.
        if (DatabaseMigrations::tableExists(executor, kVendorProducts))
            executor.remove(kVendorProducts, QStringLiteral("product_id = ?"), {id});
        // The links are removed before the product itself, and the log entry records a deletion.
        executor.remove(kProducts, kById, {id});
        auditProductRemoval(executor, product, true);
        return ProductRemoval::Deleted;
    });
}

// Buyers

CustomerModel DatabaseHelper::createCustomer(const CustomerModel &customer)
{
    // As createProduct: the returned copy differs from the argument only by its new id.
    CustomerModel created = customer;
    created.id = insert(kCustomers, customer.toMap());
    return created;
}

int DatabaseHelper::updateCustomer(const CustomerModel &customer)
{
    // Without an id nothing is written and 0 is returned.
    if (!customer.id)
        return 0;
    return update(kCustomers, customer.toMap(), kById, {*customer.id});
}

std::optional<CustomerModel> DatabaseHelper::getCustomerById(std::int64_t id)
{
    return toModel<CustomerModel>(queryById(kCustomers, id));
}

std::vector<CustomerModel> DatabaseHelper::getAllCustomers()
{
    return toModels<CustomerModel>(query(kCustomers, inRowOrder()));
}

std::vector<CustomerModel> DatabaseHelper::searchCustomers(const QString &text)
{
    // LIKE: ASCII letters match either case; "%" and "_" in the text act as wildcards.
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    // The same pattern is matched against name and phone. For example, "05" finds any buyer whose
    // phone contains "05". An empty text gives "%%", which matches every row whose name or phone
    // is not NULL.
    return toModels<CustomerModel>(
        query(kCustomers, inRowOrder(QStringLiteral("name LIKE ? OR phone LIKE ?"), {pattern, pattern})));
}

std::vector<PartyRow> DatabaseHelper::getCustomerRows(std::optional<bool> active)
{
    // Both statements are built once. An empty `active` lists every buyer; true or false binds 1
    // or 0 to is_active.
    static const QString all = QStringLiteral("SELECT %1 FROM customers ORDER BY id").arg(kPartyRowColumns);
    static const QString byStatus =
        QStringLiteral("SELECT %1 FROM customers WHERE is_active = ? ORDER BY id").arg(kPartyRowColumns);
    Statement stmt = database().prepare(active ? byStatus : all);
    if (active)
        stmt.bind(1, std::int64_t{*active ? 1 : 0});
    return readPartyRows(stmt);
}

std::vector<PartyRow> DatabaseHelper::searchCustomerRows(const QString &text)
{
    // As searchCustomers: "%" and "_" in the text act as wildcards.
    static const QString sql =
        QStringLiteral("SELECT %1 FROM customers WHERE name LIKE ? OR phone LIKE ? ORDER BY id")
            .arg(kPartyRowColumns);
    // The same pattern goes to both placeholders, so it matches either name or phone.
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    Statement stmt = database().prepare(sql);
    stmt.bindAll({pattern, pattern});
    return readPartyRows(stmt);
}

// Sellers

std::vector<VendorModel> DatabaseHelper::getAllVendors()
{
    // Every seller is returned, active or not, in id order.
    return toModels<VendorModel>(query(kVendors, inRowOrder()));
}

std::vector<PartyRow> DatabaseHelper::getVendorRows()
{
    static const QString sql = QStringLiteral("SELECT %1 FROM vendors ORDER BY id").arg(kPartyRowColumns);
    Statement stmt = database().prepare(sql);
    return readPartyRows(stmt);
}

std::optional<VendorModel> DatabaseHelper::getVendorById(std::int64_t id)
{
    return toModel<VendorModel>(queryById(kVendors, id));
}

int DatabaseHelper::updateVendor(const VendorModel &vendor)
{
    if (!vendor.id)
        return 0;
    return transaction([&](Executor &executor) {
        // The bulk amount is read before the update so that the log entry can show the old and new
        // values.
        const std::optional<double> before = storedBulkAmount(executor, *vendor.id);
        const int updated = executor.update(kVendors, vendor.toMap(), kById, {*vendor.id});
        // A missing seller updates no rows and logs nothing.
        if (updated > 0 && before)
            auditBulkAmount(executor, vendor, *before);
        return updated;
    });
}

VendorModel DatabaseHelper::createVendorWithProducts(const VendorModel &vendor,
                                                     const std::vector<std::int64_t> &productIds)
{
    return transaction([&](Executor &executor) {
        // The table is created before any link row is inserted. The seller and its links are
        // written in the same transaction.
        _ensureVendorProductsTableExists(executor);
        VendorModel created = vendor;
        created.id = executor.insert(kVendors, vendor.toMap());
        insertVendorProducts(executor, *created.id, productIds);
        return created;
    });
}

int DatabaseHelper::updateVendorWithProducts(const VendorModel &vendor,
                                             const std::vector<std::int64_t> &productIds)
{
    return transaction([&](Executor &executor) {
        // This runs before the id check, so the table is created even when the call then returns
        // 0.
        _ensureVendorProductsTableExists(executor);
        if (!vendor.id)
            return 0;
        const std::optional<double> before = storedBulkAmount(executor, *vendor.id);
        const int updated = executor.update(kVendors, vendor.toMap(), kById, {*vendor.id});
        // No such seller: its list is left alone rather than filled with rows for a missing id.
        if (updated == 0)
            return 0;
        if (before)
            auditBulkAmount(executor, vendor, *before);
        // The list is replaced as a whole, not merged: all old links are removed before the new
        // ones are inserted. An empty productIds clears the seller's list.
        executor.remove(kVendorProducts, QStringLiteral("vendor_id = ?"), {*vendor.id});
        insertVendorProducts(executor, *vendor.id, productIds);
        return updated;
    });
}

std::vector<std::int64_t> DatabaseHelper::getVendorProductIds(std::int64_t vendorId)
{
    Executor executor = executorFor(nullptr);
    // The table is created before it is read, so a store that does not have it yet returns no ids
    // instead of a failed query.
    _ensureVendorProductsTableExists(executor);
    QueryOptions options = inRowOrder(QStringLiteral("vendor_id = ?"), {vendorId});
    options.columns = QStringList{QStringLiteral("product_id")};
    std::vector<std::int64_t> ids;
    for (const Row &row : executor.query(kVendorProducts, options))
        ids.push_back(asInt(row.value(u"product_id")));
    return ids;
}

std::vector<ProductModel> DatabaseHelper::getVendorAssignedProducts(std::int64_t vendorId)
{
    Executor executor = executorFor(nullptr);
    _ensureVendorProductsTableExists(executor);
    // Only active products are returned, ordered by name and then by id for products with the same
    // name. Links to inactive products are kept but not shown.
    return toModels<ProductModel>(
        executor.rawQuery(QStringLiteral("SELECT p.* FROM products p "
                                         "INNER JOIN vendor_products vp ON vp.product_id = p.id "
                                         "WHERE vp.vendor_id = ? AND p.is_active = 1 "
                                         "ORDER BY p.name ASC, p.id ASC"),
                          {vendorId}));
}

Rows DatabaseHelper::getVendorProductsSupplied(std::int64_t vendorId)
{
    // Returns one row per purchase item from this seller, newest purchase date first. Within one
    // purchase the items keep their id order.
    return rawQuery(
        QStringLiteral("SELECT pu.purchase_date AS purchase_date, pr.name AS product_name, "
                       "pi.unit_qty AS unit_qty, pi.kg_per_unit AS kg_per_unit, pi.quantity AS quantity, "
                       "pi.unit AS unit, pi.purchase_rate AS purchase_rate, pi.total_cost AS total_cost, "
                       "pi.id AS purchase_item_id, pu.id AS purchase_id, pi.product_id AS product_id, "
                       "pu.paid_amount AS paid_amount, pu.balance_amount AS balance_amount, "
                       "pu.payment_status AS payment_status, pu.total_amount AS purchase_total "
                       "FROM purchase_items pi "
                       "INNER JOIN purchases pu ON pu.id = pi.purchase_id "
                       "INNER JOIN products pr ON pr.id = pi.product_id "
                       "WHERE pu.vendor_id = ? "
                       "ORDER BY pu.purchase_date DESC, pu.id DESC, pi.id ASC"),
        {vendorId});
}

void DatabaseHelper::_ensureVendorProductsTableExists(Executor &executor)
{
    // Every statement can be run again: the indexes use IF NOT EXISTS, so each access path above
    // can call this before its work.
    executor.execute(DatabaseMigrations::tableDefinition(kVendorProducts, true));
    executor.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_vendor_products_vendor ON vendor_products (vendor_id)"));
    executor.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_vendor_products_product ON vendor_products (product_id)"));
}
