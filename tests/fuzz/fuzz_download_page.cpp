// The download page as the update check reads it: any page, however long or
// broken its markup, names a build of -1 or more, and only its end counts.
#include <cstdlib>
#include <string_view>

#include "arcade/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    const int32_t build = arcade::ScrapeCurrentBuild(page);
    if (build < arcade::kUnknownBuild) std::abort();
    if (page.size() > arcade::kScrapeWindow &&
        arcade::ScrapeCurrentBuild(page.substr(page.size() - arcade::kScrapeWindow)) != build)
        std::abort();
    if (arcade::ParseBuildNumber(page) < arcade::kUnknownBuild) std::abort();
    if (arcade::BuildText(build).empty()) std::abort();
    return 0;
}
