/*
 * Turns local dates into the text bounds that the insight queries bind, and formats numbers for
 * the insight sentences. Starts are bare "yyyy-MM-dd" texts and ends add "T23:59:59". As text, a
 * start sorts before any stored time of that day, so periods are bracketed by plain string
 * comparison against the store's date-time texts.
 */
#include "services/ai/insights/insight_period.h"

#include "format/money.h"

namespace insight_period {

QString dayText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString endText(const QDate &date)
{
    return dayText(date) + QStringLiteral("T23:59:59");
}

QString dateTimeText(const QDateTime &local)
{
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

Bounds day(const QDate &date)
{
    return {dayText(date), endText(date)};
}

Bounds monthToDate(const QDate &today)
{
    return {dayText(QDate(today.year(), today.month(), 1)), endText(today)};
}

Bounds wholeMonth(const QDate &today, int monthsBack)
{
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-monthsBack);
    // The end is the day before the next month's 1st, so month length, including February in leap
    // years, comes from QDate. Example: monthsBack 1 gives the previous month from its 1st to its
    // last day.
    return {dayText(first), endText(first.addMonths(1).addDays(-1))};
}

QString monthKey(const QDate &today, int monthsBack)
{
    return QDate(today.year(), today.month(), 1).addMonths(-monthsBack).toString(QStringLiteral("yyyy-MM"));
}

QString overdueCutOff(const QDate &today)
{
    return dayText(today.addDays(-30));
}

QString daysBack(const QDateTime &now, int days)
{
    // Steps back in whole 24-hour spans of seconds, not calendar days, and only then takes the
    // date.
    return dayText(now.addSecs(-static_cast<qint64>(days) * 24 * 60 * 60).date());
}

QString noDecimals(double value)
{
    return formatFixed(value, 0);
}

QString oneDecimal(double value)
{
    return formatFixed(value, 1);
}

QString twoDecimals(double value)
{
    return formatFixed(value, 2);
}

} // namespace insight_period
