#include "command_line.h"

#include <charconv>

namespace platform {

std::optional<CommandLine> ParseCommandLine(int argc, char** argv, const std::set<std::string>& valued,
                                            const std::set<std::string>& switches, std::string* error) {
    CommandLine line;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind("--", 0) != 0) {
            line.positional.push_back(word);
            continue;
        }
        const std::string name = word.substr(2);
        if (switches.count(name)) {
            line.flags.insert(name);
        } else if (!valued.count(name)) {
            *error = "unknown option " + word;
            return std::nullopt;
        } else if (i + 1 >= argc) {
            *error = "option " + word + " needs a value";
            return std::nullopt;
        } else {
            line.options[name] = argv[++i];
        }
    }
    return line;
}

std::optional<uint64_t> ParseUnsignedWord(const std::string& text, uint64_t min, uint64_t max) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) return std::nullopt;
    return value;
}

}  // namespace platform
