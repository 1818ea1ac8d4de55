// The scoring week: Monday 00:00 UTC to the next Monday. A score record
// carries its week start; the weekly board is keyed by the ISO 8601 week.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace arcade {

// Unix time of Monday 00:00:00 UTC of the week containing t (t < 0 counts as 0).
int64_t WeekStart(int64_t t);

// "YYYY-Www": the ISO 8601 week-numbering year and week of the week that
// starts at weekStart (its year is the year of that week's Thursday).
std::string WeekKey(int64_t weekStart);

// The week start of a "YYYY-Www" key; nothing for any other text, a week the
// year does not have, or a week before 1970.
std::optional<int64_t> ParseWeekKey(std::string_view key);

inline constexpr int64_t kWeekLength = 7 * 86400;

}  // namespace arcade
