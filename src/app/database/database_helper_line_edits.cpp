/*
 * Corrects one line of a sale or purchase bill inside a single transaction, then brings the bill's
 * totals, the stock and the edit log into line with it. Each public method validates the new pack
 * count, pack size and rate before the transaction opens, reads the line with lineToCorrect, takes
 * the bill's facts before changing anything, and calls auditLineCorrection last so the log holds
 * both totals. A sale edit that changes quantity returns the line's old consumption and draws the
 * new quantity again, first in first out. A purchase edit instead moves its own stock batch by the
 * difference.
 */
#include "database/database_helper.h"

#include "database/ledger/audit_steps.h"
#include "database/ledger/bill_steps.h"
#include "database/ledger/ledger_checks.h"
#include "database/ledger/ledger_error.h"
#include "database/ledger/stock_steps.h"
#include "format/date_time_text.h"
#include "models/model_parsing.h"

namespace {

// The line a correction is about, read inside the transaction; refused with `missing` when absent.
template<typename Model>
Model lineToCorrect(Executor &tx, const QString &table, std::int64_t id, const QString &missing)
{
    const std::optional<Row> found = tx.queryById(table, id);
    if (!found)
        throw LedgerError(missing);
    return Model::fromMap(*found);
}

// Runs before any transaction opens, so negative input is refused without touching the database;
// the derived quantity is checked as well as its two factors.
void validateEdit(double unitQty, double kgPerUnit, double rate, const QString &rateName)
{
    ledger::requireNonNegative(unitQty, QStringLiteral("number of packs"));
    ledger::requireNonNegative(kgPerUnit, QStringLiteral("quantity per pack"));
    ledger::requireNonNegative(rate, rateName);
    ledger::requireNonNegative(unitQty * kgPerUnit, QStringLiteral("quantity"));
}

// Reads the first cell of the first row; the callers pass a SUM without GROUP BY, which yields
// exactly one row.
double sumOf(Executor &tx, const QString &sql, std::int64_t id)
{
    return asDouble(tx.rawQuery(sql, {id}).front().cells().front().second);
}

// The bill a corrected line belongs to, as the edit log names it.
struct BillFacts
{
    QString label; // "Sale INV-7"
    QString partyType;
    std::int64_t partyId = 0;
    double total = 0.0;
};

// The kind is told apart by identity with the BillKind::sale() object, which picks the party
// column and the log's party type.
BillFacts billFacts(Executor &tx, const ledger::BillKind &kind, std::int64_t billId)
{
    const bool sale = &kind == &ledger::BillKind::sale();
    const Rows rows =
        tx.rawQuery(QStringLiteral("SELECT invoice_number, %1, total_amount FROM %2 WHERE id = ?")
                        .arg(sale ? QStringLiteral("customer_id") : QStringLiteral("vendor_id"),
                             QLatin1String(kind.table)),
                    {billId});
    const QString type = QLatin1String(kind.referenceType);
    // A bill that cannot be read still gets a label, "<type> <id>", with the bill id standing as
    // party id and a total of 0.
    if (rows.empty())
        return {type + QLatin1Char(' ') + QString::number(billId), type, billId, 0.0};
    const Row &row = rows.front();
    return {type + QLatin1Char(' ') + asString(row.cells()[0].second),
            sale ? QStringLiteral("Customer") : QStringLiteral("Vendor"), asInt(row.cells()[1].second),
            asDouble(row.cells()[2].second)};
}

// The bill is read again here, after the line and totals have changed, so the description can set
// the total before against the total after; the log entry points at the bill's party, not the
// bill.
void auditLineCorrection(Executor &tx, const ledger::BillKind &kind, std::int64_t billId,
                         const BillFacts &before, std::int64_t productId, const QString &unit,
                         const ledger::LineValues &old, const ledger::LineValues &now)
{
    const BillFacts after = billFacts(tx, kind, billId);
    const bool sale = &kind == &ledger::BillKind::sale();
    ledger::writeAudit(
        tx, {.action = QStringLiteral("Line corrected"),
             .module = sale ? QStringLiteral("Sales") : QStringLiteral("Purchases"),
             .referenceType = after.partyType,
             .referenceId = after.partyId,
             .description = ledger::describeLineCorrection(after.label, ledger::productName(tx, productId),
                                                           unit, old, now, before.total, after.total)});
}

} // namespace

