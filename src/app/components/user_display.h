#pragma once

#include "models/user_model.h"

#include <QString>

#include <optional>

// How the signed-in user is shown in the sidebar, header and profile; fallbacks when nobody is.
namespace user_display {

// The first letter of the full name in upper case, or "A".
QString avatarLetter(const std::optional<UserModel> &user);
// The full name, or "Admin User".
QString displayName(const std::optional<UserModel> &user);
// The text before the first blank of the full name, or "Admin".
QString firstName(const std::optional<UserModel> &user);
// "Administrator" with nobody signed in or role 1, else "Staff".
QString roleLabel(const std::optional<UserModel> &user);
// The user name, or "admin".
QString username(const std::optional<UserModel> &user);

} // namespace user_display
