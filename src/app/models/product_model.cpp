/*
 * Converts between a row of the products table and a ProductModel, and gives a one-line text with
 * the product's id, SKU and name.
 */
#include "models/product_model.h"

#include "models/model_parsing.h"

ProductModel ProductModel::fromMap(const Row &row)
{
    ProductModel record;
    record.id = asIntOrNull(row.value(u"id"));
    record.sku = asString(row.value(u"sku"));
    record.name = asString(row.value(u"name"));
    // category_id and description may stay absent. is_active is read with asFlag, and toMap writes
    // it back as the integer 1 or 0.
    record.categoryId = asIntOrNull(row.value(u"category_id"));
    record.unit = asString(row.value(u"unit"));
    record.defaultSellingPrice = asDouble(row.value(u"default_selling_price"));
    record.minimumStockLevel = asDouble(row.value(u"minimum_stock_level"));
    record.description = asStringOrNull(row.value(u"description"));
    record.isActive = asFlag(row.value(u"is_active"));
    record.createdAt = asDate(row.value(u"created_at"));
    record.updatedAt = asDate(row.value(u"updated_at"));
    return record;
}

Row ProductModel::toMap() const
{
    // The keys match those fromMap reads, so a product written and read back keeps every field but
    // id. Both dates go out through toIsoText.
    return {
        {QStringLiteral("sku"), sku},
        {QStringLiteral("name"), name},
        {QStringLiteral("category_id"), optionalValue(categoryId)},
        {QStringLiteral("unit"), unit},
        {QStringLiteral("default_selling_price"), defaultSellingPrice},
        {QStringLiteral("minimum_stock_level"), minimumStockLevel},
        {QStringLiteral("description"), optionalValue(description)},
        {QStringLiteral("is_active"), std::int64_t{isActive ? 1 : 0}},
        {QStringLiteral("created_at"), toIsoText(createdAt)},
        {QStringLiteral("updated_at"), toIsoText(updatedAt)},
    };
}

QString ProductModel::toString() const
{
    const QString null = QStringLiteral("null");
    return QStringLiteral("ProductModel(id: ") + asString(optionalValue(id), null) +
           QStringLiteral(", sku: ") + sku + QStringLiteral(", name: ") + name + QLatin1Char(')');
}
