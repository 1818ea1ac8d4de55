#include "devnet/options.h"

#include <charconv>

namespace devnet {
namespace {

bool ReadNumber(const std::string& text, int64_t min, int64_t max, int64_t* value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return ec == std::errc() && end == text.data() + text.size() && *value >= min && *value <= max;
}

}  // namespace

const char* const kUsage =
    "usage: orbweave-devnet [--port P] [--state DIR] [--block-seconds S] [--min-fee-per-kb N] "
    "[--download-build B]";

std::optional<Options> ParseOptions(int argc, char** argv, const Options& defaults, std::string* error) {
    Options options = defaults;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (i + 1 >= argc) {
            *error = name.rfind("--", 0) == 0 ? name + " needs a value" : "unexpected argument " + name;
            return std::nullopt;
        }
        const std::string value = argv[++i];
        int64_t number = 0;
        if (name == "--state") {
            if (value.empty()) {
                *error = "--state needs a folder";
                return std::nullopt;
            }
            options.stateDir = value;
        } else if (name == "--port" && ReadNumber(value, 0, 65535, &number)) {
            options.port = static_cast<int>(number);
        } else if (name == "--block-seconds" && ReadNumber(value, 0, 86400, &number)) {
            options.blockSeconds = static_cast<int>(number);
        } else if (name == "--min-fee-per-kb" && ReadNumber(value, 0, 100'000'000, &number)) {
            options.minFeePerKb = number;
        } else if (name == "--download-build" && ReadNumber(value, 1, 999'999, &number)) {
            options.downloadBuild = static_cast<int>(number);
        } else if (name == "--port" || name == "--block-seconds" || name == "--min-fee-per-kb" ||
                   name == "--download-build") {
            *error = "bad value for " + name + ": " + value;
            return std::nullopt;
        } else {
            *error = "unknown option " + name;
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace devnet
