// record, board, report, verify-board and store-key: the game's on-chain
// records without a window. Records are signed with the paired wallet's
// identity key and paid from it; the board is read from the chain as the
// game reads it.
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>

#include "arcade/board.h"
#include "arcade/payments.h"
#include "arcade/report.h"
#include "arcade/score_record.h"
#include "arcade/week.h"
#include "args.h"
#include "base/bytes.h"
#include "base/result.h"
#include "base/text.h"
#include "commands.h"
#include "config/config.h"
#include "game/replay.h"
#include "game/tape.h"
#include "platform/files.h"
#include "relay/fields.h"
#include "relay/record.h"
#include "session.h"
#include "wallet/pairing/connect.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/pairing/key_directory.h"

namespace cli {
namespace {

using Json = nlohmann::ordered_json;

// The limit applies to the trimmed text in bytes, so a multibyte character counts as several.
constexpr size_t kMaxReportBytes = 2000;
// The game's own texts for a record that cannot start.
constexpr const char* kMissingEntry = "Missing enter txid.";
// These are printed on stdout with exit 1 rather than as usage complaints, matching the game's
// wording.
constexpr const char* kConnectSameSatchel = "Connect the same Satchel that paid to enter.";

// Prints why the command stopped before paying; exits 1.
int Refusal(const std::string& text) {
    // Used only after StartWalletSession, which this ends; the reason goes to stdout.
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    EndWalletSession();
    return 1;
}

// Prints the payment's result line; the exit status says whether it paid.
int PaymentOutcome(const wallet::PaymentResult& result) {
    // This ends the session, so callers return its value directly as their last step.
    std::printf("%s\n", wallet::PaymentLine(result).c_str());
    std::fflush(stdout);
    EndWalletSession();
    return result.paid() ? 0 : 1;
}

// System time in whole seconds; used both for the board's window and for the week the local scores
// are merged into.
int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

Json EntryJson(const arcade::BoardEntry& e) {
    return {{"pubkey", e.pubkey},    {"handle", e.handle}, {"paymail", e.paymail},
            {"pay_addr", e.payAddr}, {"game", e.game},     {"entry", e.entry},
            {"txid", e.txid},        {"score", e.score},   {"ts", e.ts}};
}

// The UI state's week_scores and best_ever, so that the board merges the same
// local scores as the game's.
arcade::BoardRunState LocalScores() {
    // Anything other than a JSON object, such as an unreadable file, leaves both fields empty, so
    // only scores from the chain are shown.
    const nlohmann::json ui = wallet::pairing::ReadJsonFile(wallet::pairing::DataFolder() + "/wyrmstrike_ui.json");
    arcade::BoardRunState run;
    if (ui.is_object()) {
        if (ui.contains("week_scores")) run.weekScores = ui["week_scores"];
        if (ui.contains("best_ever")) run.bestEver = ui["best_ever"];
    }
    return run;
}

// "counted" is true only for Verdict::Counted; the verdict text also takes whether the record was
// replayed.
Json VerifyJson(const arcade::CheckedRecord& c) {
    Json out = {{"txid", c.record.txid},
                {"handle", c.record.handle},
                {"score", c.record.score},
                {"entry", c.record.entry},
                {"counted", c.verdict == arcade::Verdict::Counted},
                {"verdict", arcade::VerdictText(c.verdict, c.replayed)}};
    return out;
}

}  // namespace

int CmdRecord(int argc, char** argv) {
    const std::optional<Args> args = ParseCommand(argc, argv, {"entry", "tape"});
    if (!args) return kUsageExit;
    const auto entry = args->options.find("entry");
    const auto tapeArg = args->options.find("tape");
    // Unlike replay, the tape is checked before the entry, so with both wrong the tape is the one
    // reported.
    if (tapeArg == args->options.end()) return UsageError("record needs --tape with the run's tape as hex (or @FILE)");
    const std::optional<std::string> tapeHex = TapeArgument(tapeArg->second);
    if (!tapeHex) return UsageError("cannot read " + tapeArg->second.substr(1));
    const base::Result<game::InputTape> tape = game::ParseSerializedTape(base::HexDecode(game::TrimLower(*tapeHex)));
    if (!tape) return UsageError("--tape is not a serialised tape: " + tape.message());
    // Only the length of the entry is checked here, not that it is hex as replay's IsTxid
    // requires.
    if (entry == args->options.end() || entry->second.size() != 64) {
        std::printf("%s\n", kMissingEntry);
        return 1;
    }

    StartWalletSession();
    // A connected Satchel with a current alias is required before the replay runs, so an unpaired
    // CLI stops without replaying.
    if (!wallet::pairing::IsSatchelConnected() || relay::CurrentAlias().empty()) return Refusal(kConnectSameSatchel);
    // The score is the replay's: the tape is the run.
    const int64_t score = game::ReplayTape(entry->second, *tape).state.score;
    // The record carries the replayed score, the entry and the tape, and is prepared before any
    // payment. If preparing fails, the command refuses and pays nothing.
    const base::Result<std::string> record =
        arcade::PrepareScoreRecord(score, entry->second, *tape, arcade::CurrentRecordWriter());
    if (!record.ok()) return Refusal(record.message());
    // The record is paid to the oracle address from the loaded configuration.
    return PaymentOutcome(arcade::PayScoreRecord(config::GetConfig().oracleAddress, *record));
}

int CmdBoard(int argc, char** argv) {
    // No options are accepted, but any stray word is still refused.
    if (!ParseCommand(argc, argv, {})) return kUsageExit;
    StartWalletSession();
    const int64_t now = Now();
    arcade::WeeklyBoard board;
    arcade::CollectWeeklyScores(board, {.now = now});
    const arcade::BoardRunState local = LocalScores();
    // Local week scores are merged for the week starting at WeekStart(now), then the local
    // best-ever. Both are merged after the chain scores are collected.
    arcade::MergeLocalScores(board, local, arcade::WeekStart(now));
    arcade::MergeLocalBest(board, local);
    Json entries = Json::array();
    for (const arcade::BoardEntry& e : board.entries) entries.push_back(EntryJson(e));
    const Json out = {{"entries", entries},
                      {"best", EntryJson(board.best)},
                      {"hasBest", board.hasBest},
                      {"weekKey", board.weekKey},
                      {"message", board.message}};
    std::printf("%s\n", out.dump().c_str());
    EndWalletSession();
    return 0;
}

int CmdReport(int argc, char** argv) {
    const std::optional<Args> args = ParseCommand(argc, argv, {"text"});
    if (!args) return kUsageExit;
    const auto text = args->options.find("text");
    // A missing --text becomes empty, so it gets the same complaint as a blank one.
    const std::string trimmed = text == args->options.end() ? std::string() : base::TrimSpace(text->second);
    if (trimmed.empty()) return UsageError("report needs --text with the report");
    // The length is checked after trimming, so surrounding spaces do not count toward the limit.
    if (trimmed.size() > kMaxReportBytes) return UsageError("a report is at most 2000 bytes");
    StartWalletSession();
    // The report is encrypted and signed with the record writer before any fee is paid; a failure
    // refuses without paying.
    const base::Result<std::string> report = arcade::EncryptAndSignReport(trimmed, arcade::CurrentRecordWriter());
    if (!report.ok()) return Refusal(report.message());
    return PaymentOutcome(arcade::PayReportFee(*report));
}

int CmdVerifyBoard(int argc, char** argv) {
    if (!ParseCommand(argc, argv, {})) return kUsageExit;
    StartWalletSession();
    arcade::WeeklyBoard board;
    // checkEveryRecord fills weekRecords with a verdict for each record of the week, not only for
    // those the board shows.
    arcade::CollectWeeklyScores(board, {.now = Now(), .checkEveryRecord = true});
    Json records = Json::array();
    bool allCounted = true;
    for (const arcade::CheckedRecord& c : board.weekRecords) {
        records.push_back(VerifyJson(c));
        // Any record not counted makes the exit 1. A week with no records counts as all counted
        // and exits 0.
        allCounted = allCounted && c.verdict == arcade::Verdict::Counted;
    }
    std::printf("%s\n", Json{{"weekKey", board.weekKey}, {"records", records}}.dump().c_str());
    EndWalletSession();
    return allCounted ? 0 : 1;
}

int CmdStoreKey(int argc, char** argv) {
    const std::optional<Args> args = ParseCommand(argc, argv, {"handle", "pubkey"});
    if (!args) return kUsageExit;
    const auto handle = args->options.find("handle");
    const auto pubkey = args->options.find("pubkey");
    std::string key;
    // A handle that normalises to empty is refused like a missing one.
    if (handle == args->options.end() || wallet::pairing::NormalizeHandle(handle->second).empty())
        return UsageError("store-key needs --handle with a paymail alias");
    if (pubkey == args->options.end() || !wallet::pairing::NormalizePublicKeyHex(pubkey->second, &key))
        return UsageError("store-key needs --pubkey with a compressed public key in hex");
    // The store call's success is judged by reading the key back. If the lookup does not return
    // the same key, the write is taken as failed.
    wallet::pairing::StoreEncryptionKey(handle->second, key, static_cast<int64_t>(std::time(nullptr)));
    if (wallet::pairing::LookupEncryptionKey(handle->second) != key) {
        std::fprintf(stderr, "wyrmstrike-cli: cannot write the key directory %s\n",
                     wallet::pairing::KeyDirectory().c_str());
        return 1;
    }
    // The printed path is built here from the lowercased normalised handle. No wallet session is
    // started for this command.
    std::printf("%s/encpub-%s.txt\n", wallet::pairing::KeyDirectory().c_str(),
                base::LowerAscii(wallet::pairing::NormalizeHandle(handle->second)).c_str());
    return 0;
}

}  // namespace cli
