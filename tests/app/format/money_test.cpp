/*
 * Checks the money formatters against a table of amounts. formatIndianGrouped puts commas in the
 * Indian way: the last three whole digits, then pairs, so 1234567.891 becomes "12,34,567.89".
 * formatRupeesIndian adds a leading "₹" after any minus sign, and formatRupeesWhole also rounds to
 * whole rupees. Rounding is half away from zero on the stored binary value, and a result that
 * rounds to zero has no sign. formatFixed writes a fixed number of decimals with no grouping.
 * Non-finite values come out as text, never as an amount.
 */
#include "format/money.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct MoneyCase
{
    double value;
    const char *grouped;     // two decimals, Indian grouping
    const char *rupees;      // "₹", Indian grouping, two decimals
    const char *wholeRupees; // "₹", Indian grouping, no decimals
};

// Whole rupees round the full value, so 99999.99 becomes 100000 and needs a new group:
// "₹1,00,000". In the same way 999.995 carries into "1,000.00".
const MoneyCase kCases[] = {
    {0, "0.00", "₹0.00", "₹0"},
    {5, "5.00", "₹5.00", "₹5"},
    {999, "999.00", "₹999.00", "₹999"},
    {1000, "1,000.00", "₹1,000.00", "₹1,000"},
    {99999.99, "99,999.99", "₹99,999.99", "₹1,00,000"},
    {100000, "1,00,000.00", "₹1,00,000.00", "₹1,00,000"},
    {1234567.891, "12,34,567.89", "₹12,34,567.89", "₹12,34,568"},
    {12345678, "1,23,45,678.00", "₹1,23,45,678.00", "₹1,23,45,678"},
    {123456789012.5, "1,23,45,67,89,012.50", "₹1,23,45,67,89,012.50", "₹1,23,45,67,89,013"},
    // Negative amounts put the minus before the symbol.
    {-1250.5, "-1,250.50", "-₹1,250.50", "-₹1,251"},
    {-12345678.4, "-1,23,45,678.40", "-₹1,23,45,678.40", "-₹1,23,45,678"},
    // Halves go away from zero; 0.125 and 2.5 are exact, 1.005 lies just below its text.
    {0.125, "0.13", "₹0.13", "₹0"},
    {2.5, "2.50", "₹2.50", "₹3"},
    {-2.5, "-2.50", "-₹2.50", "-₹3"},
    {1.005, "1.00", "₹1.00", "₹1"},
    {999.995, "1,000.00", "₹1,000.00", "₹1,000"}, // just above its text: the carry crosses a group
    {999999.999, "10,00,000.00", "₹10,00,000.00", "₹10,00,000"},
    // What rounds to zero has no sign.
    {-0.004, "0.00", "₹0.00", "₹0"},
    {-0.4, "-0.40", "-₹0.40", "₹0"},
};

} // namespace

TEST(MoneyTest, IndianGroupingAndRupees)
{
    for (const MoneyCase &c : kCases) {
        // Tags each failure with the value being checked, since the table rows have no names.
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatIndianGrouped(c.value, 2), QString::fromUtf8(c.grouped));
        EXPECT_EQ(formatRupeesIndian(c.value), QString::fromUtf8(c.rupees));
        EXPECT_EQ(formatRupeesWhole(c.value), QString::fromUtf8(c.wholeRupees));
    }
}

// formatFixed never groups, so 1234567.5 stays "1234567.5", and 1e20 is written out in full digits
// with no exponent.
TEST(MoneyTest, FixedDecimals)
{
    const struct
    {
        double value;
        int decimals;
        const char *text;
    } cases[] = {
        {16.666666, 0, "17"},
        {-16.666666, 0, "-17"},
        {12.5, 0, "13"},
        {-12.5, 0, "-13"},
        {-0.3, 0, "0"},
        {25, 1, "25.0"},
        {2.25, 1, "2.3"},
        {0.15, 1, "0.1"},
        {1234567.5, 1, "1234567.5"},
        {1e20, 0, "100000000000000000000"},
    };
    // 0.15 is stored slightly below 0.15, so it gives "0.1", while 2.25 is exact and goes up to
    // "2.3". -0.3 rounds to zero and so loses its sign.
    for (const auto &c : cases)
        EXPECT_EQ(formatFixed(c.value, c.decimals), QString::fromUtf8(c.text))
            << c.value << " " << c.decimals;
}

// NaN and the infinities give "NaN", "∞" and "-∞", with no rupee symbol and no grouping.
TEST(MoneyTest, NotANumberIsNotShownAsAnAmount)
{
    EXPECT_EQ(formatRupeesWhole(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NaN"));
    EXPECT_EQ(formatRupeesIndian(-std::numeric_limits<double>::infinity()), QStringLiteral("-\u221E"));
    EXPECT_EQ(formatIndianGrouped(std::numeric_limits<double>::infinity()), QStringLiteral("\u221E"));
}
