// replay, autoplay and tape-hash: checking and producing recorded runs.
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "args.h"
#include "base/bytes.h"
#include "commands.h"
#include "game/autopilot.h"
#include "game/replay.h"
#include "game/tape.h"

namespace cli {
namespace {

using Json = nlohmann::ordered_json;

// Length alone would let 64 non-hex characters through; the decoded size of 32 is what rejects
// them.
bool IsTxid(const std::string& text) { return text.size() == 64 && base::HexDecode(text).size() == 32; }

// Keys keep this order in the printed line because Json is ordered_json; autoplay places them
// after its "tape" key.
Json ReplayJson(const game::ReplayReport& r) {
    return Json{{"score", r.state.score}, {"kills", r.state.kills},  {"wave", r.state.wave},
                {"lives", r.state.lives}, {"laser", r.state.laser},  {"over", r.over},
                {"sim_time", r.simTime},  {"effective", r.effective}};
}

// Warnings go to stderr so that stdout carries only the one JSON line.
void PrintWarnings(const game::ReplayReport& r) {
    for (const std::string& w : r.warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
}

}  // namespace

int CmdReplay(int argc, char** argv) {
    const std::optional<Args> args = ParseCommand(argc, argv, {"entry", "tape"}, 0);
    if (!args) return kUsageExit;
    const auto entry = args->options.find("entry");
    const auto tapeHex = args->options.find("tape");
    // The entry is checked before the tape, so with both missing the entry is the one reported.
    if (entry == args->options.end() || !IsTxid(entry->second))
        return UsageError("replay needs --entry with the entry transaction id (64 hex digits)");
    if (tapeHex == args->options.end()) return UsageError("replay needs --tape with the tape as hex (or @FILE)");
    const std::optional<std::string> text = TapeArgument(tapeHex->second);
    // TapeArgument fails only for an "@PATH" argument, so substr(1) drops the "@" to name the
    // file.
    if (!text) return UsageError("cannot read " + tapeHex->second.substr(1));
    const base::Bytes bytes = base::HexDecode(game::TrimLower(*text));
    const base::Result<game::InputTape> tape = game::ParseSerializedTape(bytes);
    // An empty decode is reported as "not hex" in place of the parser's message. Hex that decodes
    // but is not a tape gets the parser's own reason.
    if (!tape) return UsageError("--tape is not a serialised tape: " + (bytes.empty() ? "not hex" : tape.message()));

    // The report is printed and the exit is 0 whatever the replay found; warnings do not change
    // the status.
    const game::ReplayReport report = game::ReplayTape(entry->second, *tape);
    PrintWarnings(report);
    std::printf("%s\n", ReplayJson(report).dump().c_str());
    return 0;
}

int CmdAutoplay(int argc, char** argv) {
    const std::optional<Args> args = ParseCommand(argc, argv, {"entry", "field", "seed", "max-ms"}, 0);
    if (!args) return kUsageExit;
    const auto& o = args->options;
    game::AutoplayOptions options;
    if (!o.count("entry") || !IsTxid(o.at("entry")))
        return UsageError("autoplay needs --entry with the entry transaction id (64 hex digits)");
    options.entryTxid = o.at("entry");
    // A missing --field becomes nullopt, so it gets the same complaint as an out-of-range one such
    // as "17", below the lower bound of 18.
    const auto field = o.count("field") ? platform::ParseUnsignedWord(o.at("field"), 18, 1000) : std::nullopt;
    if (!field) return UsageError("autoplay needs --field with the field unit, 18 to 1000");
    options.fieldUnit = static_cast<int32_t>(*field);
    if (o.count("seed")) {
        // Without --seed, options.seed keeps the AutoplayOptions default.
        const auto seed = platform::ParseUnsignedWord(o.at("seed"), 0, std::numeric_limits<uint32_t>::max());
        if (!seed) return UsageError("--seed must be a whole number from 0 to 4294967295");
        options.seed = static_cast<uint32_t>(*seed);
    }
    if (o.count("max-ms")) {
        const auto maxMs = platform::ParseUnsignedWord(o.at("max-ms"), 16, std::numeric_limits<uint32_t>::max());
        if (!maxMs) return UsageError("--max-ms must be a whole number of milliseconds from 16 to 4294967295");
        options.maxMs = *maxMs;
    }

    // The run is played, then its tape is replayed separately from the entry id alone. The printed
    // numbers are the replay's, not the player's.
    const game::RunDriver played = game::Autoplay(options);
    const std::string tapeHex = base::HexEncode(game::SerializeTape(played.tape));
    const game::ReplayReport report = game::ReplayTape(options.entryTxid, played.tape);
    PrintWarnings(report);
    Json out{{"tape", tapeHex}};
    out.update(ReplayJson(report));
    std::printf("%s\n", out.dump().c_str());
    // The replay must see the run exactly as it was played.
    if (report.state.score != played.state.score || report.simTime != played.simTime ||
        report.state.wave != played.state.wave || report.state.kills != played.state.kills) {
        // The JSON is already on stdout before this check, so a mismatch still leaves the tape and
        // replay printed, with exit 1.
        std::fprintf(stderr, "wyrmstrike-cli: the replay does not reproduce the played run (score %lld played)\n",
                     static_cast<long long>(played.state.score));
        return 1;
    }
    return 0;
}

int CmdTapeHash(int argc, char** argv) {
    // Exactly one plain word is required. It is passed to TapeHash as given, not through
    // TapeArgument, so "@FILE" is not read here.
    const std::optional<Args> args = ParseCommand(argc, argv, {}, 1);
    if (!args) return kUsageExit;
    std::printf("%s\n", game::TapeHash(args->positional[0]).c_str());
    return 0;
}

}  // namespace cli
