#pragma once

#include <QDateTime>

#include <functional>

// A moment of the local clock with its microseconds (QDateTime stops at milliseconds).
struct ClockReading
{
    QDateTime local;
    int microsOfMillisecond = 0; // 0..999
};

ClockReading clockNow();
QDateTime nowLocal();

// Tests fix the clock; an empty function restores the real one.
void setClockForTesting(std::function<ClockReading()> clock);
