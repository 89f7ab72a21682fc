/*
 * Replays one sale as raw SQLite statements, to compare against the application's own sale path.
 * The constructor prepares every statement once and converts the bill and its lines into bindable
 * numbers and UTF-8 strings. sell() binds those values and runs everything inside one BEGIN
 * IMMEDIATE / COMMIT pair. compareLastTwoSales() then reads back the two newest sales, the earlier
 * one as the ledger's and the later one as the bare one, and reports the first table whose rows
 * differ.
 */
#include "bare_sale.h"

#include "format/date_time_text.h"

#include <sqlite3.h>

#include <stdexcept>

namespace {

// QString::toStdString yields UTF-8, the encoding that sqlite3_bind_text expects.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// SQLITE_STATIC means SQLite does not copy the bytes. The string must stay alive and unchanged
// until the statement has been stepped, which the members and the invoiceNumber argument of sell()
// satisfy.
void bindText(sqlite3_stmt *stmt, int index, const std::string &text)
{
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

using Table = std::vector<std::vector<std::string>>;

// Runs a one-parameter query and returns every cell as text, with SQL NULL rendered as "NULL".
// Rows from two queries can therefore be compared with plain vector equality.
Table select(sqlite3 *db, const char *sql, std::int64_t id)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_bind_int64(stmt, 1, id);
    Table rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            row.push_back(text ? text : "NULL");
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
}

} // namespace

