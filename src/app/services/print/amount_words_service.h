#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

// A rupee amount in English words in the Indian numbering system (Thousand, Lakh, Crore), as printed
// under a bill's totals: "Rupees One Lakh Twenty Thousand and Fifty Paise Only".
class AmountWordsService final
{
public:
    AmountWordsService() = delete;

    // Throws std::domain_error for a value that is not a number, infinite, or 10^15 or more in size
    // (words beyond that would no longer be a sum of money). A negative amount reads "Minus " and the
    // words of its size; a fraction that rounds to 100 paise adds a rupee.
    static QString toWords(double amount);
    // The words of a whole number; "" for 0.
    static QString _convertNumber(std::int64_t n);
};
