// Command-line words of satchel's subcommands: "--name value" options,
// "--flag" switches and positional words.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace satchel {

struct Args {
    std::map<std::string, std::string> options;  // without the dashes
    std::set<std::string> flags;
    std::vector<std::string> positional;

    std::string Option(const std::string& name) const {
        const auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    }
    bool Has(const std::string& name) const { return options.count(name) || flags.count(name); }
};

// Bad arguments: one line on stderr and this exit code.
inline constexpr int kUsageExit = 2;
// The command ran and failed (nothing to answer in time, no wallet, a refusal).
inline constexpr int kFailExit = 1;

// `valued` options take the next word as their value; `switches` take none.
// Anything else that begins with "--" is refused with *error set.
std::optional<Args> ParseArgs(int argc, char** argv, const std::set<std::string>& valued,
                              const std::set<std::string>& switches, std::string* error);

// Whole seconds from 0 to 86400.
std::optional<int> ParseSeconds(const std::string& text);

// "satchel: <message>" on stderr; returns `code`.
int Complain(const std::string& message, int code);

}  // namespace satchel
