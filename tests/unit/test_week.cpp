// Week starts and ISO week keys.
#include <gtest/gtest.h>

#include "arcade/week.h"

namespace arcade {
namespace {

// Every case below is this Monday plus or minus whole days of 86400 seconds.
constexpr int64_t kMonday20251229 = 1766966400;

// WeekStart rounds down to the latest Monday 00:00 UTC at or before t, so the cases probe both
// edges of a week.
TEST(Week, StartIsMondayMidnightUtc) {
    const struct {
        int64_t t, start;
    } cases[] = {
        {kMonday20251229, kMonday20251229},
        {kMonday20251229 + 1, kMonday20251229},              // just after midnight: the new week
        {kMonday20251229 - 1, kMonday20251229 - 7 * 86400},  // Sunday 23:59:59: the old week
        {kMonday20251229 + 7 * 86400 - 1, kMonday20251229},
        {0, -3 * 86400},   // 1970-01-01 was a Thursday
        {-5, -3 * 86400},  // negative times count as 0
    };
    // The streamed time names the failing case in the output.
    for (const auto& c : cases) EXPECT_EQ(WeekStart(c.t), c.start) << c.t;
}

// Each case checks three things: the key of the Monday itself, the key of the week's last second,
// and that parsing the key gives back the Monday. WeekKey and ParseWeekKey must therefore stay
// inverse, including for late-December Mondays whose ISO year is the next one.
TEST(Week, KeyFollowsIso8601) {
    const struct {
        int64_t monday;
        const char* key;
    } cases[] = {
        {1766966400, "2026-W01"},  // 2025-12-29
        {1609113600, "2020-W53"},  // 2020-12-28
        {1609718400, "2021-W01"},  // 2021-01-04
        {1735516800, "2025-W01"},  // 2024-12-30
        {1796601600, "2026-W50"},  // 2026-12-07
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WeekKey(c.monday), c.key);
        // 6 * 86400 + 86399 is the last second of the Sunday, one second before the next Monday.
        EXPECT_EQ(WeekKey(c.monday + 6 * 86400 + 86399), c.key);  // any moment of the week
        EXPECT_EQ(ParseWeekKey(c.key), c.monday) << c.key;
    }
}

// Refusals cover a week past the year's last, week 0, a lower-case w, a missing dash, too few or
// too many digits, keys of 1969 and 1970, a leading blank, a non-digit and the empty string.
TEST(Week, KeysThatNameNoWeekAreRefused) {
    // This is the accepted counterpart of 2025-W53, which is refused below.
    EXPECT_EQ(ParseWeekKey("2026-W53"), 1798416000) << "2026 has 53 weeks";
    for (const char* bad : {"2025-W53", "2026-W54", "2026-W00", "2026-w50", "2026W50", "2026-W5", "2026-W500",
                            "1969-W52", "1970-W01", " 2026-W50", "2026-Wx0", ""})
        EXPECT_FALSE(ParseWeekKey(bad)) << bad;
}

}  // namespace
}  // namespace arcade
