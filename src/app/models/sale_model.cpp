/*
 * Converts sale bill records between database rows and SaleModel, and gives a short one-line
 * summary. fromMap reads each column with the lenient readers of model_parsing, and toMap writes
 * the same column names back. A row written by toMap and read again by fromMap keeps every field
 * except id, because toMap leaves id out.
 */
#include "models/sale_model.h"

#include "models/model_parsing.h"

SaleModel SaleModel::fromMap(const Row &row)
{
    SaleModel record;
    // id and notes are read with the OrNull readers into optional fields. Every other column uses
    // a reader that gives a plain value.
    record.id = asIntOrNull(row.value(u"id"));
    record.invoiceNumber = asString(row.value(u"invoice_number"));
    record.customerId = asInt(row.value(u"customer_id"));
    // The three dates are read with asDate, and toMap writes them back with toIsoText, so the two
    // have to agree on the text form.
    record.saleDate = asDate(row.value(u"sale_date"));
    record.subtotal = asDouble(row.value(u"subtotal"));
    record.discount = asDouble(row.value(u"discount"));
    record.tax = asDouble(row.value(u"tax"));
    record.totalAmount = asDouble(row.value(u"total_amount"));
    record.paidAmount = asDouble(row.value(u"paid_amount"));
    record.balanceAmount = asDouble(row.value(u"balance_amount"));
    record.paymentStatus = asString(row.value(u"payment_status"));
    record.paymentMethod = asString(row.value(u"payment_method"));
    record.notes = asStringOrNull(row.value(u"notes"));
    record.createdBy = asInt(row.value(u"created_by"));
    record.createdAt = asDate(row.value(u"created_at"));
    record.updatedAt = asDate(row.value(u"updated_at"));
    return record;
}

Row SaleModel::toMap() const
{
    // notes goes through optionalValue because the field is optional. The date fields go out as
    // ISO text.
    return {
        {QStringLiteral("invoice_number"), invoiceNumber},
        {QStringLiteral("customer_id"), customerId},
        {QStringLiteral("sale_date"), toIsoText(saleDate)},
        {QStringLiteral("subtotal"), subtotal},
        {QStringLiteral("discount"), discount},
        {QStringLiteral("tax"), tax},
        {QStringLiteral("total_amount"), totalAmount},
        {QStringLiteral("paid_amount"), paidAmount},
        {QStringLiteral("balance_amount"), balanceAmount},
        {QStringLiteral("payment_status"), paymentStatus},
        {QStringLiteral("payment_method"), paymentMethod},
        {QStringLiteral("notes"), optionalValue(notes)},
        {QStringLiteral("created_by"), createdBy},
        {QStringLiteral("created_at"), toIsoText(createdAt)},
        {QStringLiteral("updated_at"), toIsoText(updatedAt)},
    };
}

QString SaleModel::toString() const
{
    const QString null = QStringLiteral("null");
    // Only id, invoice number, customer and total appear. "null" is the fallback text given for an
    // absent id.
    return QStringLiteral("SaleModel(id: ") + asString(optionalValue(id), null) +
           QStringLiteral(", invoiceNumber: ") + invoiceNumber + QStringLiteral(", customerId: ") +
           asString(customerId) + QStringLiteral(", total: ") + asString(totalAmount) + QLatin1Char(')');
}
