/*
 * Tests the readers that turn a store cell, a Value that may hold null, an integer, a double, text
 * or a date-time, into a typed field. Each reader is driven by a table of inputs and expected
 * results, and failure messages print the input through asString with a placeholder for null. The
 * OrNull readers return an empty optional when the cell cannot be read, while their plain
 * counterparts substitute a fallback: zero, a given default, or the clock's current time for
 * dates.
 */
#include "format/date_time_text.h"
#include "models/model_parsing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Wraps a C string as a text Value so table rows read like the cells a query returns.
Value text(const char *s)
{
    return QString::fromUtf8(s);
}

// The null cell: the empty std::monostate alternative.
const Value kNull = std::monostate{};

TEST(ModelParsingTest, IntegerReaders)
{
    const struct
    {
        Value input;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {kNull, std::nullopt},
        {std::int64_t{42}, 42},
        {7.99, 7},
        {-12.9, -12},
        {text("7"), 7},
        {text(" -7 "), -7},
        {text("+7"), 7},
        {text("7.0"), std::nullopt},
        {text("12.5"), std::nullopt},
        {text(""), std::nullopt},
        {text("abc"), std::nullopt},
        {text("0x1F"), std::nullopt},
        {text("99999999999999999999"), std::nullopt},
        {1e300, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    // Doubles are cut toward zero, 7.99 to 7 and -12.9 to -12, but text must be a plain signed
    // decimal integer after trimming: "7.0", hex and values past the 64-bit range are refused, as
    // are doubles too large for it, such as 1e300, and NaN.
    for (const auto &c : cases) {
        const QString shown = asString(c.input, QStringLiteral("<null>"));
        EXPECT_EQ(asIntOrNull(c.input), c.expected) << shown.toStdString();
        // asInt is asIntOrNull with 0 in place of a refusal.
        EXPECT_EQ(asInt(c.input), c.expected.value_or(0)) << shown.toStdString();
    }
}

TEST(ModelParsingTest, RealReader)
{
    const struct
    {
        Value input;
        double fallback;
        double expected;
    } cases[] = {
        {text("12.50"), 0.0, 12.5},  {text("abc"), 3.0, 3.0},    {kNull, 3.0, 3.0},
        {std::int64_t{5}, 0.0, 5.0}, {text(" 1e3 "), 0.0, 1000}, {text("-.5"), 0.0, -0.5},
        {text(""), 2.0, 2.0},        {text("1,5"), 9.0, 9.0},
    };
    // Text is trimmed and may use an exponent or a leading dot; a comma is not a decimal point, so
    // "1,5" gives the fallback, as do null and empty text.
    for (const auto &c : cases)
        EXPECT_EQ(asDouble(c.input, c.fallback), c.expected) << asString(c.input).toStdString();
    // The fallback defaults to 0.
    EXPECT_EQ(asDouble(text("abc")), 0.0);
}

TEST(ModelParsingTest, TextReaders)
{
    const struct
    {
        Value input;
        const char *expected;
    } cases[] = {
        {std::int64_t{12}, "12"},
        {12.5, "12.5"},
        {12.0, "12.0"},
        {-3.0, "-3.0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123456789.0, "123456789.0"},
        {0.000001, "0.000001"},
        {1.5e-7, "1.5e-7"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000.0"},
        {text("Rice"), "Rice"},
        {text(""), ""},
    };
    // Doubles print their shortest round-trip digits and always keep a decimal, so 12.0 stays
    // "12.0"; below 1e-6 and from 1e21 up they switch to exponent form with a signed exponent, e-7
    // or e+21.
    for (const auto &c : cases)
        EXPECT_EQ(asString(c.input), QString::fromUtf8(c.expected));

    EXPECT_EQ(asString(kNull, QStringLiteral("fallback")), QStringLiteral("fallback"));
    // asStringOrNull treats empty text like null, but keeps whitespace-only text and the number 0.
    EXPECT_EQ(asStringOrNull(kNull), std::nullopt);
    EXPECT_EQ(asStringOrNull(text("")), std::nullopt);
    EXPECT_EQ(asStringOrNull(std::int64_t{0}), QStringLiteral("0"));
    EXPECT_EQ(asStringOrNull(text(" ")), QStringLiteral(" "));
}

TEST(ModelParsingTest, FlagReader)
{
    const struct
    {
        Value input;
        bool expected;
    } cases[] = {
        {text("1"), true},        {1.0, true},
        {std::int64_t{1}, true},  {text(" 1 "), true},
        {std::int64_t{2}, false}, {std::int64_t{0}, false},
        {text("1.0"), false},     {text("yes"), false},
        {text("true"), false},    {kNull, false},
    };
    // A flag is true only for the value one: integer 1, double 1.0 or text "1" after trimming;
    // "1.0" as text, other numbers and words are false.
    for (const auto &c : cases)
        EXPECT_EQ(asFlag(c.input), c.expected) << asString(c.input, QStringLiteral("<null>")).toStdString();
}

TEST(ModelParsingTest, DateReaderAcceptsTheIsoForms)
{
    // Expected: the store's text of the result; a local result has no "Z".
    const struct
    {
        Value input;
        const char *expected;
    } cases[] = {
        {text("2026-01-05"), "2026-01-05T00:00:00.000"},
        {text("20260105"), "2026-01-05T00:00:00.000"},
        {std::int64_t{20260105}, "2026-01-05T00:00:00.000"},
        {text("2026-01-05T14"), "2026-01-05T14:00:00.000"},
        {text("2026-01-05 14:03"), "2026-01-05T14:03:00.000"},
        {text("2026-01-05T14:03:07"), "2026-01-05T14:03:07.000"},
        {text("2026-01-05T14:03:07.5"), "2026-01-05T14:03:07.500"},
        {text("2026-01-05T14:03:07.123456"), "2026-01-05T14:03:07.123"},
        {text("2026-01-05T14:03:07.123Z"), "2026-01-05T14:03:07.123Z"},
        {text("2026-01-05T14:03:07+05:30"), "2026-01-05T08:33:07.000Z"},
        {text("2026-01-05T01:00-02:00"), "2026-01-05T03:00:00.000Z"},
        {text("2026-01-05T02:00:00+05:30"), "2026-01-04T20:30:00.000Z"},
    };
    // A date alone is local midnight, and the compact form works as text or as an integer;
    // fractions of up to six digits are cut to milliseconds, so .123456 keeps .123. A Z keeps UTC
    // and an offset is converted to UTC: 14:03:07+05:30 becomes 08:33:07Z, and 02:00+05:30 crosses
    // back to 20:30 on the previous day.
    for (const auto &c : cases) {
        const std::optional<QDateTime> date = asDateOrNull(c.input);
        ASSERT_TRUE(date) << asString(c.input).toStdString();
        EXPECT_EQ(toIsoText(*date), QString::fromUtf8(c.expected)) << asString(c.input).toStdString();
    }
    EXPECT_EQ(asDateOrNull(text("2026-01-05"))->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(asDateOrNull(text("2026-01-05T14:03:07Z"))->timeSpec(), Qt::UTC);

    // A QDateTime cell passes through unchanged.
    const QDateTime given(QDate(2025, 3, 1), QTime(9, 30), Qt::LocalTime);
    EXPECT_EQ(asDateOrNull(given), given);
    EXPECT_EQ(asDate(given), given);
}

TEST(ModelParsingTest, DateReaderRejectsOtherTextAndAsDateFallsBackToNow)
{
    const char *rejected[] = {
        "",
        "garbage",
        "2026-1-5",
        "2026-0105",
        "2026-13-01",
        "2026-02-30",
        "2026-01-05T",
        "2026-01-05T25:00",
        "2026-01-05T14:60",
        "2026-01-05T14:03:07.",
        "2026-01-05T14:03:07.1234567",
        "2026-01-05Z",
        "2026-01-05T14:03:07+0530",
        "2026-01-05T14:03:07 ",
        " 2026-01-05",
        "2026-01-05x",
    };
    // The text must match exactly: no surrounding spaces, two-digit month and day, real calendar
    // values, an offset with a colon, at most six fraction digits, and no time part cut short.
    for (const char *input : rejected)
        EXPECT_EQ(asDateOrNull(text(input)), std::nullopt) << input;
    EXPECT_EQ(asDateOrNull(kNull), std::nullopt);
    // A double is never read as a date, unlike the integer form.
    EXPECT_EQ(asDateOrNull(12.5), std::nullopt);
    // An invalid QDateTime counts as missing.
    EXPECT_EQ(asDateOrNull(QDateTime()), std::nullopt);

    const QDateTime now(QDate(2026, 2, 1), QTime(10, 0, 0, 250), Qt::LocalTime);
    // asDate falls back to the clock's reading, so pinning the clock makes the fallback
    // predictable; the override is ended at the end of the test.
    setClockForTesting([now] { return ClockReading{now, 0}; });
    EXPECT_EQ(asDate(text("garbage")), now);
    EXPECT_EQ(asDate(kNull), now);
    EXPECT_EQ(asDate(QDateTime()), now);
    EXPECT_EQ(asDate(text("2026-01-05")), QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::LocalTime));
    setClockForTesting({});
}

} // namespace
