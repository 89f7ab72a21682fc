#pragma once

#include "models/sale_item_model.h"
#include "models/sale_model.h"

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The SQLite work a sale cannot do without, through the C API with statements prepared once: in one
// transaction, the bill, its initial payment and, per line, one read of the product's batches that
// hold stock (oldest first; it gives the FIFO takes and the stock for the movement), the line, a
// consumption row and batch update per batch used, and the movement. The same rows saveSaleTransaction
// writes, without its checks, its stock re-reads and its row building.
class BareSale final
{
public:
    BareSale(sqlite3 *db, const SaleModel &bill, const std::vector<SaleItemModel> &lines);
    ~BareSale();
    BareSale(const BareSale &) = delete;
    BareSale &operator=(const BareSale &) = delete;

    void sell(const std::string &invoiceNumber);

    // Empty when the last two sales wrote the same rows (apart from ids, invoice numbers and the stock
    // levels in their movements); otherwise what differs.
    static std::string compareLastTwoSales(sqlite3 *db);

private:
    struct Line
    {
        std::int64_t productId = 0;
        double unitQty = 0.0;
        double kgPerUnit = 0.0;
        double quantity = 0.0;
        std::string unit;
        double sellingRate = 0.0;
        double discount = 0.0;
        double tax = 0.0;
        double totalAmount = 0.0;
        std::string createdAt;
    };

    sqlite3_stmt *prepare(const char *sql);
    void run(sqlite3_stmt *stmt);

    sqlite3 *m_db;
    std::vector<sqlite3_stmt *> m_statements;
    sqlite3_stmt *m_begin;
    sqlite3_stmt *m_commit;
    sqlite3_stmt *m_insertSale;
    sqlite3_stmt *m_insertPayment;
    sqlite3_stmt *m_selectBatches;
    sqlite3_stmt *m_insertLine;
    sqlite3_stmt *m_insertConsumption;
    sqlite3_stmt *m_updateBatch;
    sqlite3_stmt *m_insertMovement;

    // The bill as text and numbers, ready to bind.
    std::int64_t m_customerId;
    std::string m_saleDate;
    std::string m_now;
    double m_subtotal, m_discount, m_tax, m_total, m_paid, m_balance;
    std::string m_status, m_method;
    std::int64_t m_createdBy;
    std::string m_createdAt, m_updatedAt;
    std::vector<Line> m_lines;
};
