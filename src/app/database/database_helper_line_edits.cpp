#include "database/database_helper.h"

#include "database/ledger_error.h"
#include "database/ledger_support.h"
#include "format/date_time_text.h"
#include "models/model_parsing.h"

namespace {

void validateEdit(double unitQty, double kgPerUnit, double rate, const QString &rateName)
{
    ledger::requireNonNegative(unitQty, QStringLiteral("number of packs"));
    ledger::requireNonNegative(kgPerUnit, QStringLiteral("quantity per pack"));
    ledger::requireNonNegative(rate, rateName);
    ledger::requireNonNegative(unitQty * kgPerUnit, QStringLiteral("quantity"));
}

} // namespace

void DatabaseHelper::updateSaleItemTransaction(std::int64_t saleItemId, double unitQty, double kgPerUnit,
                                               double sellingRate)
{
    validateEdit(unitQty, kgPerUnit, sellingRate, QStringLiteral("selling rate"));
    transaction([&](Executor &tx) {
        const std::optional<Row> found = tx.queryById(QStringLiteral("sale_items"), saleItemId);
        if (!found)
            throw LedgerError(QStringLiteral("Sale item not found"));
        const SaleItemModel item = SaleItemModel::fromMap(*found);
        const double oldQuantity = item.quantity;
        const double newQuantity = unitQty * kgPerUnit;
        const QString now = nowIsoText();
        double cost = item.totalCost;

        if (newQuantity != oldQuantity) {
            const QString unit = item.unit.toUpper();
            const double stock = _getCurrentStock(item.productId, tx);
            const double available = stock + oldQuantity;
            if (newQuantity > available)
                throw LedgerError(QStringLiteral("Insufficient stock for \"%1\"! Available stock is %2 %3 (current "
                                                 "stock: %4 + %5 in this transaction). Cannot set quantity to %6 %3.")
                                      .arg(ledger::productName(tx, item.productId), ledger::twoDecimals(available),
                                           unit, ledger::twoDecimals(stock), ledger::twoDecimals(oldQuantity),
                                           ledger::twoDecimals(newQuantity)));

            for (const Row &consumption :
                 tx.rawQuery(QStringLiteral("SELECT batch_id, quantity_consumed FROM fifo_batch_consumption "
                                            "WHERE sale_item_id = ?"),
                             {saleItemId}))
                tx.execute(QStringLiteral("UPDATE stock_batches SET remaining_quantity = remaining_quantity + ?, "
                                          "updated_at = ? WHERE id = ?"),
                           {asDouble(consumption.value(u"quantity_consumed")), now,
                            asInt(consumption.value(u"batch_id"))});
            tx.execute(QStringLiteral("DELETE FROM fifo_batch_consumption WHERE sale_item_id = ?"), {saleItemId});

            const double restored = _getCurrentStock(item.productId, tx);
            ledger::insertMovement(tx, {.productId = item.productId,
                                        .batchId = std::nullopt,
                                        .movementType = QStringLiteral("ADJUSTMENT_IN_EDIT"),
                                        .quantity = oldQuantity,
                                        .previousQuantity = restored - oldQuantity,
                                        .newQuantity = restored,
                                        .referenceType = QStringLiteral("sale_edit_reverse"),
                                        .referenceId = item.saleId,
                                        .createdBy = 1,
                                        .createdAt = now});

            double stillNeeded = 0.0;
            const std::vector<ledger::BatchTake> takes = ledger::planFifo(tx, item.productId, newQuantity, stillNeeded);
            if (stillNeeded > 0)
                throw LedgerError(QStringLiteral("Insufficient stock for \"%1\"! Available stock is %2 %3. Cannot set "
                                                 "quantity to %4 %3.")
                                      .arg(ledger::productName(tx, item.productId), ledger::twoDecimals(available),
                                           unit, ledger::twoDecimals(newQuantity)));
            cost = 0.0;
            for (const ledger::BatchTake &take : takes) {
                tx.execute(QStringLiteral("UPDATE stock_batches SET remaining_quantity = remaining_quantity - ?, "
                                          "updated_at = ? WHERE id = ?"),
                           {take.quantity, now, take.batchId});
                tx.execute(QStringLiteral("INSERT INTO fifo_batch_consumption (sale_id, sale_item_id, batch_id, "
                                          "quantity_consumed, purchase_rate, total_cost, created_at) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {item.saleId, saleItemId, take.batchId, take.quantity, take.rate, take.rate * take.quantity,
                            now});
                cost += take.rate * take.quantity;
            }

            const double taken = _getCurrentStock(item.productId, tx);
            ledger::insertMovement(tx, {.productId = item.productId,
                                        .batchId = std::nullopt,
                                        .movementType = QStringLiteral("OUT_SALE_EDIT"),
                                        .quantity = newQuantity,
                                        .previousQuantity = taken + newQuantity,
                                        .newQuantity = taken,
                                        .referenceType = QStringLiteral("sale_edit_apply"),
                                        .referenceId = item.saleId,
                                        .createdBy = 1,
                                        .createdAt = now});
        }

        const double lineTotal = sellingRate * newQuantity;
        tx.update(QStringLiteral("sale_items"),
                  {{QStringLiteral("unit_qty"), unitQty},
                   {QStringLiteral("kg_per_unit"), kgPerUnit},
                   {QStringLiteral("quantity"), newQuantity},
                   {QStringLiteral("selling_rate"), sellingRate},
                   {QStringLiteral("total_amount"), lineTotal},
                   {QStringLiteral("total_cost"), cost},
                   {QStringLiteral("profit"), lineTotal - cost}},
                  QStringLiteral("id = ?"), {saleItemId});

        const double total = asDouble(
            tx.rawQuery(QStringLiteral("SELECT SUM(total_amount) as sum_total FROM sale_items WHERE sale_id = ?"),
                        {item.saleId})
                .front()
                .value(u"sum_total"));
        if (const std::optional<Row> sale = tx.queryById(QStringLiteral("sales"), item.saleId)) {
            const double paid = asDouble(sale->value(u"paid_amount"));
            const double balance = total - paid;
            tx.update(QStringLiteral("sales"),
                      {{QStringLiteral("subtotal"), total},
                       {QStringLiteral("total_amount"), total},
                       {QStringLiteral("balance_amount"), balance},
                       {QStringLiteral("payment_status"), ledger::paymentStatus(balance, paid)},
                       {QStringLiteral("updated_at"), now}},
                      QStringLiteral("id = ?"), {item.saleId});
        }
    });
}

