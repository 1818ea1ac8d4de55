// The words a program is started with, after its command word: "--name value"
// options, "--flag" switches and plain words.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

struct CommandLine {
    std::map<std::string, std::string> options;  // without the dashes
    std::set<std::string> flags;
    std::vector<std::string> positional;

    std::string Option(const std::string& name) const {
        const auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    }
    bool Has(const std::string& name) const { return options.count(name) || flags.count(name); }
};

// `valued` options take the next word as their value; `switches` take none.
// Anything else that begins with "--" is refused, with the reason in *error.
std::optional<CommandLine> ParseCommandLine(int argc, char** argv, const std::set<std::string>& valued,
                                            const std::set<std::string>& switches, std::string* error);

// A strict unsigned decimal within [min, max].
std::optional<uint64_t> ParseUnsignedWord(const std::string& text, uint64_t min, uint64_t max);

}  // namespace platform
