/*
 * Reads the command line into a copy of `defaults`, taking options in order. `--help` and `-h`
 * stand alone, and every other option takes the next argument as its value. A repeated option
 * keeps its last value. The first bad name or value stops parsing with an Invalid error that names
 * it.
 */
#include "devnet/options.h"

#include <charconv>

namespace devnet {
namespace {

// The whole text must parse and fall within [min, max]: "80x", " 80", "+80" and values that
// overflow int64 all fail.
bool ReadNumber(const std::string& text, int64_t min, int64_t max, int64_t* value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return ec == std::errc() && end == text.data() + text.size() && *value >= min && *value <= max;
}

base::Error BadCommandLine(std::string message) { return base::Fail(base::ErrorKind::Invalid, std::move(message)); }

}  // namespace

const char* const kUsage =
    "usage: orbweave-devnet [--port P] [--state DIR] [--block-seconds S] [--min-fee-per-kb N] "
    "[--download-build B]";

base::Result<Options> ParseOptions(int argc, char** argv, const Options& defaults) {
    Options options = defaults;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        // A trailing option has no value: "--port" at the end gives "needs a value", and a stray
        // word like "foo" gives "unexpected argument". A word that is not last, such as "-x 5",
        // takes the next argument and then reaches "unknown option".
        if (i + 1 >= argc) {
            return BadCommandLine(name.rfind("--", 0) == 0 ? name + " needs a value" : "unexpected argument " + name);
        }
        const std::string value = argv[++i];
        int64_t number = 0;
        if (name == "--state") {
            if (value.empty()) return BadCommandLine("--state needs a folder");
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
            return BadCommandLine("bad value for " + name + ": " + value);
        } else {
            return BadCommandLine("unknown option " + name);
        }
    }
    return options;
}

}  // namespace devnet
