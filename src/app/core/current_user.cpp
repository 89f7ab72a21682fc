/*
 * Holds the acting user's id in one global, which starts at 1 and is reset to 1 by clear.
 */
#include "core/current_user.h"

namespace {
std::int64_t g_id = 1;
}

namespace current_user {

std::int64_t id()
{
    return g_id;
}

void set(std::int64_t id)
{
    g_id = id;
}

void clear()
{
    g_id = 1;
}

} // namespace current_user
