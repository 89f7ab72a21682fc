#include "database/database_migrations.h"

#include "database/bill_listing_index.h"
#include "database/payment_listing_index.h"
#include "database/sqlite/sqlite_connection.h"
#include "database/sync_journal.h"
#include "format/date_time_text.h"

#include <QHash>

#include <algorithm>

namespace {

struct TableDef
{
    const char *name;
    const char *body;
};

// Column definitions after "id INTEGER PRIMARY KEY AUTOINCREMENT", in creation order.
const TableDef kTables[] = {
    {"roles", "name TEXT NOT NULL, description TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL"},
    {"users", "username TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL, full_name TEXT NOT NULL, "
              "role_id INTEGER NOT NULL, is_active INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL, "
              "updated_at TEXT NOT NULL, FOREIGN KEY (role_id) REFERENCES roles(id) ON DELETE RESTRICT"},
    {"categories", "name TEXT NOT NULL, description TEXT, is_active INTEGER NOT NULL DEFAULT 1, "
                   "created_at TEXT NOT NULL, updated_at TEXT NOT NULL"},
    {"products", "sku TEXT NOT NULL UNIQUE, name TEXT NOT NULL, category_id INTEGER, unit TEXT NOT NULL, "
                 "default_selling_price REAL NOT NULL, minimum_stock_level REAL NOT NULL, description TEXT, "
                 "is_active INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, "
                 "FOREIGN KEY (category_id) REFERENCES categories(id) ON DELETE RESTRICT"},
    {"vendors", "name TEXT NOT NULL, phone TEXT, email TEXT, address TEXT, gst_number TEXT, notes TEXT, "
                "bulk_amount REAL NOT NULL DEFAULT 0.0, is_active INTEGER NOT NULL DEFAULT 1, "
                "created_at TEXT NOT NULL, updated_at TEXT NOT NULL"},
    {"vendor_products", "vendor_id INTEGER NOT NULL, product_id INTEGER NOT NULL, created_at TEXT NOT NULL, "
                        "FOREIGN KEY (vendor_id) REFERENCES vendors(id) ON DELETE CASCADE, "
                        "FOREIGN KEY (product_id) REFERENCES products(id) ON DELETE CASCADE, "
                        "UNIQUE(vendor_id, product_id)"},
    {"customers", "name TEXT NOT NULL, phone TEXT, email TEXT, address TEXT, gst_number TEXT, notes TEXT, "
                  "is_active INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL, updated_at TEXT NOT NULL"},
    {"purchases",
     "invoice_number TEXT NOT NULL UNIQUE, vendor_id INTEGER NOT NULL, purchase_date TEXT NOT NULL, "
     "subtotal REAL NOT NULL, discount REAL NOT NULL, tax REAL NOT NULL, additional_cost REAL NOT NULL, "
     "total_amount REAL NOT NULL, paid_amount REAL NOT NULL, balance_amount REAL NOT NULL, "
     "payment_status TEXT NOT NULL, payment_method TEXT NOT NULL, notes TEXT, "
     "created_by INTEGER NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, "
     "FOREIGN KEY (vendor_id) REFERENCES vendors(id) ON DELETE RESTRICT, "
     "FOREIGN KEY (created_by) REFERENCES users(id) ON DELETE RESTRICT"},
    {"purchase_items",
     "purchase_id INTEGER NOT NULL, product_id INTEGER NOT NULL, "
     "unit_qty REAL NOT NULL DEFAULT 0.0, kg_per_unit REAL NOT NULL DEFAULT 0.0, "
     "quantity REAL NOT NULL, unit TEXT NOT NULL, purchase_rate REAL NOT NULL, "
     "discount REAL NOT NULL, tax REAL NOT NULL, total_cost REAL NOT NULL, created_at TEXT NOT NULL, "
     "FOREIGN KEY (purchase_id) REFERENCES purchases(id) ON DELETE RESTRICT, "
     "FOREIGN KEY (product_id) REFERENCES products(id) ON DELETE RESTRICT"},
    {"stock_batches",
     "batch_code TEXT NOT NULL UNIQUE, product_id INTEGER NOT NULL, vendor_id INTEGER NOT NULL, "
     "purchase_id INTEGER NOT NULL, purchase_item_id INTEGER NOT NULL, purchase_date TEXT NOT NULL, "
     "original_quantity REAL NOT NULL, remaining_quantity REAL NOT NULL, "
     "purchase_rate REAL NOT NULL, total_cost REAL NOT NULL, is_active INTEGER NOT NULL DEFAULT 1, "
     "created_at TEXT NOT NULL, updated_at TEXT NOT NULL, "
     "FOREIGN KEY (product_id) REFERENCES products(id) ON DELETE RESTRICT, "
     "FOREIGN KEY (vendor_id) REFERENCES vendors(id) ON DELETE RESTRICT, "
     "FOREIGN KEY (purchase_id) REFERENCES purchases(id) ON DELETE RESTRICT, "
     "FOREIGN KEY (purchase_item_id) REFERENCES purchase_items(id) ON DELETE RESTRICT"},
    {"stock_movements",
     "product_id INTEGER NOT NULL, batch_id INTEGER, movement_type TEXT NOT NULL, "
     "quantity REAL NOT NULL, previous_quantity REAL NOT NULL, new_quantity REAL NOT NULL, "
     "reference_type TEXT, reference_id INTEGER, notes TEXT, created_by INTEGER NOT NULL, "
     "created_at TEXT NOT NULL, "
     "FOREIGN KEY (product_id) REFERENCES products(id) ON DELETE RESTRICT, "
     "FOREIGN KEY (batch_id) REFERENCES stock_batches(id) ON DELETE RESTRICT, "
     "FOREIGN KEY (created_by) REFERENCES users(id) ON DELETE RESTRICT"},
    {"sales",
     "invoice_number TEXT NOT NULL UNIQUE, customer_id INTEGER NOT NULL, sale_date TEXT NOT NULL, "
     "subtotal REAL NOT NULL, discount REAL NOT NULL, tax REAL NOT NULL, total_amount REAL NOT NULL, "
     "paid_amount REAL NOT NULL, balance_amount REAL NOT NULL, payment_status TEXT NOT NULL, "
     "payment_method TEXT NOT NULL, notes TEXT, created_by INTEGER NOT NULL, created_at TEXT NOT NULL, "
     "updated_at TEXT NOT NULL, "
     "FOREIGN KEY (customer_id) REFERENCES customers(id) ON DELETE RESTRICT, "
     "FOREIGN KEY (created_by) REFERENCES users(id) ON DELETE RESTRICT"},
    {"sale_items",
     "sale_id INTEGER NOT NULL, product_id INTEGER NOT NULL, unit_qty REAL NOT NULL DEFAULT 0.0, "
     "kg_per_unit REAL NOT NULL DEFAULT 0.0, quantity REAL NOT NULL, unit TEXT NOT NULL, "
     "selling_rate REAL NOT NULL, discount REAL NOT NULL, tax REAL NOT NULL, "
     "total_amount REAL NOT NULL, total_cost REAL NOT NULL, profit REAL NOT NULL, "
     "created_at TEXT NOT NULL, "
     "FOREIGN KEY (sale_id) REFERENCES sales(id) ON DELETE RESTRICT, "
     "FOREIGN KEY (product_id) REFERENCES products(id) ON DELETE RESTRICT"},
    {"fifo_batch_consumption",
     "sale_id INTEGER NOT NULL, sale_item_id INTEGER NOT NULL, batch_id INTEGER NOT NULL, "
     "quantity_consumed REAL NOT NULL, purchase_rate REAL NOT NULL, "
     "total_cost REAL NOT NULL, created_at TEXT NOT NULL, "
     "FOREIGN KEY (sale_id) REFERENCES sales(id) ON DELETE RESTRICT, "
     "FOREIGN KEY (sale_item_id) REFERENCES sale_items(id) ON DELETE RESTRICT, "
     "FOREIGN KEY (batch_id) REFERENCES stock_batches(id) ON DELETE RESTRICT"},
    {"payments", "reference_type TEXT NOT NULL, reference_id INTEGER NOT NULL, payment_type TEXT NOT NULL, "
                 "amount REAL NOT NULL, payment_method TEXT NOT NULL, payment_date TEXT NOT NULL, "
                 "reference_number TEXT, notes TEXT, created_by INTEGER NOT NULL, created_at TEXT NOT NULL, "
                 "FOREIGN KEY (created_by) REFERENCES users(id) ON DELETE RESTRICT"},
    {"audit_logs",
     "user_id INTEGER NOT NULL, action TEXT NOT NULL, module TEXT NOT NULL, reference_type TEXT, "
     "reference_id INTEGER, description TEXT NOT NULL, created_at TEXT NOT NULL, "
     "FOREIGN KEY (user_id) REFERENCES users(id) ON DELETE RESTRICT"},
    {"sync_metadata",
     "table_name TEXT NOT NULL UNIQUE, last_synced_at TEXT, last_synced_id INTEGER DEFAULT 0, "
     "records_synced INTEGER DEFAULT 0, sync_status TEXT DEFAULT 'pending', checksum TEXT, "
     "updated_at TEXT NOT NULL"},
    {"sync_log",
     "sync_session_id TEXT NOT NULL, sync_type TEXT NOT NULL, status TEXT NOT NULL, "
     "total_records INTEGER DEFAULT 0, synced_records INTEGER DEFAULT 0, failed_records INTEGER DEFAULT 0, "
     "backup_path TEXT, error_message TEXT, started_at TEXT NOT NULL, completed_at TEXT"},
};

// Stock movements as an upgraded store has them: reference columns required, batch link cleared on delete.
const char *kUpgradedStockMovements =
    "product_id INTEGER NOT NULL, batch_id INTEGER, movement_type TEXT NOT NULL, quantity REAL NOT NULL, "
    "previous_quantity REAL NOT NULL, new_quantity REAL NOT NULL, reference_type TEXT NOT NULL, "
    "reference_id INTEGER NOT NULL, notes TEXT, created_by INTEGER NOT NULL, created_at TEXT NOT NULL, "
    "FOREIGN KEY (product_id) REFERENCES products(id) ON DELETE RESTRICT, "
    "FOREIGN KEY (batch_id) REFERENCES stock_batches(id) ON DELETE SET NULL, "
    "FOREIGN KEY (created_by) REFERENCES users(id) ON DELETE RESTRICT";

struct IndexDef
{
    const char *name;
    const char *table;
    const char *column;
};

const IndexDef kIndexes[] = {
    {"idx_products_sku", "products", "sku"},
    {"idx_products_name", "products", "name"},
    {"idx_products_category", "products", "category_id"},
    {"idx_vendors_name", "vendors", "name"},
    {"idx_vendors_phone", "vendors", "phone"},
    {"idx_customers_name", "customers", "name"},
    {"idx_customers_phone", "customers", "phone"},
    {"idx_purchases_vendor", "purchases", "vendor_id"},
    {"idx_purchases_date", "purchases", "purchase_date"},
    {"idx_purchases_invoice", "purchases", "invoice_number"},
    {"idx_purchase_items_purchase", "purchase_items", "purchase_id"},
    {"idx_purchase_items_product", "purchase_items", "product_id"},
    {"idx_stock_batches_product", "stock_batches", "product_id"},
    {"idx_stock_batches_vendor", "stock_batches", "vendor_id"},
    {"idx_stock_batches_date", "stock_batches", "purchase_date"},
    {"idx_stock_batches_active", "stock_batches", "is_active"},
    {"idx_stock_movements_product", "stock_movements", "product_id"},
    {"idx_stock_movements_batch", "stock_movements", "batch_id"},
    {"idx_stock_movements_created", "stock_movements", "created_at"},
    {"idx_sales_customer", "sales", "customer_id"},
    {"idx_sales_date", "sales", "sale_date"},
    {"idx_sales_invoice", "sales", "invoice_number"},
    {"idx_sale_items_sale", "sale_items", "sale_id"},
    {"idx_sale_items_product", "sale_items", "product_id"},
    {"idx_fifo_sale", "fifo_batch_consumption", "sale_id"},
    {"idx_fifo_sale_item", "fifo_batch_consumption", "sale_item_id"},
    {"idx_fifo_batch", "fifo_batch_consumption", "batch_id"},
    {"idx_vendor_products_vendor", "vendor_products", "vendor_id"},
    {"idx_vendor_products_product", "vendor_products", "product_id"},
};

void createIndex(Executor &db, const QString &name, const QString &table, const QString &column,
                 bool ifNotExists = false)
{
    db.execute(QStringLiteral("CREATE INDEX %1%2 ON %3 (%4)")
                   .arg(ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), name, table, column));
}

