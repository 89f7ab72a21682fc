#pragma once

#include <QString>

// The stored password forms: "pbkdf2_sha256$<iterations>$<salt b64>$<key b64>", the empty text (no
// password) or, from older stores, the password itself in clear.
namespace password_hasher {

inline constexpr int kIterations = 100000;
inline constexpr int kSaltBytes = 16;
inline constexpr int kKeyBytes = 32;

// A new hashed form with a fresh random salt. CPU-heavy (about a tenth of a second).
QString hash(const QString &password);

enum class Match
{
    No,
    Yes,
    YesInClear, // matched a clear-text stored value, which should be replaced by the hashed form
};

// Compares in constant time. A malformed hashed form never matches; the empty form never matches.
Match verify(const QString &password, const QString &stored);

bool isHashedForm(const QString &stored);

} // namespace password_hasher
