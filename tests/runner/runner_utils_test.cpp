/*
 * Tests the runner's pure helpers: turning a UTF-16 command line into the module's UTF-8 argument
 * list, scaling logical window geometry to physical pixels by DPI, and picking the title-bar theme
 * from an optional light-theme value.
 */
#include "runner/runner_utils.h"

#include <gtest/gtest.h>

using runner::toModuleArguments;

TEST(ModuleArguments, DropTheProgramPathAndArriveAsUtf8InOrder)
{
    const std::vector<std::u16string> commandLine{u"C:\\Program Files\\ledgerbay.exe", u"--import",
                                                  u"₹ खाता.json", u"emoji \U0001F600", u""};
    const std::vector<std::string> expected{
        "--import", "\xE2\x82\xB9 \xE0\xA4\x96\xE0\xA4\xBE\xE0\xA4\xA4\xE0\xA4\xBE.json",
        "emoji \xF0\x9F\x98\x80", ""};
    EXPECT_EQ(toModuleArguments(commandLine), expected);
}

TEST(ModuleArguments, AnArgumentThatDoesNotConvertBecomesEmpty)
{
    const std::u16string loneHigh{u'a', char16_t(0xD83D), u'b'};
    const std::u16string loneLow{char16_t(0xDE00)};
    const std::u16string highAtEnd{u'x', char16_t(0xD83D)};
    // Each argument holding an unpaired surrogate (in the middle, alone, or at the end) becomes an
    // empty string. Its neighbours still convert, and the program path is still dropped.
    EXPECT_EQ(toModuleArguments({u"prog", loneHigh, u"next", loneLow, highAtEnd}),
              (std::vector<std::string>{"", "next", "", ""}));
}

TEST(ModuleArguments, EdgesOfTheCommandLine)
{
    EXPECT_TRUE(toModuleArguments({}).empty());
    EXPECT_TRUE(toModuleArguments({u"prog"}).empty());
    // At most 32,767 code units of an argument are read.
    const std::u16string longArgument(40000, u'a');
    EXPECT_EQ(toModuleArguments({u"prog", longArgument}).at(0).size(), 32767u);
}

TEST(WindowScaling, LogicalGeometryToPhysicalPixels)
{
    struct Case
    {
        unsigned dpi;
        QPoint origin;
        QSize size;
    };
    const std::vector<Case> cases{
        {96, QPoint(10, 10), QSize(1280, 720)},
        {144, QPoint(15, 15), QSize(1920, 1080)}, // 150 %
        {120, QPoint(12, 12), QSize(1600, 900)},  // 125 %: 12.5 truncated
        {192, QPoint(20, 20), QSize(2560, 1440)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dpi);
        // Every case scales the same logical geometry, and the expected values are the logical
        // ones times dpi/96. For example, 1280 at 144 dpi gives 1920, and origin 10 at 120 dpi
        // gives 12.5, which is kept as 12.
        const auto physical = runner::scaleToPhysical(QPoint(10, 10), QSize(1280, 720), c.dpi);
        EXPECT_EQ(physical.origin, c.origin);
        EXPECT_EQ(physical.size, c.size);
    }
}

TEST(TitleBarTheme, FollowsAppsUseLightTheme)
{
    // A value of zero turns the title bar dark and any non-zero value keeps it light. A missing
    // value yields no decision at all.
    EXPECT_EQ(runner::useDarkTitleBar(0ul), std::optional<bool>(true));
    EXPECT_EQ(runner::useDarkTitleBar(1ul), std::optional<bool>(false));
    EXPECT_EQ(runner::useDarkTitleBar(2ul), std::optional<bool>(false));
    EXPECT_EQ(runner::useDarkTitleBar(std::nullopt), std::nullopt);
}