void createIndexByName(Executor &db, const char *name, bool ifNotExists = false)
{
    for (const IndexDef &index : kIndexes) {
        if (qstrcmp(index.name, name) == 0) {
            createIndex(db, QString::fromLatin1(index.name), QString::fromLatin1(index.table),
                        QString::fromLatin1(index.column), ifNotExists);
            return;
        }
    }
    Q_ASSERT_X(false, "createIndexByName", name);
}

QString definition(const QString &table, const char *body, bool ifNotExists)
{
    return QStringLiteral("CREATE TABLE %1%2 (id INTEGER PRIMARY KEY AUTOINCREMENT, %3)")
        .arg(ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), table, QString::fromLatin1(body));
}

const QStringList kStockMovementColumns = {
    QStringLiteral("id"),           QStringLiteral("product_id"),
    QStringLiteral("batch_id"),     QStringLiteral("movement_type"),
    QStringLiteral("quantity"),     QStringLiteral("previous_quantity"),
    QStringLiteral("new_quantity"), QStringLiteral("reference_type"),
    QStringLiteral("reference_id"), QStringLiteral("notes"),
    QStringLiteral("created_by"),   QStringLiteral("created_at")};

// The seeded administrator: id 1, no password until one is configured.
void insertAdministrator(Executor &db, const QString &now)
{
    db.insert(QStringLiteral("users"), {{QStringLiteral("id"), std::int64_t{1}},
                                        {QStringLiteral("username"), QStringLiteral("admin")},
                                        {QStringLiteral("password_hash"), QString()},
                                        {QStringLiteral("full_name"), QStringLiteral("System Admin")},
                                        {QStringLiteral("role_id"), std::int64_t{1}},
                                        {QStringLiteral("is_active"), std::int64_t{1}},
                                        {QStringLiteral("created_at"), now},
                                        {QStringLiteral("updated_at"), now}});
}

