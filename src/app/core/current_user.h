#pragma once

#include <cstdint>

// Who the store records as having done something (the edit log's user). The sign-in service sets it on
// sign-in and clears it on sign-out; while nobody is signed in it is the seeded administrator, 1.
namespace current_user {

std::int64_t id();
void set(std::int64_t id);
void clear();

} // namespace current_user