void DatabaseHelper::updatePurchaseItemTransaction(std::int64_t purchaseItemId, double unitQty, double kgPerUnit,
                                                   double purchaseRate)
{
    validateEdit(unitQty, kgPerUnit, purchaseRate, QStringLiteral("purchase rate"));
    transaction([&](Executor &tx) {
        const std::optional<Row> found = tx.queryById(QStringLiteral("purchase_items"), purchaseItemId);
        if (!found)
            throw LedgerError(QStringLiteral("Purchase item not found"));
        const PurchaseItemModel item = PurchaseItemModel::fromMap(*found);
        const double oldQuantity = item.quantity;
        const double newQuantity = unitQty * kgPerUnit;
        const double difference = newQuantity - oldQuantity;
        const QString now = nowIsoText();

        tx.update(QStringLiteral("purchase_items"),
                  {{QStringLiteral("unit_qty"), unitQty},
                   {QStringLiteral("kg_per_unit"), kgPerUnit},
                   {QStringLiteral("quantity"), newQuantity},
                   {QStringLiteral("purchase_rate"), purchaseRate},
                   {QStringLiteral("total_cost"), purchaseRate * newQuantity}},
                  QStringLiteral("id = ?"), {purchaseItemId});

        if (difference != 0 || purchaseRate != item.purchaseRate) {
            const Rows batches = tx.rawQuery(
                QStringLiteral("SELECT id, original_quantity, remaining_quantity FROM stock_batches "
                               "WHERE purchase_item_id = ? LIMIT 1"),
                {purchaseItemId});
            if (!batches.empty()) {
                const Row &batch = batches.front();
                const double remaining = asDouble(batch.value(u"remaining_quantity"));
                // What sales took from this batch cannot be bought back out of existence.
                if (remaining + difference < 0) {
                    const double sold = asDouble(batch.value(u"original_quantity")) - remaining;
                    const QString unit = item.unit.toUpper();
                    throw LedgerError(QStringLiteral("Cannot set the quantity of \"%1\" to %2 %3: %4 %3 of this "
                                                     "purchase line has already been sold.")
                                          .arg(ledger::productName(tx, item.productId),
                                               ledger::twoDecimals(newQuantity), unit, ledger::twoDecimals(sold)));
                }
                tx.execute(QStringLiteral("UPDATE stock_batches SET original_quantity = original_quantity + ?, "
                                          "remaining_quantity = remaining_quantity + ?, purchase_rate = ?, "
                                          "updated_at = ? WHERE id = ?"),
                           {difference, difference, purchaseRate, now, asInt(batch.value(u"id"))});
            }
            if (difference != 0) {
                const double stock = _getCurrentStock(item.productId, tx);
                ledger::insertMovement(tx, {.productId = item.productId,
                                            .batchId = std::nullopt,
                                        .movementType = QStringLiteral("ADJUSTMENT_IN_EDIT"),
                                            .quantity = difference,
                                            .previousQuantity = stock - difference,
                                            .newQuantity = stock,
                                            .referenceType = QStringLiteral("purchase_edit"),
                                            .referenceId = item.purchaseId,
                                            .createdBy = 1,
                                            .createdAt = now});
            }
        }

        const double lines = asDouble(
            tx.rawQuery(QStringLiteral("SELECT SUM(total_cost) as sum_total FROM purchase_items WHERE purchase_id = ?"),
                        {item.purchaseId})
                .front()
                .value(u"sum_total"));
        if (const std::optional<Row> purchase = tx.queryById(QStringLiteral("purchases"), item.purchaseId)) {
            const double paid = asDouble(purchase->value(u"paid_amount"));
            const double total = lines - asDouble(purchase->value(u"discount")) + asDouble(purchase->value(u"tax"))
                                 + asDouble(purchase->value(u"additional_cost"));
            const double balance = total - paid;
            tx.update(QStringLiteral("purchases"),
                      {{QStringLiteral("subtotal"), lines},
                       {QStringLiteral("total_amount"), total},
                       {QStringLiteral("balance_amount"), balance},
                       {QStringLiteral("payment_status"), ledger::paymentStatus(balance, paid)},
                       {QStringLiteral("updated_at"), now}},
                      QStringLiteral("id = ?"), {item.purchaseId});
        }
    });
}