void createPaymentsReferenceIndex(Executor &db)
{
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_payments_reference ON payments "
                              "(reference_type, reference_id)"));
}

QStringList split(const char *columns)
{
    return QString::fromLatin1(columns).split(QLatin1Char(','));
}

} // namespace

const QStringList &DatabaseMigrations::tableNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const TableDef &t : kTables)
            list << QString::fromLatin1(t.name);
        return list;
    }();
    return names;
}

QString DatabaseMigrations::tableDefinition(const QString &table, bool ifNotExists)
{
    for (const TableDef &t : kTables) {
        if (table == QLatin1String(t.name))
            return definition(table, t.body, ifNotExists);
    }
    throw std::invalid_argument("unknown table " + table.toStdString());
}

void DatabaseMigrations::createV1(Executor &db)
{
    for (const TableDef &t : kTables) {
        const QString name = QString::fromLatin1(t.name);
        const bool ifNotExists = name == QLatin1String("sync_metadata") || name == QLatin1String("sync_log");
        db.execute(definition(name, t.body, ifNotExists));
    }
    _createIndexes(db);
    _seedInitialData(db);
}

void DatabaseMigrations::ensureLedgerIndexes(Executor &db)
{
    // Exhausted batches stay active for ever, so over years most batches of a product hold nothing.
    // These partial indexes list only the batches that still count, keeping a sale's FIFO walk and a
    // stock total proportional to the stock on hand instead of to the history:
    // - the FIFO walk (product_id = ? AND remaining_quantity > 0 AND is_active = 1
    //   ORDER BY purchase_date, id) reads idx_stock_batches_fifo in order;
    // - the stock total sums remaining_quantity over the active batches; batches at exactly zero add
    //   nothing, so it reads idx_stock_batches_stock, which keeps the batches in id order (as a full scan
    //   would) and covers the sum.
    if (!tableExists(db, QStringLiteral("stock_batches")))
        return; // a store of a later version that we open as it is
    db.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_stock_batches_fifo ON stock_batches "
                       "(product_id, purchase_date, id) WHERE remaining_quantity > 0 AND is_active = 1"));
    db.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_stock_batches_stock ON stock_batches "
        "(product_id, id, remaining_quantity, is_active) WHERE is_active = 1 AND remaining_quantity <> 0"));
    // A purchase line edit finds its batch by purchase_item_id; without an index that is a scan of every
    // batch ever bought. The index keeps row id order, so "the first row" is the same row.
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_stock_batches_purchase_item ON stock_batches "
                              "(purchase_item_id)"));
    // A bill's payments (listed, and summed after every payment) are found by reference instead of by a
    // scan of all payments; within a bill the index keeps row id order, so lists and sums come out as a
    // scan gives them.
    if (tableExists(db, QStringLiteral("payments")))
        createPaymentsReferenceIndex(db);
    // The dashboard reads the present, not the history:
    // - the stock value sums remaining_quantity * purchase_rate over the batches holding stock; it reads
    //   idx_stock_batches_value, which covers the sum and keeps those batches in id order (as a full scan
    //   would, so the sum is the same to the last bit);
    // - the overdue count reads the unpaid sales dated before its cut-off day, a range of
    //   idx_sales_overdue (partial: balance_amount > 0, by sale_date), which covers it;
    // - the period totals, the profit and the daily chart read idx_sales_period, idx_purchases_period
    //   and idx_sale_items_profit, which cover them and keep the order of idx_sales_date,
    //   idx_purchases_date and idx_sale_items_sale (date or bill, then id), so the sums are the same.
    db.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_stock_batches_value ON stock_batches "
        "(id, remaining_quantity, purchase_rate) WHERE remaining_quantity > 0 AND is_active = 1"));
    if (tableExists(db, QStringLiteral("sales"))) {
        db.execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_sales_overdue ON sales (sale_date, balance_amount) "
            "WHERE balance_amount > 0"));
        db.execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_sales_period ON sales (sale_date, id, total_amount)"));
    }
    // What is still owed to sellers, and since when, is read from the unpaid purchases alone.
    if (tableExists(db, QStringLiteral("purchases")))
        db.execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_purchases_overdue ON purchases (purchase_date, balance_amount) "
            "WHERE balance_amount > 0"));
    if (tableExists(db, QStringLiteral("purchases")))
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_purchases_period ON purchases "
                                  "(purchase_date, id, total_amount)"));
    if (tableExists(db, QStringLiteral("sale_items")))
        db.execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_sale_items_profit ON sale_items (sale_id, id, profit)"));
    // The buyers and sellers lists add up every party's bills (getBuyersSummary, getSellersSummary):
    // idx_sales_party_totals and idx_purchases_party_totals cover those sums and keep each party's bills in
    // id order, as a join through idx_sales_customer or idx_purchases_vendor would, so the sums are the
    // same to the last bit while the wide bill rows are never read.
    if (tableExists(db, QStringLiteral("sales")))
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sales_party_totals ON sales "
                                  "(customer_id, id, total_amount, paid_amount, balance_amount)"));
    // A product's buyers (getProductBuyers) add up the product's sale lines per buyer, each line's buyer and
    // date read from idx_sales_party_date: a few megabytes in place of the wide sale rows, one per line (a
    // busy product has thousands of lines, each on a sale of its own). Sales only ever append to it.
    if (tableExists(db, QStringLiteral("sales")))
        db.execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_sales_party_date ON sales (id, customer_id, sale_date)"));
    if (tableExists(db, QStringLiteral("purchases")))
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_purchases_party_totals ON purchases "
                                  "(vendor_id, id, total_amount, paid_amount, balance_amount)"));
    // A party's statement pages through its bills newest first (getPartyLinesPage and the pending bills):
    // without these, every page sorts all the party's bills, tens of thousands for the walk-in buyer.
    if (tableExists(db, QStringLiteral("sales")))
        db.execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_sales_customer_date ON sales (customer_id, sale_date, id)"));
    if (tableExists(db, QStringLiteral("purchases")))
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_purchases_vendor_date ON purchases "
                                  "(vendor_id, purchase_date, id)"));
    // The bill lists' order is the date, then the time of entry: a window anywhere in a list is found in
    // idx_sales_listing / idx_purchases_listing without reading the bills it passes, and a search gathers the
    // bills of the parties it finds from idx_sales_customer_listing / idx_purchases_vendor_listing, sorted
    // without reading them.
    if (tableExists(db, QStringLiteral("sales"))) {
        db.execute(
            QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sales_listing ON sales (sale_date, created_at)"));
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sales_customer_listing ON sales "
                                  "(customer_id, sale_date, created_at)"));
    }
    if (tableExists(db, QStringLiteral("purchases"))) {
        db.execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_purchases_listing ON purchases (purchase_date, created_at)"));
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_purchases_vendor_listing ON purchases "
                                  "(vendor_id, purchase_date, created_at)"));
    }
    // The edit log is read per party or product, newest first.
    if (tableExists(db, QStringLiteral("audit_logs")))
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_audit_logs_reference ON audit_logs "
                                  "(reference_type, reference_id, id)"));
    // The lists page newest first by date, then invoice number; these give that order and cover the
    // status, amount and party filters, so a page reads a few index entries instead of sorting every bill.
    // An amount range is counted from the bills in that range alone, and the bills holding a product are
    // found from its lines without reading them.
    const struct
    {
        const char *table;
        const char *index;
        const char *columns;
    } listing[] = {
        {"sales", "idx_sales_page", "sale_date, invoice_number, payment_status, total_amount, customer_id"},
        {"sales", "idx_sales_amount", "total_amount, sale_date, payment_status"},
        {"sale_items", "idx_sale_items_product_bill", "product_id, sale_id"},
        {"purchases", "idx_purchases_page",
         "purchase_date, invoice_number, payment_status, total_amount, vendor_id"},
        {"purchases", "idx_purchases_amount", "total_amount, purchase_date, payment_status"},
        {"purchase_items", "idx_purchase_items_product_bill", "product_id, purchase_id"},
        // The payments ledger pages newest payment date first and sums the day's and the month's money.
        {"payments", "idx_payments_date", "payment_date"},
        {"payments", "idx_payments_method_date", "payment_method, payment_date"},
    };
    for (const auto &l : listing) {
        if (tableExists(db, QString::fromLatin1(l.table)))
            db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                           .arg(QLatin1String(l.index), QLatin1String(l.table), QLatin1String(l.columns)));
    }
    bill_listing::ensure(db);
    payment_listing::ensure(db);
    sync_journal::ensure(db);
}

