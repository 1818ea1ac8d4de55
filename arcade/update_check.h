// The update check (the maker's download page names the current build) and
// the texts of the version label that shows its outcome.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace arcade {

// Builds count releases in thousandths of a version: build 1234 is 1.234.
inline constexpr int32_t kThisBuild = 1;
inline constexpr int32_t kUnknownBuild = -1;
// Only the end of a long page is searched.
inline constexpr size_t kScrapeWindow = 24000;

// The build number of a version or build text: "1.002" is 1002 (rounded,
// halves away from zero), "3" is 3. -1 for no number or a negative one.
int32_t ParseBuildNumber(std::string_view text);

// The current build named by the download page: the number after the first
// "version" that follows "current build", else after the last "version";
// tags and non-breaking spaces do not count. -1 when there is none.
int32_t ScrapeCurrentBuild(std::string_view page);

// "%.3f" of build / 1000; a negative build is written as build 1.
std::string BuildText(int32_t build);
// "Version " + this build's text, or "Update available, " + the download page.
std::string VersionLabelText(bool updateAvailable);

// The current build the download page names; nothing when the page cannot be
// read or names none. Blocks on the network.
std::optional<int32_t> FetchLatestBuild();
// An update is available when the page names a build above this one.
bool IsUpdateAvailable(int32_t latestBuild);

}  // namespace arcade
