/*
 * Converts vendor records between database rows and VendorModel, makes copies with a new bulk
 * amount, and gives a one-line summary. Unlike the user record, toMap writes every optional column
 * every time, passing each one through optionalValue.
 */
#include "models/vendor_model.h"

#include "models/model_parsing.h"

VendorModel VendorModel::fromMap(const Row &row)
{
    VendorModel record;
    record.id = asIntOrNull(row.value(u"id"));
    record.name = asString(row.value(u"name"));
    // The five contact and note fields are read into optional fields. name and bulk_amount use the
    // plain readers.
    record.phone = asStringOrNull(row.value(u"phone"));
    record.email = asStringOrNull(row.value(u"email"));
    record.address = asStringOrNull(row.value(u"address"));
    record.gstNumber = asStringOrNull(row.value(u"gst_number"));
    record.notes = asStringOrNull(row.value(u"notes"));
    record.bulkAmount = asDouble(row.value(u"bulk_amount"));
    record.isActive = asFlag(row.value(u"is_active"));
    record.createdAt = asDate(row.value(u"created_at"));
    record.updatedAt = asDate(row.value(u"updated_at"));
    return record;
}

Row VendorModel::toMap() const
{
    // Every column except id appears, including the optional ones when they are unset, so the row
    // always has ten entries.
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("phone"), optionalValue(phone)},
        {QStringLiteral("email"), optionalValue(email)},
        {QStringLiteral("address"), optionalValue(address)},
        {QStringLiteral("gst_number"), optionalValue(gstNumber)},
        {QStringLiteral("notes"), optionalValue(notes)},
        {QStringLiteral("bulk_amount"), bulkAmount},
        {QStringLiteral("is_active"), std::int64_t{isActive ? 1 : 0}},
        {QStringLiteral("created_at"), toIsoText(createdAt)},
        {QStringLiteral("updated_at"), toIsoText(updatedAt)},
    };
}

VendorModel VendorModel::copyWith(std::optional<double> newBulkAmount) const
{
    VendorModel copy = *this;
    // Only bulkAmount changes, and only when a value is passed. updatedAt keeps its old value,
    // unlike UserModel::copyWith.
    if (newBulkAmount)
        copy.bulkAmount = *newBulkAmount;
    return copy;
}

QString VendorModel::toString() const
{
    const QString null = QStringLiteral("null");
    // phone takes the "null" fallback text when unset.
    return QStringLiteral("VendorModel(id: ") + asString(optionalValue(id), null) +
           QStringLiteral(", name: ") + name + QStringLiteral(", phone: ") +
           asString(optionalValue(phone), null) + QLatin1Char(')');
}
