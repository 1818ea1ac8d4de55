#include "args.h"

#include <cstdio>

#include "platform/files.h"

namespace cli {

std::optional<Args> ParseCommand(int argc, char** argv, const std::set<std::string>& known, size_t positional) {
    std::string error;
    std::optional<Args> args = platform::ParseCommandLine(argc, argv, known, {}, &error);
    if (!args) {
        UsageError(error);
        return std::nullopt;
    }
    if (args->positional.size() < positional) {
        UsageError("missing argument (try --help)");
        return std::nullopt;
    }
    if (args->positional.size() > positional) {
        UsageError("unexpected argument \"" + args->positional.back() + "\"");
        return std::nullopt;
    }
    return args;
}

std::optional<std::string> TapeArgument(const std::string& value) {
    if (value.rfind('@', 0) != 0) return value;
    std::string text;
    if (!platform::ReadWholeFile(value.substr(1), &text)) return std::nullopt;
    return text;
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "wyrmstrike-cli: %s\n", message.c_str());
    return kUsageExit;
}

}  // namespace cli
