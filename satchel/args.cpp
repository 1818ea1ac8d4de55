#include "args.h"

#include <charconv>
#include <cstdio>

namespace satchel {

std::optional<Args> ParseArgs(int argc, char** argv, const std::set<std::string>& valued,
                              const std::set<std::string>& switches, std::string* error) {
    Args args;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind("--", 0) != 0) {
            args.positional.push_back(word);
            continue;
        }
        const std::string name = word.substr(2);
        if (switches.count(name)) {
            args.flags.insert(name);
        } else if (!valued.count(name)) {
            *error = "unknown option " + word;
            return std::nullopt;
        } else if (i + 1 >= argc) {
            *error = "option " + word + " needs a value";
            return std::nullopt;
        } else {
            args.options[name] = argv[++i];
        }
    }
    return args;
}

std::optional<int> ParseSeconds(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < 0 || value > 86400) return std::nullopt;
    return value;
}

int Complain(const std::string& message, int code) {
    std::fprintf(stderr, "satchel: %s\n", message.c_str());
    return code;
}

}  // namespace satchel
