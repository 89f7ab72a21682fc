#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Dates as the screens show them, with English month names whatever the machine's language.
namespace date_text {

// "05 Jan 2026"
QString dayMonthYear(const QDate &date);
// "05-01-2026"
QString dashed(const QDate &date);
// "05/01/2026"
QString slashed(const QDate &date);
// Any Qt date pattern, in English.
QString format(const QDate &date, const QString &pattern);

// The day of a stored date-time text ("2026-01-05T14:03:07.123", "2026-01-05"), or nothing.
std::optional<QDate> dayOf(const QString &stored);
// The stored text of the start of a day ("2026-01-05T00:00:00.000") and the bound that still includes
// the whole day ("2026-01-05T23:59:59").
QString startOfDay(const QDate &date);
QString endOfDay(const QDate &date);

} // namespace date_text
