/*
 * Converts stock batch records between database rows and StockBatchModel, and gives a one-line
 * summary. fromMap and toMap use the same column names. toMap leaves out id and turns the flag and
 * the dates into storable forms, so a round trip keeps every other field as the readers return it.
 */
#include "models/stock_batch_model.h"

#include "models/model_parsing.h"

StockBatchModel StockBatchModel::fromMap(const Row &row)
{
    StockBatchModel record;
    record.id = asIntOrNull(row.value(u"id"));
    record.batchCode = asString(row.value(u"batch_code"));
    record.productId = asInt(row.value(u"product_id"));
    record.vendorId = asInt(row.value(u"vendor_id"));
    record.purchaseId = asInt(row.value(u"purchase_id"));
    record.purchaseItemId = asInt(row.value(u"purchase_item_id"));
    // purchase_date and the two timestamps are read with asDate, and toMap writes them back with
    // toIsoText.
    record.purchaseDate = asDate(row.value(u"purchase_date"));
    record.originalQuantity = asDouble(row.value(u"original_quantity"));
    record.remainingQuantity = asDouble(row.value(u"remaining_quantity"));
    record.purchaseRate = asDouble(row.value(u"purchase_rate"));
    record.totalCost = asDouble(row.value(u"total_cost"));
    record.isActive = asFlag(row.value(u"is_active"));
    record.createdAt = asDate(row.value(u"created_at"));
    record.updatedAt = asDate(row.value(u"updated_at"));
    return record;
}

Row StockBatchModel::toMap() const
{
    // is_active is written as the integer 1 or 0, not as a bool, and asFlag reads it back.
    // remaining_quantity is written as it stands; nothing here ties it to original_quantity.
    return {
        {QStringLiteral("batch_code"), batchCode},
        {QStringLiteral("product_id"), productId},
        {QStringLiteral("vendor_id"), vendorId},
        {QStringLiteral("purchase_id"), purchaseId},
        {QStringLiteral("purchase_item_id"), purchaseItemId},
        {QStringLiteral("purchase_date"), toIsoText(purchaseDate)},
        {QStringLiteral("original_quantity"), originalQuantity},
        {QStringLiteral("remaining_quantity"), remainingQuantity},
        {QStringLiteral("purchase_rate"), purchaseRate},
        {QStringLiteral("total_cost"), totalCost},
        {QStringLiteral("is_active"), std::int64_t{isActive ? 1 : 0}},
        {QStringLiteral("created_at"), toIsoText(createdAt)},
        {QStringLiteral("updated_at"), toIsoText(updatedAt)},
    };
}

QString StockBatchModel::toString() const
{
    const QString null = QStringLiteral("null");
    // The summary holds only id, batch code, product and remaining quantity. "null" is the
    // fallback text for an absent id.
    return QStringLiteral("StockBatchModel(id: ") + asString(optionalValue(id), null) +
           QStringLiteral(", code: ") + batchCode + QStringLiteral(", productId: ") + asString(productId) +
           QStringLiteral(", remaining: ") + asString(remainingQuantity) + QLatin1Char(')');
}
