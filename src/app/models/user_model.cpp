/*
 * Converts local account records between database rows and UserModel, builds changed copies of an
 * account, and gives a one-line summary. fromMap reads every column. toMap writes the three
 * Google-linked columns only when they are set. copyWith changes those fields together with
 * updated_at.
 */
#include "models/user_model.h"

#include "models/model_parsing.h"

UserModel UserModel::fromMap(const Row &row)
{
    UserModel record;
    record.id = asIntOrNull(row.value(u"id"));
    record.username = asString(row.value(u"username"));
    record.passwordHash = asString(row.value(u"password_hash"));
    record.fullName = asString(row.value(u"full_name"));
    record.roleId = asInt(row.value(u"role_id"));
    record.isActive = asFlag(row.value(u"is_active"));
    // The three Google-linked fields are read with the OrNull reader into optional fields.
    record.googleId = asStringOrNull(row.value(u"google_id"));
    record.email = asStringOrNull(row.value(u"email"));
    record.avatarUrl = asStringOrNull(row.value(u"avatar_url"));
    record.createdAt = asDate(row.value(u"created_at"));
    record.updatedAt = asDate(row.value(u"updated_at"));
    return record;
}

Row UserModel::toMap() const
{
    Row row{
        {QStringLiteral("username"), username},
        {QStringLiteral("password_hash"), passwordHash},
        {QStringLiteral("full_name"), fullName},
        {QStringLiteral("role_id"), roleId},
        {QStringLiteral("is_active"), std::int64_t{isActive ? 1 : 0}},
    };
    // Unset optional fields are left out of the row instead of being written empty. The row
    // therefore has between seven entries (five fixed columns plus the two dates) and ten, and the
    // dates always come last.
    if (googleId)
        row.append(QStringLiteral("google_id"), *googleId);
    if (email)
        row.append(QStringLiteral("email"), *email);
    if (avatarUrl)
        row.append(QStringLiteral("avatar_url"), *avatarUrl);
    row.append(QStringLiteral("created_at"), toIsoText(createdAt));
    row.append(QStringLiteral("updated_at"), toIsoText(updatedAt));
    return row;
}

UserModel UserModel::copyWith(std::optional<QString> newGoogleId, std::optional<QString> newEmail,
                              std::optional<QString> newAvatarUrl,
                              std::optional<QDateTime> newUpdatedAt) const
{
    UserModel copy = *this;
    // An empty argument keeps the current value. This means copyWith can set these fields but can
    // never clear one back to unset.
    if (newGoogleId)
        copy.googleId = std::move(newGoogleId);
    if (newEmail)
        copy.email = std::move(newEmail);
    if (newAvatarUrl)
        copy.avatarUrl = std::move(newAvatarUrl);
    // updated_at changes on every call, to now when no time is passed, even if nothing else
    // changed.
    copy.updatedAt = newUpdatedAt ? *newUpdatedAt : nowLocal();
    return copy;
}

QString UserModel::toString() const
{
    const QString null = QStringLiteral("null");
    // isActive prints as true or false. passwordHash and email are left out of the summary.
    return QStringLiteral("UserModel(id: ") + asString(optionalValue(id), null) +
           QStringLiteral(", username: ") + username + QStringLiteral(", fullName: ") + fullName +
           QStringLiteral(", roleId: ") + asString(roleId) + QStringLiteral(", isActive: ") +
           (isActive ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", googleId: ") +
           asString(optionalValue(googleId), null) + QLatin1Char(')');
}
