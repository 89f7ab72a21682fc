/*
 * Turns an optional signed-in user into display texts. Every function but roleLabel and username
 * goes through fullName, which trims the name, so a name of only blanks gets the same fallback as
 * nobody signed in.
 */
#include "components/user_display.h"

namespace user_display {

namespace {
QString fullName(const std::optional<UserModel> &user)
{
    return user ? user->fullName.trimmed() : QString();
}
} // namespace

QString avatarLetter(const std::optional<UserModel> &user)
{
    const QString name = fullName(user);
    if (name.isEmpty())
        return QStringLiteral("A");
    // A letter outside the basic plane is two UTF-16 units.
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

QString displayName(const std::optional<UserModel> &user)
{
    const QString name = fullName(user);
    return name.isEmpty() ? QStringLiteral("Admin User") : name;
}

QString firstName(const std::optional<UserModel> &user)
{
    const QString name = fullName(user);
    if (name.isEmpty())
        return QStringLiteral("Admin");
    // Splits on a single space only: "Ana Maria Lopez" gives "Ana", and a name without a space is
    // returned whole.
    return name.section(QLatin1Char(' '), 0, 0);
}

QString roleLabel(const std::optional<UserModel> &user)
{
    // With no user the label is "Administrator", matching the "admin" fallbacks of the other
    // functions.
    return !user || user->roleId == 1 ? QStringLiteral("Administrator") : QStringLiteral("Staff");
}

QString username(const std::optional<UserModel> &user)
{
    return user && !user->username.isEmpty() ? user->username : QStringLiteral("admin");
}

} // namespace user_display