// Refuses the edit by throwing LedgerError when the line is missing, the stock is short, or the
// new total or profit cannot be recorded.
void DatabaseHelper::updateSaleItemTransaction(std::int64_t saleItemId, double unitQty, double kgPerUnit,
                                               double sellingRate)
{
    validateEdit(unitQty, kgPerUnit, sellingRate, QStringLiteral("selling rate"));
    transaction([&](Executor &tx) {
        const auto item = lineToCorrect<SaleItemModel>(tx, QStringLiteral("sale_items"), saleItemId,
                                                       QStringLiteral("Sale item not found"));
        const double oldQuantity = item.quantity;
        const double newQuantity = unitQty * kgPerUnit;
        const QString now = nowIsoText();
        double cost = item.totalCost;
        // Taken before any change so the log can show the bill's old total.
        const BillFacts billBefore = billFacts(tx, ledger::BillKind::sale(), item.saleId);

        // A rate-only edit skips this block: no stock moves and the line keeps its old cost, so
        // only the total and profit change.
        if (newQuantity != oldQuantity) {
            const QString unit = item.unit.toUpper();
            const double stock = ledger::currentStock(tx, item.productId);
            // The line's own quantity counts as available because it goes back to stock first;
            // with stock 5, old 3 and new 10, available is 8 and the edit is refused.
            const double available = stock + oldQuantity;
            if (ledger::exceedsStock(newQuantity, available))
                throw LedgerError(
                    QStringLiteral("Insufficient stock for \"%1\"! Available stock is %2 %3 (current "
                                   "stock: %4 + %5 in this transaction). Cannot set quantity to %6 %3.")
                        .arg(ledger::productName(tx, item.productId), ledger::twoDecimals(available), unit,
                             ledger::twoDecimals(stock), ledger::twoDecimals(oldQuantity),
                             ledger::twoDecimals(newQuantity)));

            // The old draw is returned to its batches and logged as an inbound adjustment before
            // the new quantity is planned, so the plan can use those batches again.
            ledger::giveBackConsumption(tx, saleItemId, now);
            ledger::recordMovement(tx, {.productId = item.productId,
                                        .batchId = std::nullopt,
                                        .movementType = QStringLiteral("ADJUSTMENT_IN_EDIT"),
                                        .quantity = oldQuantity,
                                        .stockChange = oldQuantity,
                                        .referenceType = QStringLiteral("sale_edit_reverse"),
                                        .referenceId = item.saleId,
                                        .createdBy = 1,
                                        .createdAt = now});

            // The plan checks batch by batch what the total alone suggested; any shortfall refuses
            // the edit before anything is consumed.
            const ledger::FifoPlan plan = ledger::planFifo(tx, item.productId, newQuantity);
            if (plan.shortfall > 0)
                throw LedgerError(
                    QStringLiteral("Insufficient stock for \"%1\"! Available stock is %2 %3. Cannot set "
                                   "quantity to %4 %3.")
                        .arg(ledger::productName(tx, item.productId), ledger::twoDecimals(available), unit,
                             ledger::twoDecimals(newQuantity)));
            ledger::consumeFifo(tx, plan, item.saleId, saleItemId, now);
            cost = plan.cost;
            ledger::recordMovement(tx, {.productId = item.productId,
                                        .batchId = std::nullopt,
                                        .movementType = QStringLiteral("OUT_SALE_EDIT"),
                                        .quantity = newQuantity,
                                        .stockChange = -newQuantity,
                                        .referenceType = QStringLiteral("sale_edit_apply"),
                                        .referenceId = item.saleId,
                                        .createdBy = 1,
                                        .createdAt = now});
        }

        // For example, rate 12 on 5 kg gives 60, and with a cost of 45 the profit stored is 15.
        const double lineTotal = sellingRate * newQuantity;
        ledger::requireRecordable(lineTotal, QStringLiteral("line total"));
        ledger::requireRecordable(lineTotal - cost, QStringLiteral("profit of the line"));
        tx.update(QStringLiteral("sale_items"),
                  {{QStringLiteral("unit_qty"), unitQty},
                   {QStringLiteral("kg_per_unit"), kgPerUnit},
                   {QStringLiteral("quantity"), newQuantity},
                   {QStringLiteral("selling_rate"), sellingRate},
                   {QStringLiteral("total_amount"), lineTotal},
                   {QStringLiteral("total_cost"), cost},
                   {QStringLiteral("profit"), lineTotal - cost}},
                  QStringLiteral("id = ?"), {saleItemId});

        // Sales carry no discount or tax here, so the sum of the line totals is passed as both
        // subtotal and total.
        const double total = sumOf(
            tx, QStringLiteral("SELECT SUM(total_amount) as sum_total FROM sale_items WHERE sale_id = ?"),
            item.saleId);
        ledger::recalculateBillTotals(tx, ledger::BillKind::sale(), item.saleId, total, total, now);
        auditLineCorrection(tx, ledger::BillKind::sale(), item.saleId, billBefore, item.productId, item.unit,
                            {item.unitQty, item.kgPerUnit, oldQuantity, item.sellingRate, item.totalAmount},
                            {unitQty, kgPerUnit, newQuantity, sellingRate, lineTotal});
    });
}