void DatabaseMigrations::_createIndexes(Executor &db)
{
    for (const IndexDef &index : kIndexes)
        createIndex(db, QString::fromLatin1(index.name), QString::fromLatin1(index.table),
                    QString::fromLatin1(index.column));
}

void DatabaseMigrations::_seedInitialData(Executor &db)
{
    const QString now = nowIsoText();
    db.insert(QStringLiteral("roles"),
              {{QStringLiteral("name"), QStringLiteral("Admin")},
               {QStringLiteral("description"), QStringLiteral("Full access to all modules")},
               {QStringLiteral("created_at"), now},
               {QStringLiteral("updated_at"), now}});
    db.insert(QStringLiteral("roles"),
              {{QStringLiteral("name"), QStringLiteral("Staff")},
               {QStringLiteral("description"), QStringLiteral("Limited access to sales and inventory")},
               {QStringLiteral("created_at"), now},
               {QStringLiteral("updated_at"), now}});
    insertAdministrator(db, now);
    db.insert(QStringLiteral("customers"),
              {{QStringLiteral("name"), QStringLiteral("Walk-in Customer")},
               {QStringLiteral("phone"), QString()},
               {QStringLiteral("email"), QString()},
               {QStringLiteral("address"), QString()},
               {QStringLiteral("gst_number"), QString()},
               {QStringLiteral("notes"), QStringLiteral("Default customer for quick sales")},
               {QStringLiteral("is_active"), std::int64_t{1}},
               {QStringLiteral("created_at"), now},
               {QStringLiteral("updated_at"), now}});
}

