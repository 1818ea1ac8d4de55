// The weekly board: this week's verified score records read from the chain,
// in board order, with the highest score of all weeks, the player's own
// scores that the chain does not show yet, and the avatars of the names on
// it. Runs on the board worker; nothing here touches the window.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "arcade/record_verdict.h"
#include "game/run_driver.h"

namespace arcade {

inline constexpr size_t kMaxBoardEntries = 20;
// Transactions looked at (and records checked) side by side during a load:
// enough to hide the reply time of each request, few enough that a small
// server's queue of waiting connections is not overrun.
inline constexpr int kBoardFetchThreads = 8;

inline constexpr const char* kNoScoresThisWeek = "No scores for this week yet.";
inline constexpr const char* kNoScoresPosted = "No scores posted yet.";

// One valid record read from the chain.
struct ScoreRecord {
    std::string txid, game, handle, paymail, pubkey, payAddr, entry;
    int64_t score = 0, week = 0, ts = 0;
};

// A line of the board, and the best-ever entry.
struct BoardEntry {
    std::string pubkey, handle, paymail, payAddr, game, entry, txid;
    int64_t score = 0;
    int64_t ts = 0;
};

// A record of the week and what the load made of it.
struct CheckedRecord {
    ScoreRecord record;
    bool checked = false;  // false: the board filled up before this record was reached
    Verdict verdict = Verdict::NotChecked;
    int64_t replayed = 0;  // what the tape replays to, once it has been replayed
    int64_t height = 0;    // the record's block; 0 while in the mempool
    int64_t time = 0;      // the block's time, else when it was seen; 0 unknown
};

struct WeeklyBoard {
    std::vector<BoardEntry> entries;  // at most kMaxBoardEntries, in board order
    // Every record of the week, highest claimed score first.
    std::vector<CheckedRecord> weekRecords;
    size_t notVerified = 0;  // records of the week that were checked and found not to count
    BoardEntry best;
    bool hasBest = false;
    std::string weekKey;
    std::string message;  // shown instead of the list; empty when there are entries
};

// The current run's values, copied on the UI thread when a load starts so
// the worker never reads the live state.
struct BoardRunState {
    int64_t pendingScore = 0;
    game::RunPhase phase = game::RunPhase::Idle;
    int64_t currentScore = 0;   // the run's score as the simulation has it
    std::string recordTxid;     // empty until the score record has succeeded
    nlohmann::json weekScores;  // the UI state's "week_scores"
    nlohmann::json bestEver;    // the UI state's "best_ever"
    // The connected wallet's paymail and receive address: the current run's
    // score is shown under them.
    std::string playerPaymail, playerAddress;
};

struct BoardLoadOptions {
    int fetchThreads = kBoardFetchThreads;  // 1: one transaction after another
    bool useCache = true;                   // read and update the board cache file
    int64_t now = 0;                        // Unix seconds: the week is the one of this moment
    // Check every record of the week, not only enough for a full board.
    bool checkEveryRecord = false;
    // Called on the loading thread as records are checked: (checked, records of the week).
    std::function<void(size_t, size_t)> progress = nullptr;
};

// "3 records did not verify"; empty when every checked record counted.
std::string NotVerifiedText(size_t count);
// "Checking scores... 37 of 120"
std::string CheckingText(size_t checked, size_t total);

// Higher score first; between equal scores the later ts first.
bool BoardOrder(const BoardEntry& a, const BoardEntry& b);

// Fills entries, best, hasBest, weekKey and message from the chain; returns
// hasBest. A record counts only when its entry was paid and is used once,
// recently, and its tape replays to its score; records are checked from the
// highest claimed score down until the board and the best ever are settled.
bool CollectWeeklyScores(WeeklyBoard& board, const BoardLoadOptions& options);

// The player's scores of this week from the UI state, and the current run's
// score under the player's paymail and address; board order, first 20.
void MergeLocalScores(WeeklyBoard& board, const BoardRunState& run, int64_t weekStart);
// The best ever from the UI state's best_ever, every week_scores element and
// the current run.
void MergeLocalBest(WeeklyBoard& board, const BoardRunState& run);

// A whole load as the board worker makes it: collect, both merges, avatars.
WeeklyBoard BuildWeeklyBoard(const BoardRunState& run, const BoardLoadOptions& options);

}  // namespace arcade
