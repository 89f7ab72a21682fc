/*
 * Converts between a purchase line's row and a PurchaseItemModel: one product on one purchase with
 * its quantities, purchase rate, discount, tax and total cost. It also gives a one-line text of
 * the line.
 */
#include "models/purchase_item_model.h"

#include "models/model_parsing.h"

PurchaseItemModel PurchaseItemModel::fromMap(const Row &row)
{
    PurchaseItemModel record;
    record.id = asIntOrNull(row.value(u"id"));
    // Only id may stay absent. purchase_id, product_id and every number and text column always
    // yield a value.
    record.purchaseId = asInt(row.value(u"purchase_id"));
    record.productId = asInt(row.value(u"product_id"));
    record.unitQty = asDouble(row.value(u"unit_qty"));
    record.kgPerUnit = asDouble(row.value(u"kg_per_unit"));
    record.quantity = asDouble(row.value(u"quantity"));
    record.unit = asString(row.value(u"unit"));
    record.purchaseRate = asDouble(row.value(u"purchase_rate"));
    record.discount = asDouble(row.value(u"discount"));
    record.tax = asDouble(row.value(u"tax"));
    record.totalCost = asDouble(row.value(u"total_cost"));
    record.createdAt = asDate(row.value(u"created_at"));
    return record;
}

Row PurchaseItemModel::toMap() const
{
    // The keys match those fromMap reads, so a line written and read back keeps every field but
    // id. total_cost is written as set, with nothing recomputed from rate and quantity.
    return {
        {QStringLiteral("purchase_id"), purchaseId},
        {QStringLiteral("product_id"), productId},
        {QStringLiteral("unit_qty"), unitQty},
        {QStringLiteral("kg_per_unit"), kgPerUnit},
        {QStringLiteral("quantity"), quantity},
        {QStringLiteral("unit"), unit},
        {QStringLiteral("purchase_rate"), purchaseRate},
        {QStringLiteral("discount"), discount},
        {QStringLiteral("tax"), tax},
        {QStringLiteral("total_cost"), totalCost},
        {QStringLiteral("created_at"), toIsoText(createdAt)},
    };
}

QString PurchaseItemModel::toString() const
{
    const QString null = QStringLiteral("null");
    // The text names the line by id, purchase and product, with its quantity. An absent id shows
    // as "null".
    return QStringLiteral("PurchaseItemModel(id: ") + asString(optionalValue(id), null) +
           QStringLiteral(", purchaseId: ") + asString(purchaseId) + QStringLiteral(", productId: ") +
           asString(productId) + QStringLiteral(", quantity: ") + asString(quantity) + QLatin1Char(')');
}
