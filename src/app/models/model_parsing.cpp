/*
 * Implements the lenient readers that turn row values into integers, reals, texts, flags and
 * date-times. Integers and dates get their own strict text parsers. parseWholeNumber accepts only
 * a signed run of ASCII digits. parseIsoDateTime walks the text with a Cursor that consumes
 * fixed-width digit groups and single separator characters. Each reader maps null, unreadable or
 * out-of-range input to absent or a fallback instead of failing.
 */
#include "models/model_parsing.h"

#include "format/date_time_text.h"
#include "format/number_text.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

std::optional<std::int64_t> parseWholeNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    // At most one sign, and it must be followed by digits: "+" and "" give absent, as do "12.0"
    // and "1 000".
    if (i < trimmed.size() && (trimmed[i] == QLatin1Char('+') || trimmed[i] == QLatin1Char('-')))
        ++i;
    if (i == trimmed.size())
        return std::nullopt;
    for (; i < trimmed.size(); ++i) {
        if (!isAsciiDigit(trimmed[i]))
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong number = trimmed.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt; // beyond 64 bits
    return number;
}

// Reads fixed-width digit groups from the front of a text.
class Cursor
{
public:
    explicit Cursor(QStringView text)
        : m_text(text)
    {}

    bool atEnd() const { return m_pos == m_text.size(); }
    bool take(QChar c)
    {
        // Advances only on a match, so a caller can try one separator and then another at the same
        // position.
        if (atEnd() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }
    bool digits(int count, int &out)
    {
        // Consumes nothing unless all count characters are digits, so a failed read leaves the
        // position unchanged.
        if (m_pos + count > m_text.size())
            return false;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = m_text[m_pos + i];
            if (!isAsciiDigit(c))
                return false;
            value = value * 10 + (c.unicode() - '0');
        }
        m_pos += count;
        out = value;
        return true;
    }
    // Up to `maxCount` digits of a fraction, as milliseconds (digits past the third are dropped).
    bool fraction(int maxCount, int &millis)
    {
        const qsizetype start = m_pos;
        while (!atEnd() && isAsciiDigit(m_text[m_pos]))
            ++m_pos;
        const qsizetype count = m_pos - start;
        if (count < 1 || count > maxCount)
            return false;
        millis = 0;
        // Pads or cuts the fraction to three digits: ".5" gives 500 and ".123456" gives 123.
        for (int i = 0; i < 3; ++i)
            millis = millis * 10 + (i < count ? m_text[start + i].unicode() - '0' : 0);
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

std::optional<QDateTime> parseIsoDateTime(QStringView text)
{
    Cursor in(text);
    int year = 0, month = 0, day = 0;
    if (!in.digits(4, year))
        return std::nullopt;
    // The first separator fixes the form: "2024-01-31" and "20240131" pass, while "2024-0131" and
    // "202401-31" fail.
    if (in.take(QLatin1Char('-'))) {
        if (!in.digits(2, month) || !in.take(QLatin1Char('-')) || !in.digits(2, day))
            return std::nullopt;
    } else if (!in.digits(2, month) || !in.digits(2, day)) {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    // QDate rejects impossible days such as 2023-02-29.
    if (!date.isValid())
        return std::nullopt;
    if (in.atEnd())
        return QDateTime(date, QTime(0, 0), Qt::LocalTime);

    if (!in.take(QLatin1Char('T')) && !in.take(QLatin1Char(' ')))
        return std::nullopt;
    int hour = 0, minute = 0, second = 0, millis = 0;
    if (!in.digits(2, hour))
        return std::nullopt;
    // Minutes and seconds are optional, so "2024-01-31T10" is 10:00; a fraction is read only after
    // seconds.
    if (in.take(QLatin1Char(':'))) {
        if (!in.digits(2, minute))
            return std::nullopt;
        if (in.take(QLatin1Char(':'))) {
            if (!in.digits(2, second))
                return std::nullopt;
            if (in.take(QLatin1Char('.')) && !in.fraction(6, millis))
                return std::nullopt;
        }
    }
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QTime time(hour, minute, second, millis);

    std::optional<int> offsetMinutes;
    if (in.take(QLatin1Char('Z'))) {
        offsetMinutes = 0;
    } else if (!in.atEnd()) {
        int sign = 1;
        if (in.take(QLatin1Char('-')))
            sign = -1;
        else if (!in.take(QLatin1Char('+')))
            return std::nullopt;
        int offsetHours = 0, offsetMins = 0;
        // The offset must use the colon form: "+05:30" passes and "+0530" does not.
        if (!in.digits(2, offsetHours) || !in.take(QLatin1Char(':')) || !in.digits(2, offsetMins) ||
            offsetHours > 23 || offsetMins > 59)
            return std::nullopt;
        offsetMinutes = sign * (offsetHours * 60 + offsetMins);
    }
    if (!in.atEnd())
        return std::nullopt;

    if (!offsetMinutes) {
        QDateTime local(date, time, Qt::LocalTime);
        // A local time that Qt reports as invalid gives absent.
        if (!local.isValid())
            return std::nullopt;
        return local;
    }
    // Converts to UTC by subtracting the offset, so 10:00+05:30 becomes 04:30 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-60LL * *offsetMinutes);
}

} // namespace

std::optional<std::int64_t> asIntOrNull(const Value &value)
{
    if (isNull(value))
        return std::nullopt;
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return *i;
    // A real is truncated toward zero, so 3.9 gives 3 and −3.9 gives −3. Text below must be a
    // whole number, so "3.5" gives absent.
    if (const auto *d = std::get_if<double>(&value)) {
        const double truncated = std::trunc(*d);
        // Out of range (and NaN) has no integer; converting it would be undefined.
        if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0))
            return std::nullopt;
        return static_cast<std::int64_t>(truncated);
    }
    return parseWholeNumber(std::get<QString>(value));
}

