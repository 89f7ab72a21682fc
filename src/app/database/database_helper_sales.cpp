#include "database/database_helper.h"

#include "database/ledger_error.h"
#include "database/ledger_support.h"
#include "format/date_time_text.h"

namespace {

void validateSale(Executor &tx, const SaleModel &sale, const std::vector<SaleItemModel> &items)
{
    if (items.empty())
        throw LedgerError(QStringLiteral("A sale needs at least one line"));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SaleItemModel &item = items[i];
        const QString line = QStringLiteral(" in line %1").arg(i + 1);
        ledger::requireNonNegative(item.quantity, QStringLiteral("quantity") + line);
        ledger::requireNonNegative(item.unitQty, QStringLiteral("number of packs") + line);
        ledger::requireNonNegative(item.kgPerUnit, QStringLiteral("quantity per pack") + line);
        ledger::requireNonNegative(item.sellingRate, QStringLiteral("selling rate") + line);
        ledger::requireFinite(item.discount, QStringLiteral("discount") + line);
        ledger::requireFinite(item.tax, QStringLiteral("tax") + line);
        ledger::requireFinite(item.totalAmount, QStringLiteral("total amount") + line);
        if (!ledger::rowExists(tx, "products", item.productId))
            throw LedgerError(QStringLiteral("Product %1 in line %2 does not exist").arg(item.productId).arg(i + 1));
    }
    for (const auto &[value, name] : {std::pair{sale.subtotal, "subtotal"}, {sale.discount, "discount"},
                                      {sale.tax, "tax"}, {sale.totalAmount, "total amount"},
                                      {sale.balanceAmount, "balance"}})
        ledger::requireFinite(value, QString::fromLatin1(name));
    ledger::requireNonNegative(sale.paidAmount, QStringLiteral("paid amount"));
    if (!ledger::rowExists(tx, "customers", sale.customerId))
        throw LedgerError(QStringLiteral("Buyer %1 does not exist").arg(sale.customerId));
}

} // namespace

void DatabaseHelper::saveSaleTransaction(const SaleModel &sale, const std::vector<SaleItemModel> &items)
{
    transaction([&](Executor &tx) {
        validateSale(tx, sale, items);
        for (const SaleItemModel &item : items) {
            const double stock = _getCurrentStock(item.productId, tx);
            if (item.quantity > stock) {
                const QString unit = item.unit.toUpper();
                throw LedgerError(QStringLiteral("Insufficient stock for \"%1\"! Available stock is %2 %3, but "
                                                 "requested %4 %3.")
                                      .arg(ledger::productName(tx, item.productId), ledger::twoDecimals(stock), unit,
                                           ledger::twoDecimals(item.quantity)));
            }
        }

        const QString now = nowIsoText();
        const std::int64_t saleId = tx.insert(QStringLiteral("sales"), sale.toMap());
        if (sale.paidAmount > 0) {
            ledger::insertInitialPayment(tx, {.referenceType = QStringLiteral("Sale"),
                                              .paymentType = QStringLiteral("Received"),
                                              .referenceId = saleId,
                                              .amount = sale.paidAmount,
                                              .paymentMethod = sale.paymentMethod,
                                              .paymentDate = sale.saleDate,
                                              .createdBy = sale.createdBy,
                                              .createdAt = now});
        }

        SqliteConnection &connection = tx.connection();
        for (const SaleItemModel &item : items) {
            double stillNeeded = 0.0;
            const std::vector<ledger::BatchTake> takes = ledger::planFifo(tx, item.productId, item.quantity, stillNeeded);
            if (stillNeeded > 0) {
                const QString unit = item.unit.toUpper();
                throw LedgerError(QStringLiteral("Insufficient stock for \"%1\"! Available stock is %2 %3, requested "
                                                 "%4 %3.")
                                      .arg(ledger::productName(tx, item.productId),
                                           ledger::twoDecimals(_getCurrentStock(item.productId, tx)), unit,
                                           ledger::twoDecimals(item.quantity)));
            }
            double cost = 0.0;
            for (const ledger::BatchTake &take : takes)
                cost += take.quantity * take.rate;

            SaleItemModel line = item;
            line.saleId = saleId;
            line.totalCost = cost;
            line.profit = item.totalAmount - cost;
            const std::int64_t itemId = tx.insert(QStringLiteral("sale_items"), line.toMap());

            for (const ledger::BatchTake &take : takes) {
                Statement consume = connection.prepare(QStringLiteral(
                    "INSERT INTO fifo_batch_consumption (sale_id, sale_item_id, batch_id, quantity_consumed, "
                    "purchase_rate, total_cost, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"));
                consume.bindAll({saleId, itemId, take.batchId, take.quantity, take.rate, take.quantity * take.rate, now});
                consume.step();
                Statement lower = connection.prepare(
                    QStringLiteral("UPDATE stock_batches SET remaining_quantity = ?, updated_at = ? WHERE id = ?"));
                lower.bindAll({take.newRemaining, now, take.batchId});
                lower.step();
            }

            const double after = _getCurrentStock(item.productId, tx);
            ledger::insertMovement(tx, {.productId = item.productId,
                                        .batchId = std::nullopt,
                                        .movementType = QStringLiteral("OUT_SALE"),
                                        .quantity = item.quantity,
                                        .previousQuantity = after + item.quantity,
                                        .newQuantity = after,
                                        .referenceType = QStringLiteral("sale"),
                                        .referenceId = saleId,
                                        .createdBy = sale.createdBy,
                                        .createdAt = now});
        }
    });
}

double DatabaseHelper::getAvailableStockQuantity(std::int64_t productId)
{
    Executor executor(database());
    return _getCurrentStock(productId, executor);
}

Rows DatabaseHelper::getStockDetails()
{
    // Batches at zero add nothing to either sum, so only those holding stock are joined.
    return rawQuery(QStringLiteral(
        "SELECT p.id AS product_id, p.name AS product_name, p.unit AS unit, "
        "p.default_selling_price AS selling_rate, p.minimum_stock_level AS minimum_stock_level, "
        "COALESCE(SUM(b.remaining_quantity), 0) AS current_quantity, "
        "COALESCE(SUM(b.remaining_quantity * b.purchase_rate), 0) AS stock_value, "
        "CASE WHEN COALESCE(SUM(b.remaining_quantity), 0) > 0 "
        "THEN SUM(b.remaining_quantity * b.purchase_rate) / SUM(b.remaining_quantity) ELSE 0 END "
        "AS average_purchase_rate "
        "FROM products p LEFT JOIN stock_batches b ON b.product_id = p.id AND b.is_active = 1 "
        "AND b.remaining_quantity <> 0 "
        "WHERE p.is_active = 1 GROUP BY p.id"));
}

std::vector<SaleModel> DatabaseHelper::getSales()
{
    return queryModels<SaleModel>(QStringLiteral("sales"), {}, {}, QStringLiteral("sale_date DESC, created_at DESC"));
}

std::vector<SaleModel> DatabaseHelper::getSalesByCustomer(std::int64_t customerId)
{
    return queryModels<SaleModel>(QStringLiteral("sales"), QStringLiteral("customer_id = ?"), {customerId},
                                  QStringLiteral("sale_date DESC"));
}

std::vector<SaleItemModel> DatabaseHelper::getSaleItemsBySaleId(std::int64_t saleId)
{
    return queryModels<SaleItemModel>(QStringLiteral("sale_items"), QStringLiteral("sale_id = ?"), {saleId}, {});
}
