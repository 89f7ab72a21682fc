/*
 * Checks readNumber, which turns user text into a NumberReading with a status and a value, and
 * plainNumberText, which writes a double so that readNumber reads back the very same value.
 * Besides Number, a reading can be Empty (blank or only spaces), NotANumber, NotFinite or
 * OutOfRange. The value stays 0 for every status other than Number. Commas count only as group
 * marks in the whole part, in the Indian or the international layout. Only ASCII digits are
 * accepted.
 */
#include "format/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Status = NumberReading::Status;

// Comma groups must be well formed. "1,5", "12,50" and "1,0000" have a group of the wrong size, a
// leading or doubled comma fails, and so does any comma after the decimal point. "1e-400" counts
// as OutOfRange rather than reading as zero.
TEST(NumberTextTest, ReadsDecimalsAndSaysWhyOtherTextIsNoNumber)
{
    const struct
    {
        const char *text;
        Status status;
        double value;
    } cases[] = {
        {"10", Status::Number, 10},
        {" 12.5 ", Status::Number, 12.5},
        {"-5", Status::Number, -5},
        {"+5", Status::Number, 5},
        {"-0", Status::Number, 0},
        {".5", Status::Number, 0.5},
        {"5.", Status::Number, 5},
        {"2e3", Status::Number, 2000},
        {"1.5E-2", Status::Number, 0.015},
        {"0.1", Status::Number, 0.1},
        // Commas that group the whole part the Indian or the international way.
        {"1,000", Status::Number, 1000},
        {"1,00,000", Status::Number, 100000},
        {"12,34,567.75", Status::Number, 1234567.75},
        {"1,234,567", Status::Number, 1234567},
        {"-10,000", Status::Number, -10000},
        {"", Status::Empty, 0},
        {"   ", Status::Empty, 0},
        {"abc", Status::NotANumber, 0},
        {"12abc", Status::NotANumber, 0},
        {"1,5", Status::NotANumber, 0}, // a decimal comma, perhaps
        {"12,50", Status::NotANumber, 0},
        {"1,0000", Status::NotANumber, 0},
        {",100", Status::NotANumber, 0},
        {"1,,000", Status::NotANumber, 0},
        {"1,000.5,0", Status::NotANumber, 0},
        {"1.2.3", Status::NotANumber, 0},
        {"-", Status::NotANumber, 0},
        {".", Status::NotANumber, 0},
        {"--5", Status::NotANumber, 0},
        {"1e", Status::NotANumber, 0},
        {"0x10", Status::NotANumber, 0},
        {"1 000", Status::NotANumber, 0},
        {"\u0967\u0966", Status::NotANumber, 0}, // Devanagari digits
        {"inf", Status::NotFinite, 0},
        {"-Infinity", Status::NotFinite, 0},
        {"NaN", Status::NotFinite, 0},
        {"nan", Status::NotFinite, 0},
        {"1e400", Status::OutOfRange, 0},
        {"-1e400", Status::OutOfRange, 0},
        {"1e-400", Status::OutOfRange, 0},
    };
    for (const auto &c : cases) {
        const NumberReading reading = readNumber(QString::fromUtf8(c.text));
        EXPECT_EQ(reading.status, c.status) << c.text;
        // Every case that is not a Number expects the value 0, so a failed reading never carries a
        // partial result.
        EXPECT_EQ(reading.value, c.value) << c.text;
        // Only zero results are checked for sign, and all of them must be positive zero.
        if (reading.value == 0) {
            EXPECT_FALSE(std::signbit(reading.value)) << c.text; // "-0" reads as 0, not -0
        }
    }
}

TEST(NumberTextTest, PlainTextReadsBackAsTheSameNumber)
{
    // Shortest-digit output is needed to read these back: 0.1 + 0.2 is not 0.3, 5e-324 is the
    // smallest subnormal, and max and -min sit at the ends of the double range.
    const double values[] = {10.0,
                             12.5,
                             0.1 + 0.2,
                             -3.0,
                             1.5e-7,
                             1e21,
                             123456789.125,
                             5e-324,
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::min()};
    for (const double value : values) {
        const QString text = plainNumberText(value);
        const NumberReading reading = readNumber(text);
        ASSERT_EQ(reading.status, Status::Number) << text.toStdString();
        EXPECT_EQ(reading.value, value) << text.toStdString();
    }
    // A whole number keeps ".0", so its text still shows a decimal point.
    EXPECT_EQ(plainNumberText(10), QStringLiteral("10.0"));
    EXPECT_EQ(plainNumberText(12.5), QStringLiteral("12.5"));
    // What the text of a non-finite value says is never read as a number.
    for (const double value :
         {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(readNumber(plainNumberText(value)).status, Status::NotFinite);
}

} // namespace