bool DatabaseMigrations::_hasColumn(Executor &db, const QString &table, const QString &column)
{
    for (const Row &row : db.rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        if (const auto *name = std::get_if<QString>(row.find(u"name")); name && *name == column)
            return true;
    }
    return false;
}

void DatabaseMigrations::_rebuildTable(Executor &db, const QString &table, const QString &temporary,
                                       const QString &definition, const QStringList &columns)
{
    const QString list = columns.join(QStringLiteral(", "));
    db.execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, temporary));
    db.execute(definition);
    db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(table, list, temporary));
    db.execute(QStringLiteral("DROP TABLE %1").arg(temporary));
}

void DatabaseMigrations::_migrateOpeningPayments(Executor &db)
{
    struct Kind
    {
        const char *table;
        const char *referenceType;
        const char *paymentType;
        const char *dateColumn;
    };
    const Kind kinds[] = {{"purchases", "Purchase", "Paid", "purchase_date"},
                          {"sales", "Sale", "Received", "sale_date"}};
    // Each bill looks up its payments; without the index that is a scan of every payment per bill.
    createPaymentsReferenceIndex(db);
    for (const Kind &kind : kinds) {
        db.execute(
            QStringLiteral("INSERT INTO payments (reference_type, reference_id, payment_type, amount, "
                           "payment_method, payment_date, reference_number, notes, created_by, created_at) "
                           "SELECT ?, b.id, ?, b.paid_amount, b.payment_method, b.%2, NULL, "
                           "'Initial payment migrated', b.created_by, b.created_at FROM %1 b "
                           "WHERE b.paid_amount > 0 AND NOT EXISTS (SELECT 1 FROM payments p "
                           "WHERE p.reference_type = ? AND p.reference_id = b.id) ORDER BY b.id")
                .arg(QString::fromLatin1(kind.table), QString::fromLatin1(kind.dateColumn)),
            {QString::fromLatin1(kind.referenceType), QString::fromLatin1(kind.paymentType),
             QString::fromLatin1(kind.referenceType)});
    }
}

