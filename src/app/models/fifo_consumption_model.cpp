/*
 * Builds the column map for one consumption record, without id, and a short debug text.
 */
#include "models/fifo_consumption_model.h"

#include "models/model_parsing.h"

Row FifoConsumptionModel::toMap() const
{
    return {
        {QStringLiteral("sale_id"), saleId},
        {QStringLiteral("sale_item_id"), saleItemId},
        {QStringLiteral("batch_id"), batchId},
        {QStringLiteral("quantity_consumed"), quantityConsumed},
        {QStringLiteral("purchase_rate"), purchaseRate},
        {QStringLiteral("total_cost"), totalCost},
        {QStringLiteral("created_at"), toIsoText(createdAt)},
    };
}

QString FifoConsumptionModel::toString() const
{
    const QString null = QStringLiteral("null");
    // Reals print through plainNumberText, so a quantity of 2 reads "2.0". Sale id, total cost and
    // creation time are not shown.
    return QStringLiteral("FifoConsumptionModel(id: ") + asString(optionalValue(id), null) +
           QStringLiteral(", saleItemId: ") + asString(saleItemId) + QStringLiteral(", batchId: ") +
           asString(batchId) + QStringLiteral(", quantity: ") + asString(quantityConsumed) +
           QStringLiteral(", rate: ") + asString(purchaseRate) + QLatin1Char(')');
}
