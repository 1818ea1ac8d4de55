/*
 * Turns a program's argument words into a dispatched subcommand or a parsed CommandLine, and
 * reports bad words as one stderr line plus an exit code. RunSubcommand strips argv[0] and the
 * subcommand name before calling the runner. ParseCommandLine then copies each remaining word into
 * strings, so WipeOptionValue can blank argv afterwards without touching the parsed result.
 */
#include "command_line.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include <string.h>

namespace platform {

int Complain(std::string_view program, const std::string& message, int code) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), message.c_str());
    return code;
}

int RunSubcommand(std::string_view program, const char* usage, std::span<const Subcommand> commands, int argc,
                  char** argv) {
    if (argc < 2) return Complain(program, "missing command (try --help)");
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    // The runner gets the words after the name: for "prog send --to x", argc 4 becomes run(2,
    // {"--to", "x"}).
    for (const Subcommand& c : commands)
        if (!std::strcmp(argv[1], c.name)) return c.run(argc - 2, argv + 2);
    return Complain(program, std::string("unknown command \"") + argv[1] + "\" (try --help)");
}

std::string ReadSecretLine() {
    char line[1024];
    std::string text;
    // End of input or a read error leaves the result empty; fgets keeps at most 1023 characters,
    // so a longer line is cut and its rest stays unread.
    if (std::fgets(line, sizeof line, stdin)) {
        text.reserve(sizeof line);  // no reallocation leaves a partial copy behind
        text = line;
    }
    ::explicit_bzero(line, sizeof line);
    return text;
}

void WipeOptionValue(int argc, char** argv, const char* option) {
    for (int i = 0; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], option)) ::explicit_bzero(argv[i + 1], std::strlen(argv[i + 1]));
}

base::Result<CommandLine> ParseCommandLine(int argc, char** argv, const std::set<std::string>& valued,
                                           const std::set<std::string>& switches) {
    CommandLine line;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        // rfind at position 0 is a prefix test, so only words starting with "--" are options and a
        // lone "-" stays positional.
        if (word.rfind("--", 0) != 0) {
            line.positional.push_back(word);
            continue;
        }
        const std::string name = word.substr(2);
        // Switches are checked first, so a name in both sets acts as a switch.
        if (switches.count(name)) {
            line.flags.insert(name);
        } else if (!valued.count(name)) {
            return base::Fail(base::ErrorKind::Invalid, "unknown option " + word);
        } else if (i + 1 >= argc) {
            return base::Fail(base::ErrorKind::Invalid, "option " + word + " needs a value");
        } else {
            // A repeated option keeps its last value, and the value word is taken even when it
            // begins with "--".
            line.options[name] = argv[++i];
        }
    }
    return line;
}

std::optional<uint64_t> ParseUnsignedWord(const std::string& text, uint64_t min, uint64_t max) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // ptr != end rejects trailing text such as "12x"; from_chars refuses a sign or leading space,
    // and an overflowing number such as "18446744073709551616" is an error.
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) return std::nullopt;
    return value;
}

}  // namespace platform
