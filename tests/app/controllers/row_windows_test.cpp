#include "controllers/row_windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A list whose row i is i, read through RowWindows with every fetch recorded.
struct CountingList
{
    int count;
    std::vector<std::tuple<std::int64_t, std::int64_t, bool>> fetches;

    std::vector<int> fetch(std::int64_t offset, std::int64_t limit, bool fromOldest)
    {
        fetches.emplace_back(offset, limit, fromOldest);
        const std::int64_t first = fromOldest ? count - offset - limit : offset;
        std::vector<int> rows;
        for (std::int64_t i = 0; i < limit; ++i)
            rows.push_back(static_cast<int>(first + i));
        return rows;
    }
};

} // namespace

TEST(RowWindowsTest, EitherEndOfTheListIsOneWindowAndEveryRowIsItself)
{
    // Lists whose last rows would straddle two windows cut from the newest end (281,613 % 200 = 13).
    for (const int count : {7663, 281613, 413, 201, 5}) {
        SCOPED_TRACE(count);
        CountingList list{count, {}};
        RowWindows<int> windows(200, 16);
        const auto fetch = [&](std::int64_t o, std::int64_t l, bool old) { return list.fetch(o, l, old); };
        for (int i = std::max(0, count - 16); i < count; ++i)
            EXPECT_EQ(windows.at(i, count, fetch), i);
        EXPECT_EQ(list.fetches.size(), 1u);
        list.fetches.clear();
        for (int i = 0; i < std::min(count, 16); ++i)
            EXPECT_EQ(windows.at(i, count, fetch), i);
        EXPECT_LE(list.fetches.size(), 1u); // none when the list is one window
        // The middle and the rows around it, from both sides.
        for (int i = std::max(0, count / 2 - 300); i < std::min(count, count / 2 + 300); ++i)
            EXPECT_EQ(windows.at(i, count, fetch), i);
    }
}