void DatabaseMigrations::upgrade(Executor &db, int oldVersion)
{
    // Renaming a table must not rewrite the references other tables hold to it: they are meant for the
    // table created again under the old name.
    db.execute(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    struct Restore
    {
        Executor &db;
        ~Restore()
        {
            try {
                db.execute(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
            } catch (...) {
            }
        }
    } restore{db};

    using Step = void (*)(Executor &);
    // Step i brings a store of version i + 2 to version i + 3.
    static constexpr Step steps[] = {upgradeToV3,  upgradeToV4,  upgradeToV5, upgradeToV6,
                                     upgradeToV7,  upgradeToV8,  upgradeToV9, upgradeToV10,
                                     upgradeToV11, upgradeToV12, upgradeToV13};
    for (int version = std::max(oldVersion, 2); version < 13; ++version)
        steps[version - 2](db);
}

// products: sku becomes UNIQUE (the table is rebuilt).
void DatabaseMigrations::upgradeToV3(Executor &db)
{
    _rebuildTable(db, QStringLiteral("products"), QStringLiteral("products_old"),
                  tableDefinition(QStringLiteral("products")),
                  split("id,sku,name,category_id,unit,default_selling_price,minimum_stock_level,description,"
                        "is_active,created_at,updated_at"));
    createIndexByName(db, "idx_products_sku");
    createIndexByName(db, "idx_products_name");
    createIndexByName(db, "idx_products_category");
}

// Bill lines get packs (unit_qty) and quantity per pack (kg_per_unit).
void DatabaseMigrations::upgradeToV4(Executor &db)
{
    for (const char *table : {"purchase_items", "sale_items"}) {
        db.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN unit_qty REAL NOT NULL DEFAULT 0.0")
                       .arg(QLatin1String(table)));
        db.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN kg_per_unit REAL NOT NULL DEFAULT 0.0")
                       .arg(QLatin1String(table)));
    }
}

