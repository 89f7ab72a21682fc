/*
 * Converts between a sale line's row and a SaleItemModel: one product on one sale with its
 * quantities, selling rate, discount, tax, amount, cost and profit. It also gives a one-line text
 * of the line.
 */
#include "models/sale_item_model.h"

#include "models/model_parsing.h"

SaleItemModel SaleItemModel::fromMap(const Row &row)
{
    SaleItemModel record;
    record.id = asIntOrNull(row.value(u"id"));
    // Only id may stay absent. sale_id, product_id and every number and text column always yield a
    // value.
    record.saleId = asInt(row.value(u"sale_id"));
    record.productId = asInt(row.value(u"product_id"));
    record.unitQty = asDouble(row.value(u"unit_qty"));
    record.kgPerUnit = asDouble(row.value(u"kg_per_unit"));
    record.quantity = asDouble(row.value(u"quantity"));
    record.unit = asString(row.value(u"unit"));
    record.sellingRate = asDouble(row.value(u"selling_rate"));
    record.discount = asDouble(row.value(u"discount"));
    record.tax = asDouble(row.value(u"tax"));
    record.totalAmount = asDouble(row.value(u"total_amount"));
    record.totalCost = asDouble(row.value(u"total_cost"));
    record.profit = asDouble(row.value(u"profit"));
    record.createdAt = asDate(row.value(u"created_at"));
    return record;
}

Row SaleItemModel::toMap() const
{
    // The keys match those fromMap reads, so a line written and read back keeps every field but
    // id. total_amount, total_cost and profit are written as set, with nothing recomputed from
    // rate and quantity.
    return {
        {QStringLiteral("sale_id"), saleId},
        {QStringLiteral("product_id"), productId},
        {QStringLiteral("unit_qty"), unitQty},
        {QStringLiteral("kg_per_unit"), kgPerUnit},
        {QStringLiteral("quantity"), quantity},
        {QStringLiteral("unit"), unit},
        {QStringLiteral("selling_rate"), sellingRate},
        {QStringLiteral("discount"), discount},
        {QStringLiteral("tax"), tax},
        {QStringLiteral("total_amount"), totalAmount},
        {QStringLiteral("total_cost"), totalCost},
        {QStringLiteral("profit"), profit},
        {QStringLiteral("created_at"), toIsoText(createdAt)},
    };
}

QString SaleItemModel::toString() const
{
    const QString null = QStringLiteral("null");
    // Unlike the purchase line's text, this one adds the line's cost. An absent id shows as
    // "null".
    return QStringLiteral("SaleItemModel(id: ") + asString(optionalValue(id), null) +
           QStringLiteral(", saleId: ") + asString(saleId) + QStringLiteral(", productId: ") +
           asString(productId) + QStringLiteral(", quantity: ") + asString(quantity) +
           QStringLiteral(", cost: ") + asString(totalCost) + QLatin1Char(')');
}
