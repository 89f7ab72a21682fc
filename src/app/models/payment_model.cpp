/*
 * Converts between a row of the payments table and a PaymentModel, and gives a one-line text
 * naming a payment's id, bill reference, type and amount.
 */
#include "models/payment_model.h"

#include "models/model_parsing.h"

PaymentModel PaymentModel::fromMap(const Row &row)
{
    PaymentModel record;
    // Only id, reference_number and notes are read into optionals. Every other column always
    // yields a value.
    record.id = asIntOrNull(row.value(u"id"));
    record.referenceType = asString(row.value(u"reference_type"));
    record.referenceId = asInt(row.value(u"reference_id"));
    record.paymentType = asString(row.value(u"payment_type"));
    record.amount = asDouble(row.value(u"amount"));
    record.paymentMethod = asString(row.value(u"payment_method"));
    record.paymentDate = asDate(row.value(u"payment_date"));
    record.referenceNumber = asStringOrNull(row.value(u"reference_number"));
    record.notes = asStringOrNull(row.value(u"notes"));
    record.createdBy = asInt(row.value(u"created_by"));
    record.createdAt = asDate(row.value(u"created_at"));
    return record;
}

Row PaymentModel::toMap() const
{
    // The keys match those fromMap reads, so a payment written and read back keeps every field but
    // id. Both dates go out through toIsoText.
    return {
        {QStringLiteral("reference_type"), referenceType},
        {QStringLiteral("reference_id"), referenceId},
        {QStringLiteral("payment_type"), paymentType},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("payment_method"), paymentMethod},
        {QStringLiteral("payment_date"), toIsoText(paymentDate)},
        {QStringLiteral("reference_number"), optionalValue(referenceNumber)},
        {QStringLiteral("notes"), optionalValue(notes)},
        {QStringLiteral("created_by"), createdBy},
        {QStringLiteral("created_at"), toIsoText(createdAt)},
    };
}

QString PaymentModel::toString() const
{
    const QString null = QStringLiteral("null");
    // An absent id shows as "null", and the reference is its type and id joined by "#".
    return QStringLiteral("PaymentModel(id: ") + asString(optionalValue(id), null) +
           QStringLiteral(", reference: ") + referenceType + QLatin1Char('#') + asString(referenceId) +
           QStringLiteral(", type: ") + paymentType + QStringLiteral(", amount: ") + asString(amount) +
           QLatin1Char(')');
}
