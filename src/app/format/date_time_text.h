#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// The store's date-time text: yyyy-MM-ddTHH:mm:ss.zzz, three more digits only when the microseconds
// are not zero, and "Z" for a UTC value.
QString toIsoText(const QDateTime &dateTime, int microsOfMillisecond = 0);

// A moment of the local clock with its microseconds (QDateTime stops at milliseconds).
struct ClockReading
{
    QDateTime local;
    int microsOfMillisecond = 0; // 0..999
};

ClockReading clockNow();
QDateTime nowLocal();
QString nowIsoText();

// Tests fix the clock; an empty function restores the real one.
void setClockForTesting(std::function<ClockReading()> clock);
