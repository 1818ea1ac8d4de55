#include "args.h"

#include <charconv>
#include <cstdio>

#include "platform/files.h"

namespace cli {

std::optional<Args> ParseArgs(int argc, char** argv, const std::set<std::string>& known, std::string* error) {
    Args args;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind("--", 0) != 0) {
            args.positional.push_back(word);
            continue;
        }
        const std::string name = word.substr(2);
        if (!known.count(name)) {
            *error = "unknown option " + word;
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            *error = "option " + word + " needs a value";
            return std::nullopt;
        }
        args.options[name] = argv[++i];
    }
    return args;
}

std::optional<Args> ParseCommand(int argc, char** argv, const std::set<std::string>& known, size_t positional) {
    std::string error;
    std::optional<Args> args = ParseArgs(argc, argv, known, &error);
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

std::optional<uint64_t> ParseUnsigned(const std::string& text, uint64_t min, uint64_t max) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) return std::nullopt;
    return value;
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "wyrmstrike-cli: %s\n", message.c_str());
    return kUsageExit;
}

}  // namespace cli
