#pragma once

#include "core/value.h"
#include "format/date_time_text.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// A local account (table users).
struct UserModel final
{
    std::optional<std::int64_t> id{};
    QString username{};
    QString passwordHash{};
    QString fullName{};
    std::int64_t roleId = 0;
    bool isActive = true;
    std::optional<QString> googleId{};
    std::optional<QString> email{};
    std::optional<QString> avatarUrl{};
    QDateTime createdAt = nowLocal();
    QDateTime updatedAt = nowLocal();

    // Never fails: odd or missing values read as the lenient readers give them.
    static UserModel fromMap(const Row &row);
    // Without id; google_id, email and avatar_url only when present (older users tables lack them).
    Row toMap() const;
    // Replaces the given Google fields and updated_at (now when not given).
    UserModel copyWith(std::optional<QString> newGoogleId = std::nullopt,
                       std::optional<QString> newEmail = std::nullopt,
                       std::optional<QString> newAvatarUrl = std::nullopt,
                       std::optional<QDateTime> newUpdatedAt = std::nullopt) const;
    QString toString() const;

    bool operator==(const UserModel &) const = default;
};
