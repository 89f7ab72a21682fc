/*
 * Records sales and reads sales and stock back. saveSaleTransaction does its work inside one
 * transaction callback. It validates the bill's figures and checks every line against current
 * stock. Only then does it insert the sale row and, when something was paid, an initial payment.
 * Last, for each line, it writes the item row with its FIFO cost and profit, consumes the planned
 * batches and records an OUT_SALE movement, all keyed by the new sale id. The two stock readers
 * run one shared SQL text: one returns it as raw rows, the other as typed StockRow values.
 */
#include "database/database_helper.h"

#include "database/ledger/bill_steps.h"
#include "database/ledger/ledger_checks.h"
#include "database/ledger/ledger_error.h"
#include "database/ledger/stock_steps.h"
#include "format/date_time_text.h"
#include "models/model_parsing.h"

namespace {

// Maps a sale and its items onto the generic bill figures the ledger checks take, pairing each
// amount with the name it goes by. Each item becomes one bill line, in the same order as items.
ledger::BillFigures figuresOf(const SaleModel &sale, const std::vector<SaleItemModel> &items)
{
    ledger::BillFigures bill{.kind = QStringLiteral("sale"),
                             .rateName = QStringLiteral("selling rate"),
                             .lineTotalName = QStringLiteral("total amount"),
                             .partyTable = "customers",
                             .partyName = QStringLiteral("Buyer"),
                             .partyId = sale.customerId,
                             .date = sale.saleDate,
                             .amounts = {{sale.subtotal, QStringLiteral("subtotal")},
                                         {sale.discount, QStringLiteral("discount")},
                                         {sale.tax, QStringLiteral("tax")},
                                         {sale.totalAmount, QStringLiteral("total amount")},
                                         {sale.balanceAmount, QStringLiteral("balance")}},
                             .paidAmount = sale.paidAmount,
                             .lines = {}};
    for (const SaleItemModel &item : items)
        bill.lines.push_back({item.productId, item.quantity, item.unitQty, item.kgPerUnit, item.sellingRate,
                              item.discount, item.tax, item.totalAmount});
    return bill;
}

} // namespace

void DatabaseHelper::saveSaleTransaction(const SaleModel &sale, const std::vector<SaleItemModel> &items)
{
    transaction([&](Executor &tx) {
        // Validation and the stock check below both run before this call inserts anything, so a
        // bill rejected here throws with no rows written by it.
        ledger::validateBill(tx, figuresOf(sale, items));
        for (const SaleItemModel &item : items) {
            // Each line is compared with the stock as it stands before this sale, so two lines of
            // the same product are each checked alone against the full quantity.
            const double stock = ledger::currentStock(tx, item.productId);
            if (ledger::exceedsStock(item.quantity, stock)) {
                // Upper-cased only for the message, so a unit stored as "kg" reads "KG".
                const QString unit = item.unit.toUpper();
                throw LedgerError(
                    QStringLiteral("Insufficient stock for \"%1\"! Available stock is %2 %3, but "
                                   "requested %4 %3.")
                        .arg(ledger::productName(tx, item.productId), ledger::twoDecimals(stock), unit,
                             ledger::twoDecimals(item.quantity)));
            }
        }

        // Taken once so the payment, batch consumption and movement rows of this sale all carry
        // the same timestamp.
        const QString now = nowIsoText();
        // The new sale's id becomes the reference for the payment, the item rows, the consumption
        // and the movements below.
        const std::int64_t saleId = tx.insert(QStringLiteral("sales"), sale.toMap());
        // Only a positive paid amount creates a payment row; a sale paid zero gets none.
        if (sale.paidAmount > 0) {
            ledger::insertInitialPayment(tx, ledger::BillKind::sale(),
                                         {.referenceId = saleId,
                                          .amount = sale.paidAmount,
                                          .paymentMethod = sale.paymentMethod,
                                          .paymentDate = sale.saleDate,
                                          .createdBy = sale.createdBy,
                                          .createdAt = now});
        }

        for (const SaleItemModel &item : items) {
            // The plan is made per line after the earlier lines have been recorded in this
            // transaction, so its shortfall is checked again here even though the first loop
            // passed.
            const ledger::FifoPlan plan = ledger::planFifo(tx, item.productId, item.quantity);
            if (plan.shortfall > 0) {
                const QString unit = item.unit.toUpper();
                throw LedgerError(
                    QStringLiteral("Insufficient stock for \"%1\"! Available stock is %2 %3, requested "
                                   "%4 %3.")
                        .arg(ledger::productName(tx, item.productId),
                             ledger::twoDecimals(ledger::currentStock(tx, item.productId)), unit,
                             ledger::twoDecimals(item.quantity)));
            }
            SaleItemModel line = item;
            line.saleId = saleId;
            line.totalCost = plan.cost;
            // Profit is the line's selling total less its FIFO cost: a line totalling 500 whose
            // planned batches cost 420 records profit 80.
            line.profit = item.totalAmount - plan.cost;
            ledger::requireRecordable(line.profit, QStringLiteral("profit of the line"));
            const std::int64_t itemId = tx.insert(QStringLiteral("sale_items"), line.toMap());
            // The consumption needs the item's id, so the item row must be inserted before the
            // batches are consumed.
            ledger::consumeFifo(tx, plan, saleId, itemId, now);
            // One movement covers the whole line quantity, so no single batch is named and the
            // stock change is the negated quantity.
            ledger::recordMovement(tx, {.productId = item.productId,
                                        .batchId = std::nullopt,
                                        .movementType = QStringLiteral("OUT_SALE"),
                                        .quantity = item.quantity,
                                        .stockChange = -item.quantity,
                                        .referenceType = QStringLiteral("sale"),
                                        .referenceId = saleId,
                                        .createdBy = sale.createdBy,
                                        .createdAt = now});
        }
    });
}

