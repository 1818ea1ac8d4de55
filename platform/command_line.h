// The words a program is started with: its subcommand, then "--name value"
// options, "--flag" switches and plain words; and the one-line complaint
// about bad ones.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace platform {

// Bad arguments: one line on stderr and this exit code.
inline constexpr int kUsageExit = 2;

// Prints "<program>: <message>" on stderr and returns `code`.
int Complain(std::string_view program, const std::string& message, int code = kUsageExit);

// What runs a subcommand: the words after its name in, the exit code out.
using SubcommandRun = int(int argc, char** argv);

struct Subcommand {
    const char* name;
    SubcommandRun* run;
};

// Runs the subcommand that argv[1] names with the words after it. "--help"
// or "-h" prints `usage` on stdout and returns 0; no word or an unknown one
// is a complaint and kUsageExit.
int RunSubcommand(std::string_view program, const char* usage, std::span<const Subcommand> commands, int argc,
                  char** argv);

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
// Anything else that begins with "--" is refused (ErrorKind::Invalid).
base::Result<CommandLine> ParseCommandLine(int argc, char** argv, const std::set<std::string>& valued,
                                           const std::set<std::string>& switches);

// The value of an option given as "-" (`--mnemonic -`): one line of standard
// input, so that a secret need not appear in the process list. The reading
// buffer is wiped; the line keeps its line end.
std::string ReadSecretLine();
// Overwrites the word after every `option` in argv: /proc/PID/cmdline shows
// it otherwise. Call it after ParseCommandLine, which copies the words.
void WipeOptionValue(int argc, char** argv, const char* option);

// A strict unsigned decimal within [min, max].
std::optional<uint64_t> ParseUnsignedWord(const std::string& text, uint64_t min, uint64_t max);

}  // namespace platform