// A store without users gets the administrator (and the Admin role it needs).
void DatabaseMigrations::upgradeToV5(Executor &db)
{
    const Rows count = db.rawQuery(QStringLiteral("SELECT COUNT(*) AS c FROM users"));
    if (std::get<std::int64_t>(count.front().value(u"c")) != 0)
        return;
    const QString now = nowIsoText();
    if (!db.queryById(QStringLiteral("roles"), 1)) {
        db.insert(QStringLiteral("roles"),
                  {{QStringLiteral("id"), std::int64_t{1}},
                   {QStringLiteral("name"), QStringLiteral("Admin")},
                   {QStringLiteral("description"), QStringLiteral("Full access to all modules")},
                   {QStringLiteral("created_at"), now},
                   {QStringLiteral("updated_at"), now}});
    }
    insertAdministrator(db, now);
}

// The stock tables are rebuilt with their current references.
void DatabaseMigrations::upgradeToV6(Executor &db)
{
    _rebuildTable(
        db, QStringLiteral("purchase_items"), QStringLiteral("purchase_items_broken"),
        tableDefinition(QStringLiteral("purchase_items")),
        split("id,purchase_id,product_id,unit_qty,kg_per_unit,quantity,unit,purchase_rate,discount,tax,"
              "total_cost,created_at"));
    _rebuildTable(db, QStringLiteral("stock_batches"), QStringLiteral("stock_batches_broken"),
                  tableDefinition(QStringLiteral("stock_batches")),
                  split("id,batch_code,product_id,vendor_id,purchase_id,purchase_item_id,purchase_date,"
                        "original_quantity,remaining_quantity,purchase_rate,total_cost,is_active,created_at,"
                        "updated_at"));
    _rebuildTable(db, QStringLiteral("stock_movements"), QStringLiteral("stock_movements_broken"),
                  tableDefinition(QStringLiteral("stock_movements")), kStockMovementColumns);
    _rebuildTable(db, QStringLiteral("sale_items"), QStringLiteral("sale_items_broken"),
                  tableDefinition(QStringLiteral("sale_items")),
                  split("id,sale_id,product_id,unit_qty,kg_per_unit,quantity,unit,selling_rate,discount,tax,"
                        "total_amount,total_cost,profit,created_at"));
    for (const char *index :
         {"idx_purchase_items_purchase", "idx_purchase_items_product", "idx_stock_batches_product",
          "idx_stock_batches_vendor", "idx_stock_batches_date", "idx_stock_batches_active",
          "idx_stock_movements_product", "idx_stock_movements_batch", "idx_stock_movements_created",
          "idx_sale_items_sale", "idx_sale_items_product"})
        createIndexByName(db, index);
}

