/*
 * Floors times to their Monday, names a week by its ISO key, and turns a key back into a start,
 * which counts only if WeekKey rebuilds the same key from it.
 */
#include "week.h"

#include <cstdio>
#include <ctime>

namespace arcade {

namespace {
constexpr int64_t kDay = 86400;
}

int64_t WeekStart(int64_t t) {
    const int64_t d = (t < 0 ? 0 : t) / kDay;
    // Day 0 was a Thursday, so (d + 3) % 7 counts the days since Monday. For t = 0 this gives d -
    // 3, a start of -259200, before the epoch.
    return (d - (d + 3) % 7) * kDay;  // 1970-01-01 was a Thursday
}

std::string WeekKey(int64_t weekStart) {
    const time_t thursday = static_cast<time_t>(WeekStart(weekStart) + 3 * kDay);
    std::tm tm{};
    gmtime_r(&thursday, &tm);
    char text[32];
    // The Thursday's day of the year gives the week: yday 0..6 is week 1.
    std::snprintf(text, sizeof text, "%04d-W%02d", tm.tm_year + 1900, tm.tm_yday / 7 + 1);
    return text;
}

std::optional<int64_t> ParseWeekKey(std::string_view key) {
    if (key.size() != 8 || key[4] != '-' || key[5] != 'W') return std::nullopt;
    int year = 0, week = 0;
    for (const size_t i : {0, 1, 2, 3, 6, 7}) {
        if (key[i] < '0' || key[i] > '9') return std::nullopt;
        (i < 4 ? year : week) = (i < 4 ? year : week) * 10 + (key[i] - '0');
    }
    if (year < 1970 || week < 1 || week > 53) return std::nullopt;
    // Week 1 is the week that holds 4 January.
    std::tm jan4{};
    jan4.tm_year = year - 1900;
    jan4.tm_mday = 4;
    const int64_t start = WeekStart(static_cast<int64_t>(timegm(&jan4))) + (week - 1) * 7 * kDay;
    // Also refuses 1970-W01, whose Monday falls in 1969.
    if (start < 0 || WeekKey(start) != key) return std::nullopt;  // a 53rd week the year does not have
    return start;
}

}  // namespace arcade