double DatabaseHelper::getAvailableStockQuantity(std::int64_t productId)
{
    // Reads straight from the connection through a fresh executor, outside any transaction.
    Executor executor(database());
    return ledger::currentStock(executor, productId);
}

namespace {

// Batches at zero add nothing to either sum, so only those holding stock are joined.
const QString kStockDetails =
    QStringLiteral("SELECT p.id AS product_id, p.name AS product_name, p.unit AS unit, "
                   "p.default_selling_price AS selling_rate, p.minimum_stock_level AS minimum_stock_level, "
                   "COALESCE(SUM(b.remaining_quantity), 0) AS current_quantity, "
                   "COALESCE(SUM(b.remaining_quantity * b.purchase_rate), 0) AS stock_value, "
                   "CASE WHEN COALESCE(SUM(b.remaining_quantity), 0) > 0 "
                   "THEN SUM(b.remaining_quantity * b.purchase_rate) / SUM(b.remaining_quantity) ELSE 0 END "
                   "AS average_purchase_rate "
                   "FROM products p LEFT JOIN stock_batches b ON b.product_id = p.id AND b.is_active = 1 "
                   "AND b.remaining_quantity <> 0 "
                   "WHERE p.is_active = 1 GROUP BY p.id");

} // namespace

// Raw-row form of the stock query; the average rate is stock value over quantity, e.g. 10 at 5 and
// 30 at 7 give 260 / 40 = 6.5, and the CASE yields 0 instead of dividing when a product's total is
// not positive.
Rows DatabaseHelper::getStockDetails()
{
    return rawQuery(kStockDetails);
}

std::vector<StockRow> DatabaseHelper::getStockRows()
{
    // Column indexes below follow the SELECT list of kStockDetails, so a change to that query's
    // column order must be mirrored here.
    Statement stmt = database().prepare(kStockDetails);
    std::vector<StockRow> rows;
    while (stmt.step()) {
        rows.push_back(StockRow{.productId = asInt(stmt.column(0)),
                                .productName = asString(stmt.column(1)),
                                .unit = asString(stmt.column(2)),
                                .sellingRate = asDouble(stmt.column(3)),
                                .minimumStockLevel = asDouble(stmt.column(4)),
                                .currentQuantity = asDouble(stmt.column(5)),
                                .stockValue = asDouble(stmt.column(6)),
                                .averagePurchaseRate = asDouble(stmt.column(7))});
    }
    return rows;
}

std::vector<SaleModel> DatabaseHelper::getSales()
{
    // Newest sale date first; sales on the same date fall back to newest creation time.
    return queryModels<SaleModel>(QStringLiteral("sales"), {}, {},
                                  QStringLiteral("sale_date DESC, created_at DESC"));
}

std::vector<SaleModel> DatabaseHelper::getSalesByCustomer(std::int64_t customerId)
{
    return queryModels<SaleModel>(QStringLiteral("sales"), QStringLiteral("customer_id = ?"), {customerId},
                                  QStringLiteral("sale_date DESC"));
}

std::vector<SaleItemModel> DatabaseHelper::getSaleItemsBySaleId(std::int64_t saleId)
{
    // No ordering is given, so the items come back in whatever order the query returns them.
    return queryModels<SaleItemModel>(QStringLiteral("sale_items"), QStringLiteral("sale_id = ?"), {saleId},
                                      {});
}
