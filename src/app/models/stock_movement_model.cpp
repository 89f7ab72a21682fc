/*
 * Writes stock journal entries as database rows and as a one-line summary. There is no fromMap
 * here, so entries are built in code and only ever written out.
 */
#include "models/stock_movement_model.h"

#include "models/model_parsing.h"

Row StockMovementModel::toMap() const
{
    // batch_id and notes are optional and go through optionalValue, and id is left out of the row.
    // previous_quantity and new_quantity are written as given, without any check against quantity.
    return {
        {QStringLiteral("product_id"), productId},
        {QStringLiteral("batch_id"), optionalValue(batchId)},
        {QStringLiteral("movement_type"), movementType},
        {QStringLiteral("quantity"), quantity},
        {QStringLiteral("previous_quantity"), previousQuantity},
        {QStringLiteral("new_quantity"), newQuantity},
        {QStringLiteral("reference_type"), referenceType},
        {QStringLiteral("reference_id"), referenceId},
        {QStringLiteral("notes"), optionalValue(notes)},
        {QStringLiteral("created_by"), createdBy},
        {QStringLiteral("created_at"), toIsoText(createdAt)},
    };
}

QString StockMovementModel::toString() const
{
    const QString null = QStringLiteral("null");
    // Both id and batchId take the "null" fallback text when absent.
    return QStringLiteral("StockMovementModel(id: ") + asString(optionalValue(id), null) +
           QStringLiteral(", productId: ") + asString(productId) + QStringLiteral(", batchId: ") +
           asString(optionalValue(batchId), null) + QStringLiteral(", type: ") + movementType +
           QStringLiteral(", quantity: ") + asString(quantity) + QLatin1Char(')');
}