// Every statement is prepared before any bill value is stored. A statement that fails to prepare
// throws from here, before any sale can start.
BareSale::BareSale(sqlite3 *db, const SaleModel &bill, const std::vector<SaleItemModel> &lines)
    : m_db(db)
{
    // IMMEDIATE takes the write lock at BEGIN, so no other writer can slip in between the batch
    // reads and the batch updates of sell().
    m_begin = prepare("BEGIN IMMEDIATE");
    m_commit = prepare("COMMIT");
    m_insertSale = prepare(
        "INSERT INTO sales (invoice_number, customer_id, sale_date, subtotal, discount, tax, "
        "total_amount, paid_amount, balance_amount, payment_status, payment_method, notes, "
        "created_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?)");
    m_insertPayment =
        prepare("INSERT INTO payments (reference_type, reference_id, payment_type, amount, payment_method, "
                "payment_date, reference_number, notes, created_by, created_at) "
                "VALUES ('Sale', ?, 'Received', ?, ?, ?, NULL, 'Initial payment', ?, ?)");
    m_selectBatches = prepare("SELECT id, remaining_quantity, purchase_rate FROM stock_batches "
                              "WHERE product_id = ? AND remaining_quantity > 0 AND is_active = 1 "
                              "ORDER BY purchase_date ASC, id ASC");
    m_insertLine =
        prepare("INSERT INTO sale_items (sale_id, product_id, unit_qty, kg_per_unit, quantity, unit, "
                "selling_rate, discount, tax, total_amount, total_cost, profit, created_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    m_insertConsumption =
        prepare("INSERT INTO fifo_batch_consumption (sale_id, sale_item_id, batch_id, "
                "quantity_consumed, purchase_rate, total_cost, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
    m_updateBatch = prepare("UPDATE stock_batches SET remaining_quantity = ?, updated_at = ? WHERE id = ?");
    m_insertMovement =
        prepare("INSERT INTO stock_movements (product_id, batch_id, movement_type, quantity, "
                "previous_quantity, new_quantity, reference_type, reference_id, notes, created_by, "
                "created_at) VALUES (?, NULL, 'OUT_SALE', ?, ?, ?, 'sale', ?, NULL, ?, ?)");

    // Dates go through toIsoText once here, so sell() only binds ready-made text.
    m_customerId = bill.customerId;
    m_saleDate = utf8(toIsoText(bill.saleDate));
    m_now = utf8(nowIsoText());
    m_subtotal = bill.subtotal;
    m_discount = bill.discount;
    m_tax = bill.tax;
    m_total = bill.totalAmount;
    m_paid = bill.paidAmount;
    m_balance = bill.balanceAmount;
    m_status = utf8(bill.paymentStatus);
    m_method = utf8(bill.paymentMethod);
    m_createdBy = bill.createdBy;
    m_createdAt = utf8(toIsoText(bill.createdAt));
    m_updatedAt = utf8(toIsoText(bill.updatedAt));
    // Each line keeps only the fields sell() binds, with its unit and creation time already
    // converted to UTF-8.
    for (const SaleItemModel &item : lines) {
        m_lines.push_back({item.productId, item.unitQty, item.kgPerUnit, item.quantity, utf8(item.unit),
                           item.sellingRate, item.discount, item.tax, item.totalAmount,
                           utf8(toIsoText(item.createdAt))});
    }
}

BareSale::~BareSale()
{
    for (sqlite3_stmt *stmt : m_statements)
        sqlite3_finalize(stmt);
}

// Each statement is also recorded in m_statements, so the destructor finalizes every one of them.
sqlite3_stmt *BareSale::prepare(const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    m_statements.push_back(stmt);
    return stmt;
}

// The reset comes before the result check, so the statement is ready for reuse either way.
// Anything but SQLITE_DONE throws.
void BareSale::run(sqlite3_stmt *stmt)
{
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(m_db));
}

// The order matters: the sale row comes first, because its rowid becomes the sale_id of every
// later row. Within a line, the batch read comes first, because its takes and total stock feed the
// line, consumption, batch and movement rows.
void BareSale::sell(const std::string &invoiceNumber)
{
    run(m_begin);
    bindText(m_insertSale, 1, invoiceNumber);
    sqlite3_bind_int64(m_insertSale, 2, m_customerId);
    bindText(m_insertSale, 3, m_saleDate);
    sqlite3_bind_double(m_insertSale, 4, m_subtotal);
    sqlite3_bind_double(m_insertSale, 5, m_discount);
    sqlite3_bind_double(m_insertSale, 6, m_tax);
    sqlite3_bind_double(m_insertSale, 7, m_total);
    sqlite3_bind_double(m_insertSale, 8, m_paid);
    sqlite3_bind_double(m_insertSale, 9, m_balance);
    bindText(m_insertSale, 10, m_status);
    bindText(m_insertSale, 11, m_method);
    sqlite3_bind_int64(m_insertSale, 12, m_createdBy);
    bindText(m_insertSale, 13, m_createdAt);
    bindText(m_insertSale, 14, m_updatedAt);
    run(m_insertSale);
    // The rowid of the sale just inserted on this connection.
    const std::int64_t saleId = sqlite3_last_insert_rowid(m_db);

    // A payment row is written only when something was paid at sale time.
    if (m_paid > 0) {
        sqlite3_bind_int64(m_insertPayment, 1, saleId);
        sqlite3_bind_double(m_insertPayment, 2, m_paid);
        bindText(m_insertPayment, 3, m_method);
        bindText(m_insertPayment, 4, m_saleDate);
        sqlite3_bind_int64(m_insertPayment, 5, m_createdBy);
        bindText(m_insertPayment, 6, m_now);
        run(m_insertPayment);
    }

    // One batch a line draws from: the amount taken, the batch's purchase rate and what the batch
    // holds afterwards.
    struct Take
    {
        std::int64_t batch;
        double quantity;
        double rate;
        double left;
    };
    std::vector<Take> takes;
    for (const Line &line : m_lines) {
        takes.clear();
        double needed = line.quantity;
        double stock = 0.0;
        double cost = 0.0;
        sqlite3_bind_int64(m_selectBatches, 1, line.productId);
        // Batches arrive oldest first. The loop reads every batch, even after the need is met, so
        // that stock ends up as the product's total remaining quantity. For example, batches
        // holding 3 and 5 and a line of 4 give takes 3 (left 0) and 1 (left 4), cost 3*r1 + 1*r2,
        // and stock 8.
        while (sqlite3_step(m_selectBatches) == SQLITE_ROW) {
            const double remaining = sqlite3_column_double(m_selectBatches, 1);
            stock += remaining;
            if (needed > 0) {
                const double rate = sqlite3_column_double(m_selectBatches, 2);
                const double take = needed <= remaining ? needed : remaining;
                takes.push_back({sqlite3_column_int64(m_selectBatches, 0), take, rate, remaining - take});
                cost += take * rate;
                needed -= take;
            }
        }
        // The batch query is stepped directly rather than through run(), so it needs its own reset
        // before the next line binds it.
        sqlite3_reset(m_selectBatches);
        // Throws when all the batches together hold less than the line's quantity.
        if (needed > 0)
            throw std::runtime_error("bare sale: not enough stock");

        sqlite3_bind_int64(m_insertLine, 1, saleId);
        sqlite3_bind_int64(m_insertLine, 2, line.productId);
        sqlite3_bind_double(m_insertLine, 3, line.unitQty);
        sqlite3_bind_double(m_insertLine, 4, line.kgPerUnit);
        sqlite3_bind_double(m_insertLine, 5, line.quantity);
        bindText(m_insertLine, 6, line.unit);
        sqlite3_bind_double(m_insertLine, 7, line.sellingRate);
        sqlite3_bind_double(m_insertLine, 8, line.discount);
        sqlite3_bind_double(m_insertLine, 9, line.tax);
        sqlite3_bind_double(m_insertLine, 10, line.totalAmount);
        sqlite3_bind_double(m_insertLine, 11, cost);
        // Profit is the line total minus the FIFO cost summed over the takes.
        sqlite3_bind_double(m_insertLine, 12, line.totalAmount - cost);
        bindText(m_insertLine, 13, line.createdAt);
        run(m_insertLine);
        const std::int64_t lineId = sqlite3_last_insert_rowid(m_db);

        // Each take writes one consumption row and sets its batch to the remaining quantity
        // computed during the read.
        for (const Take &take : takes) {
            sqlite3_bind_int64(m_insertConsumption, 1, saleId);
            sqlite3_bind_int64(m_insertConsumption, 2, lineId);
            sqlite3_bind_int64(m_insertConsumption, 3, take.batch);
            sqlite3_bind_double(m_insertConsumption, 4, take.quantity);
            sqlite3_bind_double(m_insertConsumption, 5, take.rate);
            sqlite3_bind_double(m_insertConsumption, 6, take.quantity * take.rate);
            bindText(m_insertConsumption, 7, m_now);
            run(m_insertConsumption);
            sqlite3_bind_double(m_updateBatch, 1, take.left);
            bindText(m_updateBatch, 2, m_now);
            sqlite3_bind_int64(m_updateBatch, 3, take.batch);
            run(m_updateBatch);
        }

        // The movement's previous quantity is the total stock read above, and its new quantity is
        // that stock minus the line's quantity. In the example, 8 becomes 4.
        const double after = stock - line.quantity;
        sqlite3_bind_int64(m_insertMovement, 1, line.productId);
        sqlite3_bind_double(m_insertMovement, 2, line.quantity);
        sqlite3_bind_double(m_insertMovement, 3, after + line.quantity);
        sqlite3_bind_double(m_insertMovement, 4, after);
        sqlite3_bind_int64(m_insertMovement, 5, saleId);
        sqlite3_bind_int64(m_insertMovement, 6, m_createdBy);
        bindText(m_insertMovement, 7, m_now);
        run(m_insertMovement);
    }
    run(m_commit);
}

// The two newest sales are compared. The older one is treated as the one the ledger wrote and the
// newer one as the bare sale.
std::string BareSale::compareLastTwoSales(sqlite3 *db)
{
    // Binding INT64_MAX makes the id filter admit every row, so the query returns the two highest
    // ids.
    const Table ids = select(db, "SELECT id FROM sales WHERE id <= ? ORDER BY id DESC LIMIT 2", INT64_MAX);
    if (ids.size() != 2)
        return "fewer than two sales";
    const std::int64_t ledger = std::stoll(ids[1][0]);
    const std::int64_t bare = std::stoll(ids[0][0]);
    struct Check
    {
        const char *what;
        const char *sql;
    };
    // Each query leaves out ids and invoice numbers. For movements, it selects only the difference
    // between previous and new quantity, because the absolute stock levels of the two sales
    // necessarily differ.
    const Check checks[] = {
        {"sales",
         "SELECT customer_id, sale_date, subtotal, discount, tax, total_amount, paid_amount, balance_amount, "
         "payment_status, payment_method, notes, created_by, created_at, updated_at FROM sales WHERE id = ?"},
        {"payments",
         "SELECT reference_type, payment_type, amount, payment_method, payment_date, reference_number, "
         "notes, created_by FROM payments WHERE reference_type = 'Sale' AND reference_id = ? ORDER BY id"},
        {"sale_items",
         "SELECT product_id, unit_qty, kg_per_unit, quantity, unit, selling_rate, discount, tax, "
         "total_amount, total_cost, profit, created_at FROM sale_items WHERE sale_id = ? ORDER BY id"},
        {"fifo_batch_consumption", "SELECT batch_id, quantity_consumed, purchase_rate, total_cost "
                                   "FROM fifo_batch_consumption WHERE sale_id = ? ORDER BY id"},
        {"stock_movements",
         "SELECT product_id, batch_id, movement_type, quantity, previous_quantity - new_quantity, "
         "reference_type, notes, created_by FROM stock_movements "
         "WHERE reference_type = 'sale' AND reference_id = ? ORDER BY id"},
    };
    for (const Check &check : checks) {
        // The same query runs for both sales, and the first table whose rows differ is named.
        if (select(db, check.sql, ledger) != select(db, check.sql, bare))
            return std::string("the bare sale writes other ") + check.what + " rows than the ledger";
    }
    // Each movement's stock level follows the one before it by the line's quantity.
    const char *levels = "SELECT new_quantity + quantity FROM stock_movements WHERE reference_type = 'sale' "
                         "AND reference_id = ? ORDER BY id";
    // The bare sale runs on the stock the ledger sale left behind. So the level before each bare
    // movement (new + quantity) must equal the level after the ledger's movement at the same
    // position.
    const Table before = select(db, levels, bare);
    Table expected = select(db,
                            "SELECT new_quantity FROM stock_movements WHERE reference_type = 'sale' "
                            "AND reference_id = ? ORDER BY id",
                            ledger);
    if (before != expected)
        return "the bare sale's movements show other stock levels than the ledger's";
    // An empty string means every check matched.
    return {};
}
