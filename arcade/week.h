// The scoring week: Monday 00:00 UTC to the next Monday. A score record
// carries its week start; the weekly board is keyed by the ISO 8601 week.
#pragma once

#include <cstdint>
#include <string>

namespace arcade {

// Unix time of Monday 00:00:00 UTC of the week containing t (t < 0 counts as 0).
int64_t WeekStart(int64_t t);

// "YYYY-Www": the ISO 8601 week-numbering year and week of the week that
// starts at weekStart (its year is the year of that week's Thursday).
std::string WeekKey(int64_t weekStart);

}  // namespace arcade
