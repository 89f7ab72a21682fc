#include "format/date_time_text.h"

#include <chrono>

namespace {
std::function<ClockReading()> &clockOverride()
{
    static std::function<ClockReading()> clock;
    return clock;
}
} // namespace

QString toIsoText(const QDateTime &dateTime, int microsOfMillisecond)
{
    QString text = dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (microsOfMillisecond > 0)
        text += QStringLiteral("%1").arg(microsOfMillisecond % 1000, 3, 10, QLatin1Char('0'));
    if (dateTime.timeSpec() == Qt::UTC)
        text += QLatin1Char('Z');
    return text;
}

ClockReading clockNow()
{
    if (const auto &clock = clockOverride())
        return clock();
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
    return {QDateTime::fromMSecsSinceEpoch(micros / 1000), static_cast<int>(micros % 1000)};
}

QDateTime nowLocal()
{
    return clockNow().local;
}

QString nowIsoText()
{
    const ClockReading now = clockNow();
    return toIsoText(now.local, now.microsOfMillisecond);
}

void setClockForTesting(std::function<ClockReading()> clock)
{
    clockOverride() = std::move(clock);
}