// Unlike a sale edit, the line is written before the batch is checked; a refusal below throws out
// of the transaction after that write.
void DatabaseHelper::updatePurchaseItemTransaction(std::int64_t purchaseItemId, double unitQty,
                                                   double kgPerUnit, double purchaseRate)
{
    validateEdit(unitQty, kgPerUnit, purchaseRate, QStringLiteral("purchase rate"));
    transaction([&](Executor &tx) {
        const auto item = lineToCorrect<PurchaseItemModel>(
            tx, QStringLiteral("purchase_items"), purchaseItemId, QStringLiteral("Purchase item not found"));
        const double oldQuantity = item.quantity;
        const double newQuantity = unitQty * kgPerUnit;
        // Positive when the purchase grows, negative when it shrinks; it is what the batch and the
        // stock movement are moved by.
        const double difference = newQuantity - oldQuantity;
        const QString now = nowIsoText();
        const BillFacts billBefore = billFacts(tx, ledger::BillKind::purchase(), item.purchaseId);

        const double lineCost = purchaseRate * newQuantity;
        ledger::requireRecordable(lineCost, QStringLiteral("line total"));
        tx.update(QStringLiteral("purchase_items"),
                  {{QStringLiteral("unit_qty"), unitQty},
                   {QStringLiteral("kg_per_unit"), kgPerUnit},
                   {QStringLiteral("quantity"), newQuantity},
                   {QStringLiteral("purchase_rate"), purchaseRate},
                   {QStringLiteral("total_cost"), lineCost}},
                  QStringLiteral("id = ?"), {purchaseItemId});

        // A rate change alone still updates the batch, so its purchase_rate, which the stock value
        // multiplies by remaining_quantity, follows the line.
        if (difference != 0 || purchaseRate != item.purchaseRate) {
            // Only the first batch made from this purchase line is adjusted; without one, the line
            // and its movement still change.
            const Rows batches = tx.rawQuery(
                QStringLiteral("SELECT id, original_quantity, remaining_quantity FROM stock_batches "
                               "WHERE purchase_item_id = ? LIMIT 1"),
                {purchaseItemId});
            if (!batches.empty()) {
                const Row &batch = batches.front();
                // With original 10 and remaining 4, 6 have been sold: a new quantity of 5 gives 4
                // - 5 = -1 and is refused, while 6 leaves exactly 0 and passes.
                const double remaining = asDouble(batch.value(u"remaining_quantity"));
                // What sales took from this batch cannot be bought back out of existence.
                if (remaining + difference < -ledger::stockTolerance(remaining, difference)) {
                    const double sold = asDouble(batch.value(u"original_quantity")) - remaining;
                    const QString unit = item.unit.toUpper();
                    throw LedgerError(
                        QStringLiteral("Cannot set the quantity of \"%1\" to %2 %3: %4 %3 of this "
                                       "purchase line has already been sold.")
                            .arg(ledger::productName(tx, item.productId), ledger::twoDecimals(newQuantity),
                                 unit, ledger::twoDecimals(sold)));
                }
                // The new original quantity must itself be recordable before the batch is written.
                ledger::requireRecordable(asDouble(batch.value(u"original_quantity")) + difference,
                                          QStringLiteral("quantity of the batch"));
                // Down to exactly what was sold leaves the batch at 0, never a rounding below it.
                tx.execute(QStringLiteral(
                               "UPDATE stock_batches SET original_quantity = original_quantity + ?, "
                               "remaining_quantity = MAX(0.0, remaining_quantity + ?), purchase_rate = ?, "
                               "updated_at = ? WHERE id = ?"),
                           {difference, difference, purchaseRate, now, asInt(batch.value(u"id"))});
            }
            // The movement is logged only for a quantity change, not for a new rate.
            if (difference != 0) {
                ledger::recordMovement(tx, {.productId = item.productId,
                                            .batchId = std::nullopt,
                                            .movementType = QStringLiteral("ADJUSTMENT_IN_EDIT"),
                                            .quantity = difference,
                                            .stockChange = difference,
                                            .referenceType = QStringLiteral("purchase_edit"),
                                            .referenceId = item.purchaseId,
                                            .createdBy = 1,
                                            .createdAt = now});
            }
        }

        const double lines = sumOf(
            tx,
            QStringLiteral("SELECT SUM(total_cost) as sum_total FROM purchase_items WHERE purchase_id = ?"),
            item.purchaseId);
        // The bill total keeps the bill's own discount, tax and additional cost; lines of 1000
        // with discount 50, tax 20 and additional cost 30 give 1000. Without a purchase row the
        // totals are left alone.
        if (const std::optional<Row> purchase = tx.queryById(QStringLiteral("purchases"), item.purchaseId)) {
            const double total = lines - asDouble(purchase->value(u"discount")) +
                                 asDouble(purchase->value(u"tax")) +
                                 asDouble(purchase->value(u"additional_cost"));
            ledger::recalculateBillTotals(tx, ledger::BillKind::purchase(), item.purchaseId, lines, total,
                                          now);
        }
        // Logged even when the purchase row was missing, then under the fallback label billFacts
        // builds.
        auditLineCorrection(tx, ledger::BillKind::purchase(), item.purchaseId, billBefore, item.productId,
                            item.unit,
                            {item.unitQty, item.kgPerUnit, oldQuantity, item.purchaseRate, item.totalCost},
                            {unitQty, kgPerUnit, newQuantity, purchaseRate, lineCost});
    });
}
