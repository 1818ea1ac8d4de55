/*
 * Turns a subcommand's words into parsed options and plain words, answering any parse error or
 * wrong count of plain words with a usage complaint and no result. It also resolves a tape
 * argument, which may name a file with a leading "@".
 */
#include "args.h"

#include <utility>

#include "platform/files.h"

namespace cli {

std::optional<Args> ParseCommand(int argc, char** argv, const std::set<std::string>& known, size_t positional,
                                 const std::set<std::string>& switches) {
    base::Result<Args> args = platform::ParseCommandLine(argc, argv, known, switches);
    if (!args) {
        UsageError(args.message());
        return std::nullopt;
    }
    if (args->positional.size() < positional) {
        UsageError("missing argument (try --help)");
        return std::nullopt;
    }
    // With one plain word expected and "a b c" given, the complaint names "c", the last word.
    if (args->positional.size() > positional) {
        UsageError("unexpected argument \"" + args->positional.back() + "\"");
        return std::nullopt;
    }
    return std::move(args).value();
}

std::optional<std::string> TapeArgument(const std::string& value) {
    // rfind from position 0 only tests for a leading "@", so "x@y" is returned as it stands and
    // "@" alone asks for an empty path.
    if (value.rfind('@', 0) != 0) return value;
    std::string text;
    if (!platform::ReadWholeFile(value.substr(1), &text)) return std::nullopt;
    return text;
}

}  // namespace cli
