/*
 * Gives the current local time split into a QDateTime plus the leftover microseconds, or whatever
 * a test-installed function returns instead.
 */
#include "core/clock.h"

#include <chrono>

namespace {
std::function<ClockReading()> &clockOverride()
{
    static std::function<ClockReading()> clock;
    return clock;
}
} // namespace

ClockReading clockNow()
{
    if (const auto &clock = clockOverride())
        return clock();
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
    // For example, 5,123,456 µs since the epoch gives 5,123 ms for the QDateTime and 456 for
    // microsOfMillisecond.
    return {QDateTime::fromMSecsSinceEpoch(micros / 1000), static_cast<int>(micros % 1000)};
}

QDateTime nowLocal()
{
    return clockNow().local;
}

void setClockForTesting(std::function<ClockReading()> clock)
{
    clockOverride() = std::move(clock);
}
