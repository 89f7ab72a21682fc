#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The periods the AI insights read, all from the local clock (core/clock.h) and bound to the queries as
// date texts, never taken from SQLite's 'now' (which is UTC while the store holds local times).
namespace insight_period {

struct Bounds
{
    QString start; // "yyyy-MM-dd"
    QString end;   // "yyyy-MM-ddT23:59:59"
};

QString dayText(const QDate &date);
QString endText(const QDate &date);
// The local date-time as the store writes it ("yyyy-MM-ddTHH:mm:ss.zzz").
QString dateTimeText(const QDateTime &local);

Bounds day(const QDate &date);
// The 1st of the month of `today` to today's end.
Bounds monthToDate(const QDate &today);
// The whole month `monthsBack` months before the month of `today`.
Bounds wholeMonth(const QDate &today, int monthsBack);

// The "yyyy-MM" key of the month `monthsBack` months before the month of `today`.
QString monthKey(const QDate &today, int monthsBack);

// A sale or purchase is overdue once 30 days have passed since its day: its date falls before this day
// (date(bill_date, '+30 days') < today, said as text).
QString overdueCutOff(const QDate &today);
// The date text of `now` minus a whole number of 24-hour days.
QString daysBack(const QDateTime &now, int days);

// Plain numbers as the insight texts write them: no grouping.
QString noDecimals(double value);
QString oneDecimal(double value);
QString twoDecimals(double value);

} // namespace insight_period
