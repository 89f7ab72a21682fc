#include "database/database_helper.h"

#include "database/ledger_error.h"
#include "database/ledger_support.h"
#include "format/date_time_text.h"

namespace {

void validatePurchase(Executor &tx, const PurchaseModel &purchase, const std::vector<PurchaseItemModel> &items)
{
    if (items.empty())
        throw LedgerError(QStringLiteral("A purchase needs at least one line"));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PurchaseItemModel &item = items[i];
        const QString line = QStringLiteral(" in line %1").arg(i + 1);
        ledger::requireNonNegative(item.quantity, QStringLiteral("quantity") + line);
        ledger::requireNonNegative(item.unitQty, QStringLiteral("number of packs") + line);
        ledger::requireNonNegative(item.kgPerUnit, QStringLiteral("quantity per pack") + line);
        ledger::requireNonNegative(item.purchaseRate, QStringLiteral("purchase rate") + line);
        ledger::requireFinite(item.discount, QStringLiteral("discount") + line);
        ledger::requireFinite(item.tax, QStringLiteral("tax") + line);
        ledger::requireFinite(item.totalCost, QStringLiteral("total cost") + line);
        if (!ledger::rowExists(tx, "products", item.productId))
            throw LedgerError(QStringLiteral("Product %1 in line %2 does not exist").arg(item.productId).arg(i + 1));
    }
    for (const auto &[value, name] : {std::pair{purchase.subtotal, "subtotal"}, {purchase.discount, "discount"},
                                      {purchase.tax, "tax"}, {purchase.additionalCost, "additional cost"},
                                      {purchase.totalAmount, "total amount"}, {purchase.balanceAmount, "balance"}})
        ledger::requireFinite(value, QString::fromLatin1(name));
    ledger::requireNonNegative(purchase.paidAmount, QStringLiteral("paid amount"));
    if (!ledger::rowExists(tx, "vendors", purchase.vendorId))
        throw LedgerError(QStringLiteral("Seller %1 does not exist").arg(purchase.vendorId));
}

} // namespace

double DatabaseHelper::_getCurrentStock(std::int64_t productId, Executor &executor)
{
    // Same sum as over every active batch: batches at zero add nothing, and
    // idx_stock_batches_stock holds only the others, in the same order.
    Statement stmt = executor.connection().prepare(
        QStringLiteral("SELECT SUM(remaining_quantity) as total FROM stock_batches "
                       "WHERE product_id = ? AND is_active = 1 AND remaining_quantity <> 0"));
    stmt.bind(1, productId);
    if (!stmt.step())
        return 0.0;
    const Value total = stmt.column(0);
    if (const auto *d = std::get_if<double>(&total))
        return *d;
    if (const auto *i = std::get_if<std::int64_t>(&total))
        return static_cast<double>(*i);
    return 0.0;
}

void DatabaseHelper::savePurchaseTransaction(const PurchaseModel &purchase, const std::vector<PurchaseItemModel> &items)
{
    transaction([&](Executor &tx) {
        validatePurchase(tx, purchase, items);
        const QString now = nowIsoText();
        const std::int64_t purchaseId = tx.insert(QStringLiteral("purchases"), purchase.toMap());
        if (purchase.paidAmount > 0) {
            ledger::insertInitialPayment(tx, {.referenceType = QStringLiteral("Purchase"),
                                              .paymentType = QStringLiteral("Paid"),
                                              .referenceId = purchaseId,
                                              .amount = purchase.paidAmount,
                                              .paymentMethod = purchase.paymentMethod,
                                              .paymentDate = purchase.purchaseDate,
                                              .createdBy = purchase.createdBy,
                                              .createdAt = now});
        }
        const QString purchaseDate = toIsoText(purchase.purchaseDate);
        for (const PurchaseItemModel &item : items) {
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
            const double stock = _getCurrentStock(item.productId, tx);
            ledger::insertMovement(tx, {.productId = item.productId,
                                        .batchId = batchId,
                                        .movementType = QStringLiteral("IN_PURCHASE"),
                                        .quantity = item.quantity,
                                        .previousQuantity = stock - item.quantity,
                                        .newQuantity = stock,
                                        .referenceType = QStringLiteral("purchase"),
                                        .referenceId = purchaseId,
                                        .createdBy = purchase.createdBy,
                                        .createdAt = now});
        }
    });
}

std::vector<PurchaseModel> DatabaseHelper::getPurchases()
{
    return queryModels<PurchaseModel>(QStringLiteral("purchases"), {}, {}, QStringLiteral("purchase_date DESC, created_at DESC"));
}

std::vector<PurchaseModel> DatabaseHelper::getPurchasesByVendor(std::int64_t vendorId)
{
    return queryModels<PurchaseModel>(QStringLiteral("purchases"), QStringLiteral("vendor_id = ?"), {vendorId},
                                      QStringLiteral("purchase_date DESC"));
}

std::vector<PurchaseItemModel> DatabaseHelper::getPurchaseItemsByPurchaseId(std::int64_t purchaseId)
{
    return queryModels<PurchaseItemModel>(QStringLiteral("purchase_items"), QStringLiteral("purchase_id = ?"),
                                          {purchaseId}, {});
}
