/*
 * Converts customer rows to records and back, and gives a short debug text. fromMap goes only
 * through the lenient readers, so a malformed row yields a record instead of an error.
 */
#include "models/customer_model.h"

#include "models/model_parsing.h"

CustomerModel CustomerModel::fromMap(const Row &row)
{
    CustomerModel record;
    record.id = asIntOrNull(row.value(u"id"));
    record.name = asString(row.value(u"name"));
    record.phone = asStringOrNull(row.value(u"phone"));
    record.email = asStringOrNull(row.value(u"email"));
    record.address = asStringOrNull(row.value(u"address"));
    record.gstNumber = asStringOrNull(row.value(u"gst_number"));
    record.notes = asStringOrNull(row.value(u"notes"));
    // Active only when the column reads as the integer 1; null or "yes" reads as inactive.
    record.isActive = asFlag(row.value(u"is_active"));
    record.createdAt = asDate(row.value(u"created_at"));
    // Missing or unparsable dates become the current local time.
    record.updatedAt = asDate(row.value(u"updated_at"));
    return record;
}

Row CustomerModel::toMap() const
{
    // id is left out, absent optionals pass through optionalValue, and the flag is written as 1 or
    // 0 so that asFlag reads it back unchanged.
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("phone"), optionalValue(phone)},
        {QStringLiteral("email"), optionalValue(email)},
        {QStringLiteral("address"), optionalValue(address)},
        {QStringLiteral("gst_number"), optionalValue(gstNumber)},
        {QStringLiteral("notes"), optionalValue(notes)},
        {QStringLiteral("is_active"), std::int64_t{isActive ? 1 : 0}},
        {QStringLiteral("created_at"), toIsoText(createdAt)},
        {QStringLiteral("updated_at"), toIsoText(updatedAt)},
    };
}

QString CustomerModel::toString() const
{
    const QString null = QStringLiteral("null");
    // An absent id or phone prints as "null".
    return QStringLiteral("CustomerModel(id: ") + asString(optionalValue(id), null) +
           QStringLiteral(", name: ") + name + QStringLiteral(", phone: ") +
           asString(optionalValue(phone), null) + QLatin1Char(')');
}
