// Command-line parsing for wyrmstrike-cli: "command --name value ... positional".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cli {

struct Args {
    std::map<std::string, std::string> options;  // "--name value", stored without the dashes
    std::vector<std::string> positional;
};

// Bad arguments: a one-line message on stderr and this exit code.
inline constexpr int kUsageExit = 2;

// Parses argv (after the command word). Every option takes a value and must
// be one of `known`. On failure returns nothing and *error says why.
std::optional<Args> ParseArgs(int argc, char** argv, const std::set<std::string>& known, std::string* error);

// ParseArgs for a subcommand that takes `positional` plain words: a bad word
// is reported on stderr (UsageError) and nothing is returned.
std::optional<Args> ParseCommand(int argc, char** argv, const std::set<std::string>& known, size_t positional = 0);

// A tape given on the command line: its hex, or with "@PATH" the hex in that
// file (a long run's tape is longer than one command-line word may be).
// Nothing when the file cannot be read.
std::optional<std::string> TapeArgument(const std::string& value);

// Strict unsigned decimal within [min, max].
std::optional<uint64_t> ParseUnsigned(const std::string& text, uint64_t min, uint64_t max);

// Prints "wyrmstrike-cli: <message>" on stderr and returns kUsageExit.
int UsageError(const std::string& message);

}  // namespace cli
