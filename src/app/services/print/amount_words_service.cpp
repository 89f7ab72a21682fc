/*
 * Spells a rupee amount in English words using Indian grouping. `toWords` checks the amount,
 * splits it into whole rupees and rounded paise, and spells each part with `_convertNumber`. That
 * function recurses by place value: below twenty, tens, hundreds, thousands up to a lakh, lakhs up
 * to a crore, and crores for everything above. The count of crores is itself spelled, again in
 * lakhs and thousands.
 */
#include "services/print/amount_words_service.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const char *const kUnits[] = {"",        "One",     "Two",       "Three",    "Four",
                              "Five",    "Six",     "Seven",     "Eight",    "Nine",
                              "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                              "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char *const kTens[] = {"",      "",      "Twenty",  "Thirty", "Forty",
                             "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// Adds the words of the remainder after the separator. When the remainder is zero it leaves the
// head alone, so 2000 reads "Two Thousand" with no trailing separator.
QString joined(const QString &head, const char *separator, std::int64_t rest)
{
    if (rest == 0)
        return head;
    return head + QLatin1String(separator) + AmountWordsService::_convertNumber(rest);
}

} // namespace

QString AmountWordsService::_convertNumber(std::int64_t n)
{
    if (n <= 0)
        return {};
    if (n < 20)
        return QString::fromLatin1(kUnits[n]);
    if (n < 100)
        return n % 10 == 0
                   ? QString::fromLatin1(kTens[n / 10])
                   : QString::fromLatin1(kTens[n / 10]) + QLatin1Char(' ') + QLatin1String(kUnits[n % 10]);
    if (n < 1'000)
        return joined(QString::fromLatin1(kUnits[n / 100]) + QStringLiteral(" Hundred"), " and ", n % 100);
    if (n < 1'00'000)
        return joined(_convertNumber(n / 1'000) + QStringLiteral(" Thousand"), " ", n % 1'000);
    if (n < 1'00'00'000)
        return joined(_convertNumber(n / 1'00'000) + QStringLiteral(" Lakh"), " ", n % 1'00'000);
    // Crore counts recurse. For example, 123456789 reads "Twelve Crore Thirty Four Lakh Fifty Six
    // Thousand Seven Hundred and Eighty Nine".
    return joined(_convertNumber(n / 1'00'00'000) + QStringLiteral(" Crore"), " ", n % 1'00'00'000);
}

QString AmountWordsService::toWords(double amount)
{
    if (!std::isfinite(amount))
        throw std::domain_error("The amount is not a number, so it cannot be written in words");
    if (std::abs(amount) >= 1e15)
        throw std::domain_error("The amount is too large to write in words");
    if (amount == 0)
        return QStringLiteral("Rupees Zero Only");
    // The sign comes before the currency word: -5 reads "Minus Rupees Five Only".
    if (amount < 0)
        return QStringLiteral("Minus ") + toWords(-amount);
    const double size = amount;
    auto rupees = static_cast<std::int64_t>(std::floor(size));
    // Rounding the fraction absorbs binary error. 10.29 is stored slightly under its value, so the
    // fraction times 100 is 28.99999…, which still rounds to 29 paise.
    auto paise = static_cast<std::int64_t>(std::round((size - static_cast<double>(rupees)) * 100));
    if (paise == 100) { // 12.999 is thirteen rupees, not twelve and a hundred paise
        ++rupees;
        paise = 0;
    }
    QString text = QStringLiteral("Rupees ") + _convertNumber(rupees);
    if (paise > 0)
        text += QStringLiteral(" and ") + _convertNumber(paise) + QStringLiteral(" Paise");
    text += QStringLiteral(" Only");
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.replace(blanks, QStringLiteral(" ")).trimmed();
}
