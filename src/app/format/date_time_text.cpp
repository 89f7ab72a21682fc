/*
 * Writes date-times as the store's text, marking UTC with Z, and stamps the clock's local now that
 * way.
 */
#include "format/date_time_text.h"

QString toIsoText(const QDateTime &dateTime, int microsOfMillisecond)
{
    QString text = dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Example: 45 microseconds appends "045".
    if (microsOfMillisecond > 0)
        text += QStringLiteral("%1").arg(microsOfMillisecond % 1000, 3, 10, QLatin1Char('0'));
    if (dateTime.timeSpec() == Qt::UTC)
        text += QLatin1Char('Z');
    return text;
}

QString nowIsoText()
{
    const ClockReading now = clockNow();
    return toIsoText(now.local, now.microsOfMillisecond);
}
