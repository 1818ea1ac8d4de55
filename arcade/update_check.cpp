/*
 * Finds the current build on the download page and turns build numbers into version text.
 * ScrapeCurrentBuild takes the end of the page and blanks non-breaking space entities. It then
 * drops tags, finds the version label without regard to case, and passes the digits and dots after
 * it to ParseBuildNumber. FetchLatestBuild fetches the page and turns kUnknownBuild into nothing.
 */
#include "arcade/update_check.h"

#include "base/text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "config/config.h"
#include "net/fetch.h"

namespace arcade {
namespace {

// Drops leading and trailing bytes up to 32, which covers spaces, tabs, line breaks and the other
// ASCII control characters.
std::string Trim32(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && static_cast<uint8_t>(text[begin]) <= 32) ++begin;
    while (end > begin && static_cast<uint8_t>(text[end - 1]) <= 32) --end;
    return std::string(text.substr(begin, end - begin));
}

void ReplaceAll(std::string& text, std::string_view what) {
    // The search resumes one past the replaced spot, because the single space written there cannot
    // start another match.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        text.replace(at, what.size(), " ");
}

std::string StripTags(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool inTag = false;
    for (char c : text) {
        // Each tag becomes one space, so the words on either side stay apart. A stray '>' outside
        // a tag also becomes a space.
        if (c == '<') {
            inTag = true;
        } else if (c == '>') {
            inTag = false;
            out += ' ';
        } else if (!inTag) {
            out += c;
        }
    }
    return out;
}

}  // namespace

int32_t ParseBuildNumber(std::string_view input) {
    const std::string text = Trim32(input);
    if (text.empty()) return kUnknownBuild;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    // A dot marks a version to be multiplied by 1000, so "1.002" gives 1002. Without a dot the
    // text is a plain build number, so "3" is build 3, not 3000.
    if (text.find('.') != std::string::npos) {
        const double version = std::strtod(begin, &end);
        // strtod stops at the first character that cannot continue a number, so "1.2.3" reads as
        // 1.2 and gives build 1200.
        if (end == begin || !std::isfinite(version) || version < 0) return kUnknownBuild;
        const double build = std::round(version * 1000.0);
        return build > std::numeric_limits<int32_t>::max() ? kUnknownBuild : static_cast<int32_t>(build);
    }
    const long build = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || build < 0 || build > std::numeric_limits<int32_t>::max())
        return kUnknownBuild;
    return static_cast<int32_t>(build);
}

int32_t ScrapeCurrentBuild(std::string_view page) {
    // Only the last kScrapeWindow bytes are searched; a version named earlier on a longer page is
    // not seen.
    std::string text(page.size() > kScrapeWindow ? page.substr(page.size() - kScrapeWindow) : page);
    ReplaceAll(text, "&nbsp;");
    ReplaceAll(text, "&#160;");
    ReplaceAll(text, "&NBSP;");
    text = StripTags(text);
    // Positions found in lower are used to index text, which relies on lower-casing keeping each
    // byte in its place.
    const std::string lower = base::LowerAscii(text);

    size_t version = std::string::npos;
    const size_t current = lower.find("current build");
    if (current != std::string::npos) version = lower.find("version", current);
    if (version == std::string::npos) version = lower.rfind("version");
    if (version == std::string::npos) return kUnknownBuild;

    // 7 is the length of "version". The spaces, colons, equals signs and tabs after it are
    // skipped, so "Version: 1.234" reads as 1.234.
    size_t at = version + 7;
    while (at < text.size() && (text[at] == ' ' || text[at] == ':' || text[at] == '=' || text[at] == '\t')) ++at;
    size_t end = at;
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.')) ++end;
    if (end == at) return kUnknownBuild;
    return ParseBuildNumber(std::string_view(text).substr(at, end - at));
}

std::string BuildText(int32_t build) {
    char text[32];
    // Example: build 1234 gives "1.234", and kUnknownBuild gives "0.001".
    std::snprintf(text, sizeof text, "%.3f", (build < 0 ? 1 : build) / 1000.0);
    return text;
}

std::string VersionLabelText(bool updateAvailable) {
    if (updateAvailable) return "Update available, " + config::GetConfig().downloadPage;
    return "Version " + BuildText(kThisBuild);
}

std::optional<int32_t> FetchLatestBuild() {
    const std::optional<std::string> page = net::FetchText(config::GetConfig().downloadPage, net::kPageReplyLimit);
    const int32_t latest = page ? ScrapeCurrentBuild(*page) : kUnknownBuild;
    // A failed fetch and a page that names no build both end here as nothing.
    if (latest < 0) return std::nullopt;
    return latest;
}

bool IsUpdateAvailable(int32_t latestBuild) { return latestBuild > kThisBuild; }

}  // namespace arcade
