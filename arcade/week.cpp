#include "week.h"

#include <cstdio>
#include <ctime>

namespace arcade {

namespace {
constexpr int64_t kDay = 86400;
}

int64_t WeekStart(int64_t t) {
    const int64_t d = (t < 0 ? 0 : t) / kDay;
    return (d - (d + 3) % 7) * kDay;  // 1970-01-01 was a Thursday
}

std::string WeekKey(int64_t weekStart) {
    const time_t thursday = static_cast<time_t>(WeekStart(weekStart) + 3 * kDay);
    std::tm tm{};
    gmtime_r(&thursday, &tm);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-W%02d", tm.tm_year + 1900, tm.tm_yday / 7 + 1);
    return text;
}

}  // namespace arcade
