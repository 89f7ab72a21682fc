/*
 * Formats amounts as fixed decimals, Indian-grouped digits or rupee text. Each path starts in
 * formatFixed, which does the rounding and drops a minus on zero; grouping and then the symbol are
 * added to its output.
 */
#include "format/money.h"

#include <cmath>

namespace {

const QString kRupee = QStringLiteral("\u20B9");

// Not a number or infinite: written as such, never as a made-up amount.
QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value < 0 ? QStringLiteral("-\u221E") : QStringLiteral("\u221E");
}

// Groups the whole digits: the last three together, then pairs.
QString groupIndian(const QString &digits)
{
    if (digits.size() <= 3)
        return digits;
    QString head = digits.left(digits.size() - 3);
    QString grouped = digits.right(3);
    while (!head.isEmpty()) {
        const int take = head.size() >= 2 ? 2 : 1;
        grouped.prepend(head.right(take) + QLatin1Char(','));
        head.chop(take);
    }
    return grouped;
}

QString withSymbol(double value, int decimals)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    const QString text = formatIndianGrouped(value, decimals);
    // The minus goes before the symbol: "-1,250" becomes "-₹1,250".
    if (text.startsWith(QLatin1Char('-')))
        return QLatin1Char('-') + kRupee + text.mid(1);
    return kRupee + text;
}

} // namespace

QString formatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    // Qt writes the exact binary value and rounds its ties away from zero.
    QString text = QString::number(value, 'f', decimals < 0 ? 0 : decimals);
    // A negative value that rounds to zero, such as -0.001 with two decimals, comes out as
    // "-0.00"; the minus is removed so it reads "0.00".
    if (text.startsWith(QLatin1Char('-'))) {
        bool allZero = true;
        for (qsizetype i = 1; i < text.size() && allZero; ++i)
            allZero = text[i] == QLatin1Char('0') || text[i] == QLatin1Char('.');
        if (allZero)
            text.remove(0, 1);
    }
    return text;
}

QString formatIndianGrouped(double value, int decimals)
{
    QString text = formatFixed(value, decimals);
    if (!std::isfinite(value))
        return text;
    // The sign is taken off before splitting so only digits reach groupIndian, and is put back in
    // front afterwards.
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point);
    return (negative ? QStringLiteral("-") : QString()) + groupIndian(whole) + fraction;
}

QString formatRupeesWhole(double value)
{
    return withSymbol(value, 0);
}

QString formatRupeesIndian(double value)
{
    return withSymbol(value, 2);
}
