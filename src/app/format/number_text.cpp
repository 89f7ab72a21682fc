/*
 * Turns doubles into plain decimal text and reads typed numbers back. plainNumberText takes the
 * shortest round-trip digits from to_chars and lays them out in fixed or exponent form by where
 * the decimal point falls. readNumber accepts ASCII text with an optional sign, grouping commas, a
 * fraction and an exponent, rebuilds a string that from_chars can read, and reports why a text
 * fails.
 */
#include "format/number_text.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <vector>

namespace {

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool allDigits(const std::string &text)
{
    for (const char c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

// The whole part split at its commas groups digits the Indian way (1,00,000) or the international way
// (100,000): both read as the digits without the commas.
bool groupsDigits(const std::vector<std::string> &groups)
{
    for (const std::string &group : groups) {
        if (group.empty() || !allDigits(group))
            return false;
    }
    // Example: "1,00,000" has first group 1, middle 00 and last 000, so it is Indian; "100,000" is
    // international; "12,345" passes both; "1,0000" fails on its last group.
    const std::size_t first = groups.front().size();
    if (groups.back().size() != 3 || first > 3)
        return false;
    bool indian = first <= 2;
    bool international = true;
    for (std::size_t i = 1; i + 1 < groups.size(); ++i) {
        indian = indian && groups[i].size() == 2;
        international = international && groups[i].size() == 3;
    }
    return indian || international;
}

// Starts with one empty group, so the result is never empty and a leading or trailing comma leaves
// an empty group that groupsDigits rejects.
std::vector<std::string> splitAtCommas(const std::string &text)
{
    std::vector<std::string> groups(1);
    for (const char c : text) {
        if (c == ',')
            groups.emplace_back();
        else
            groups.back() += c;
    }
    return groups;
}

} // namespace

QString plainNumberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Zero is handled first, keeping the sign of -0.0.
    if (value == 0.0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Scientific form without a precision gives the shortest digits that read back to the same
    // double, e.g. 1234.5 as "1.2345e+03".
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const auto e = scientific.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (scientific[i] != '.')
            digits += scientific[i];
    }
    const int k = static_cast<int>(digits.size());
    const int n = std::stoi(scientific.substr(e + 1)) + 1; // position of the decimal point

    std::string out = value < 0 ? "-" : "";
    // Examples: 1234.5 has digits "12345" and n 4, so the second case gives "1234.5"; 100 has
    // digits "1" and n 3, giving "100.0"; 0.00012 has n -3, giving "0.00012"; 1.5e-7 has n -6 and
    // takes exponent form "1.5e-7"; 1e21 has n 22, giving "1e+21".
    if (k <= n && n <= 21) {
        out += digits + std::string(n - k, '0') + ".0";
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, n) + '.' + digits.substr(n);
    } else if (-6 < n && n <= 0) {
        out += "0." + std::string(-n, '0') + digits;
    } else {
        out += digits.substr(0, 1);
        if (k > 1)
            out += '.' + digits.substr(1);
        out += (n - 1 >= 0 ? "e+" : "e-") + std::to_string(std::abs(n - 1));
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

NumberReading readNumber(const QString &text)
{
    using Status = NumberReading::Status;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {Status::Empty};
    // Anything outside ASCII is refused here, so the Latin-1 conversion below loses nothing.
    for (const QChar c : trimmed) {
        if (c.unicode() > 0x7F)
            return {Status::NotANumber};
    }
    const std::string input = trimmed.toLatin1().toStdString();

    std::size_t pos = 0;
    std::string number;
    // input is not empty because the trimmed text is not, so its first character can be read; a
    // '+' is dropped because from_chars does not accept one.
    if (input[pos] == '+' || input[pos] == '-') {
        if (input[pos] == '-')
            number += '-';
        ++pos;
    }
    QString word = QString::fromLatin1(input.data() + pos, static_cast<qsizetype>(input.size() - pos));
    word = word.toLower();
    // Only these exact words, in any case, count as not finite; "infinite" falls through and fails
    // as not a number.
    if (word == QLatin1String("inf") || word == QLatin1String("infinity") || word == QLatin1String("nan"))
        return {Status::NotFinite};

    // Whole part (digits and grouping commas), fraction, exponent.
    const std::size_t wholeStart = pos;
    while (pos < input.size() && (isAsciiDigit(input[pos]) || input[pos] == ','))
        ++pos;
    const std::string whole = input.substr(wholeStart, pos - wholeStart);
    std::string fraction;
    bool point = false;
    if (pos < input.size() && input[pos] == '.') {
        point = true;
        const std::size_t start = ++pos;
        while (pos < input.size() && isAsciiDigit(input[pos]))
            ++pos;
        fraction = input.substr(start, pos - start);
    }
    std::string exponent;
    if (pos < input.size() && (input[pos] == 'e' || input[pos] == 'E')) {
        const std::size_t start = pos++;
        if (pos < input.size() && (input[pos] == '+' || input[pos] == '-'))
            ++pos;
        const std::size_t digitsStart = pos;
        while (pos < input.size() && isAsciiDigit(input[pos]))
            ++pos;
        if (pos == digitsStart)
            return {Status::NotANumber};
        exponent = input.substr(start, pos - start);
    }
    // Leftover characters, or no digits at all as in "." or "-", mean not a number; "5." reads as
    // 5 and ".5" as 0.5.
    if (pos != input.size() || (whole.empty() && fraction.empty()))
        return {Status::NotANumber};

    std::string wholeDigits = whole;
    if (whole.find(',') != std::string::npos) {
        const std::vector<std::string> groups = splitAtCommas(whole);
        if (!groupsDigits(groups))
            return {Status::NotANumber};
        wholeDigits.clear();
        for (const std::string &group : groups)
            wholeDigits += group;
    }
    number += wholeDigits.empty() ? std::string("0") : wholeDigits;
    if (point && !fraction.empty())
        number += '.' + fraction;
    number += exponent;

    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A value beyond the range of a double, such as "1e400", reports OutOfRange rather than not a
    // number.
    if (error == std::errc::result_out_of_range)
        return {Status::OutOfRange};
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return {Status::NotANumber};
    // Adding 0.0 turns a read of -0 into +0.
    return {Status::Number, value + 0.0};
}