// Consumption rows rebuilt; movements require their reference and let go of a deleted batch.
void DatabaseMigrations::upgradeToV7(Executor &db)
{
    _rebuildTable(
        db, QStringLiteral("fifo_batch_consumption"), QStringLiteral("fifo_batch_consumption_broken"),
        tableDefinition(QStringLiteral("fifo_batch_consumption")),
        split("id,sale_id,sale_item_id,batch_id,quantity_consumed,purchase_rate,total_cost,created_at"));
    _rebuildTable(db, QStringLiteral("stock_movements"), QStringLiteral("stock_movements_broken"),
                  definition(QStringLiteral("stock_movements"), kUpgradedStockMovements, false),
                  kStockMovementColumns);
    createIndex(db, QStringLiteral("idx_stock_movements_product_new"), QStringLiteral("stock_movements"),
                QStringLiteral("product_id"));
    createIndex(db, QStringLiteral("idx_stock_movements_batch_new"), QStringLiteral("stock_movements"),
                QStringLiteral("batch_id"));
    createIndex(db, QStringLiteral("idx_stock_movements_created_new"), QStringLiteral("stock_movements"),
                QStringLiteral("created_at"));
}

// Stock movements get notes.
void DatabaseMigrations::upgradeToV8(Executor &db)
{
    if (!_hasColumn(db, QStringLiteral("stock_movements"), QStringLiteral("notes")))
        db.execute(QStringLiteral("ALTER TABLE stock_movements ADD COLUMN notes TEXT"));
}

// Sellers get a bulk amount.
void DatabaseMigrations::upgradeToV9(Executor &db)
{
    if (!_hasColumn(db, QStringLiteral("vendors"), QStringLiteral("bulk_amount")))
        db.execute(QStringLiteral("ALTER TABLE vendors ADD COLUMN bulk_amount REAL NOT NULL DEFAULT 0.0"));
}

// Amounts paid when a bill was saved become payment rows.
void DatabaseMigrations::upgradeToV10(Executor &db)
{
    _migrateOpeningPayments(db);
}

// The products each seller supplies.
void DatabaseMigrations::upgradeToV11(Executor &db)
{
    db.execute(tableDefinition(QStringLiteral("vendor_products"), true));
    createIndexByName(db, "idx_vendor_products_vendor", true);
    createIndexByName(db, "idx_vendor_products_product", true);
}

// Nothing changed in the tables at this version.
void DatabaseMigrations::upgradeToV12(Executor &) {}

// The cloud sync bookkeeping tables.
void DatabaseMigrations::upgradeToV13(Executor &db)
{
    db.execute(tableDefinition(QStringLiteral("sync_metadata"), true));
    createIndex(db, QStringLiteral("idx_sync_metadata_table"), QStringLiteral("sync_metadata"),
                QStringLiteral("table_name"), true);
    db.execute(tableDefinition(QStringLiteral("sync_log"), true));
    createIndex(db, QStringLiteral("idx_sync_log_session"), QStringLiteral("sync_log"),
                QStringLiteral("sync_session_id"), true);
}

bool DatabaseMigrations::tableExists(Executor &db, const QString &table)
{
    return !db.rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                        {table})
                .empty();
}
