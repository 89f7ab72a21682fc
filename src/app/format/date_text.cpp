/*
 * Formats dates through one fixed US-English locale so month names do not follow the machine, and
 * converts stored date-time text to and from days.
 */
#include "format/date_text.h"

#include <QLocale>

namespace date_text {

namespace {
const QLocale &english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}
} // namespace

QString format(const QDate &date, const QString &pattern)
{
    return english().toString(date, pattern);
}

QString dayMonthYear(const QDate &date)
{
    return format(date, QStringLiteral("dd MMM yyyy"));
}

QString dashed(const QDate &date)
{
    return format(date, QStringLiteral("dd-MM-yyyy"));
}

QString slashed(const QDate &date)
{
    return format(date, QStringLiteral("dd/MM/yyyy"));
}

// Only the first ten characters are read, so any time part is ignored; a text such as "2026-1-5",
// or an empty one, gives nothing.
std::optional<QDate> dayOf(const QString &stored)
{
    const QDate date = QDate::fromString(stored.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Numeric patterns only, so plain QDate::toString is used without the English locale.
QString startOfDay(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000");
}

QString endOfDay(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T23:59:59");
}

} // namespace date_text
