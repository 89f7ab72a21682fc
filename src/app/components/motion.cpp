/*
 * A process-wide switch; duration() reads it and turns every length to 0 when it is off.
 */
#include "components/motion.h"

namespace motion {

namespace {
bool g_enabled = true;
}

void setEnabled(bool enabled)
{
    g_enabled = enabled;
}

bool enabled()
{
    return g_enabled;
}

int duration(int milliseconds)
{
    return g_enabled ? milliseconds : 0;
}

} // namespace motion
