// wyrmstrike-cli's subcommands: their words, tapes given on the command line
// and the one-line complaint of a bad argument.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "platform/command_line.h"

namespace cli {

using Args = platform::CommandLine;

inline constexpr const char* kProgram = "wyrmstrike-cli";
inline constexpr int kUsageExit = platform::kUsageExit;

// The words after a subcommand, options in `known` (with a value), switches
// in `switches` and `positional` plain words: a bad word is reported on stderr
// (UsageError) and nothing is returned.
std::optional<Args> ParseCommand(int argc, char** argv, const std::set<std::string>& known, size_t positional = 0,
                                 const std::set<std::string>& switches = {});

// A tape given on the command line: its hex, or with "@PATH" the hex in that
// file (a long run's tape is longer than one command-line word may be).
// Nothing when the file cannot be read.
std::optional<std::string> TapeArgument(const std::string& value);

// Prints "wyrmstrike-cli: <message>" on stderr and returns kUsageExit.
inline int UsageError(const std::string& message) { return platform::Complain(kProgram, message); }

}  // namespace cli
