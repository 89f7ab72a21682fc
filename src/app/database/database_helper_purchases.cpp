/*
 * Records purchases and reads them back. One save runs inside a single transaction callback. It
 * validates the bill figures, inserts the purchase row, and adds an initial payment when anything
 * was paid. It then writes, for each item, a purchase line, a stock batch holding the item's whole
 * quantity, and an IN_PURCHASE stock movement tied to that batch. The readers list all purchases,
 * one vendor's purchases, or the lines of one purchase.
 */
#include "database/database_helper.h"

#include "database/ledger/bill_steps.h"
#include "database/ledger/ledger_checks.h"
#include "database/ledger/stock_steps.h"
#include "format/date_time_text.h"

namespace {

// Maps a purchase and its items onto the bill figures that ledger::validateBill checks, with one
// entry in lines for each item, kept in item order.
ledger::BillFigures figuresOf(const PurchaseModel &purchase, const std::vector<PurchaseItemModel> &items)
{
    ledger::BillFigures bill{.kind = QStringLiteral("purchase"),
                             .rateName = QStringLiteral("purchase rate"),
                             .lineTotalName = QStringLiteral("total cost"),
                             .partyTable = "vendors",
                             .partyName = QStringLiteral("Seller"),
                             .partyId = purchase.vendorId,
                             .date = purchase.purchaseDate,
                             .amounts = {{purchase.subtotal, QStringLiteral("subtotal")},
                                         {purchase.discount, QStringLiteral("discount")},
                                         {purchase.tax, QStringLiteral("tax")},
                                         {purchase.additionalCost, QStringLiteral("additional cost")},
                                         {purchase.totalAmount, QStringLiteral("total amount")},
                                         {purchase.balanceAmount, QStringLiteral("balance")}},
                             .paidAmount = purchase.paidAmount,
                             .lines = {}};
    for (const PurchaseItemModel &item : items)
        bill.lines.push_back({item.productId, item.quantity, item.unitQty, item.kgPerUnit, item.purchaseRate,
                              item.discount, item.tax, item.totalCost});
    return bill;
}

} // namespace

double DatabaseHelper::_getCurrentStock(std::int64_t productId, Executor &executor)
{
    // Delegates to the ledger's stock reading on the caller's executor, so the result reflects
    // that executor's transaction.
    return ledger::currentStock(executor, productId);
}

void DatabaseHelper::savePurchaseTransaction(const PurchaseModel &purchase,
                                             const std::vector<PurchaseItemModel> &items)
{
    transaction([&](Executor &tx) {
        // Validation comes before any insert, so a bill it rejects writes nothing from this
        // callback.
        ledger::validateBill(tx, figuresOf(purchase, items));
        // One timestamp is shared by the payment, the batches and the movements of this save.
        const QString now = nowIsoText();
        const std::int64_t purchaseId = tx.insert(QStringLiteral("purchases"), purchase.toMap());
        // A paid amount of zero or less records no payment row.
        if (purchase.paidAmount > 0) {
            ledger::insertInitialPayment(tx, ledger::BillKind::purchase(),
                                         {.referenceId = purchaseId,
                                          .amount = purchase.paidAmount,
                                          .paymentMethod = purchase.paymentMethod,
                                          .paymentDate = purchase.purchaseDate,
                                          .createdBy = purchase.createdBy,
                                          .createdAt = now});
        }
        // The date text is computed once, outside the loop, for every batch.
        const QString purchaseDate = toIsoText(purchase.purchaseDate);
        for (const PurchaseItemModel &item : items) {
            // The line is a copy, so the caller's items are left unchanged while each line gets
            // the new purchase id.
            PurchaseItemModel line = item;
            line.purchaseId = purchaseId;
            const std::int64_t itemId = tx.insert(QStringLiteral("purchase_items"), line.toMap());
            const std::int64_t batchId = tx.insert(
                QStringLiteral("stock_batches"),
                {{QStringLiteral("batch_code"), QStringLiteral("BATCH-P%1-I%2").arg(purchaseId).arg(itemId)},
                 {QStringLiteral("product_id"), item.productId},
                 {QStringLiteral("vendor_id"), purchase.vendorId},
                 {QStringLiteral("purchase_id"), purchaseId},
                 {QStringLiteral("purchase_item_id"), itemId},
                 {QStringLiteral("purchase_date"), purchaseDate},
                 {QStringLiteral("original_quantity"), item.quantity},
                 {QStringLiteral("remaining_quantity"), item.quantity},
                 {QStringLiteral("purchase_rate"), item.purchaseRate},
                 {QStringLiteral("total_cost"), item.totalCost},
                 {QStringLiteral("is_active"), std::int64_t{1}},
                 {QStringLiteral("created_at"), now},
                 {QStringLiteral("updated_at"), now}});
            // The stock change equals the full purchased quantity and is positive, because a
            // purchase adds stock.
            ledger::recordMovement(tx, {.productId = item.productId,
                                        .batchId = batchId,
                                        .movementType = QStringLiteral("IN_PURCHASE"),
                                        .quantity = item.quantity,
                                        .stockChange = item.quantity,
                                        .referenceType = QStringLiteral("purchase"),
                                        .referenceId = purchaseId,
                                        .createdBy = purchase.createdBy,
                                        .createdAt = now});
        }
    });
}

std::vector<PurchaseModel> DatabaseHelper::getPurchases()
{
    // Lists purchases newest date first; purchases on the same date are ordered by creation time,
    // newest first.
    return queryModels<PurchaseModel>(QStringLiteral("purchases"), {}, {},
                                      QStringLiteral("purchase_date DESC, created_at DESC"));
}

std::vector<PurchaseModel> DatabaseHelper::getPurchasesByVendor(std::int64_t vendorId)
{
    return queryModels<PurchaseModel>(QStringLiteral("purchases"), QStringLiteral("vendor_id = ?"),
                                      {vendorId}, QStringLiteral("purchase_date DESC"));
}

std::vector<PurchaseItemModel> DatabaseHelper::getPurchaseItemsByPurchaseId(std::int64_t purchaseId)
{
    // No ordering clause is passed, so the order of the returned lines is not set here.
    return queryModels<PurchaseItemModel>(QStringLiteral("purchase_items"), QStringLiteral("purchase_id = ?"),
                                          {purchaseId}, {});
}