std::int64_t asInt(const Value &value)
{
    return asIntOrNull(value).value_or(0);
}

std::int64_t firstInt(const Rows &rows)
{
    if (rows.empty() || rows.front().empty())
        return 0;
    // Reads the first cell of the first row, so a COUNT(*) query yields its count.
    return asInt(rows.front().cells().front().second);
}

double asDouble(const Value &value, double fallback)
{
    if (isNull(value))
        return fallback;
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return static_cast<double>(*i);
    if (const auto *d = std::get_if<double>(&value))
        return *d;
    bool ok = false;
    const double number = std::get<QString>(value).trimmed().toDouble(&ok);
    // "nan" and "inf" read as numbers to Qt; they name none.
    return ok && std::isfinite(number) ? number : fallback;
}

QString asString(const Value &value, const QString &fallback)
{
    if (isNull(value))
        return fallback;
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return QString::number(*i);
    // Reals keep a decimal part: 12.0 becomes "12.0", while the integer 12 becomes "12".
    if (const auto *d = std::get_if<double>(&value))
        return plainNumberText(*d);
    return std::get<QString>(value);
}

std::optional<QString> asStringOrNull(const Value &value)
{
    if (isNull(value))
        return std::nullopt;
    QString text = asString(value);
    // Only the empty text is dropped; "  " is kept as it is.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool asFlag(const Value &value)
{
    // An absent result never equals 1. The real 1.7 truncates to 1 and counts; the text "true"
    // does not.
    return asIntOrNull(value) == 1;
}

std::optional<QDateTime> asDateOrNull(const Value &value)
{
    if (isNull(value))
        return std::nullopt;
    // Non-text values are read through their text form. The integer 20240131 reads as 31 January
    // 2024, while the real 20240131.0 becomes "20240131.0" and fails at the '.'.
    return parseIsoDateTime(asString(value));
}

std::optional<QDateTime> asDateOrNull(const QDateTime &value)
{
    if (!value.isValid())
        return std::nullopt;
    return value;
}

QDateTime asDate(const Value &value)
{
    std::optional<QDateTime> date = asDateOrNull(value);
    // Each call with an absent date reads the clock again.
    return date ? *date : nowLocal();
}

QDateTime asDate(const QDateTime &value)
{
    return value.isValid() ? value : nowLocal();
}
