/*
 * Starts watches from the window, either from a board row or from a record id. Both paths first
 * run one refusal check and report every refusal through RefuseWatch, which sets the status line
 * and calls ReportWatchEnd. A row that is the player's own last run replays from the driver's
 * memory with no fetch. Other rows go to the by-id path, which fetches the record on a worker
 * through RunStep and starts the session on the UI thread.
 */
#include "app/watching.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/board_drawing.h"
#include "app/flows.h"
#include "app/main_window.h"
#include "app/texts.h"

namespace app {
namespace {

WatchSession NewSession(const std::string& entry, game::InputTape tape, std::string txid, std::string name,
                        int64_t recorded, int speed) {
    WatchSession session;
    game::StartWatch(session.watch, entry, std::move(tape));
    // Any speed other than 1, 2, 4 or 8 falls back to 1, so a requested 3 plays at 1x.
    session.watch.speed = IsWatchSpeed(speed) ? speed : 1;
    session.txid = std::move(txid);
    session.name = std::move(name);
    session.recorded = recorded;
    return session;
}

// The player's finished run is still in the window: its row on the board,
// before the record (the merged score) or after it (the record's id).
bool IsOwnLastRun(const game::RunDriver& d, const arcade::BoardEntry& row) {
    // Only a finished or recorded run can match a row; while playing, no row is the player's.
    if (d.phase != game::RunPhase::Finished && d.phase != game::RunPhase::Recorded) return false;
    // A row with a txid matches only by id. A row without one matches by score alone, so an
    // unrecorded row equal to pendingScore counts as the player's.
    if (!row.txid.empty()) return row.txid == d.recordTxid;
    return row.score == d.pendingScore;
}

// The conditions every watch checks first; the refusal's text, or nothing.
std::optional<std::string> WatchRefusal(MainWindow& w) {
    // A busy window is reported ahead of a run in progress.
    if (w.Working()) return text::kStatusAlreadyWorking;
    if (w.Driver().phase == game::RunPhase::Playing) return text::kStatusWatchDuringRun;
    return std::nullopt;
}

void RefuseWatch(MainWindow& w, const std::string& txid, const std::string& why) {
    w.SetStatus(why);
    w.ReportWatchEnd({WatchEnd::Kind::Refused, txid, 0, 0, why});
}

}  // namespace

// A digit from 1 to 4 indexes kWatchSpeeds at digit - 1, so key 3 reads kWatchSpeeds[2]. Any other
// number gives 0, which HandleWatchKey treats as no speed key.
int WatchSpeedOfKey(int digit) { return digit >= 1 && digit <= 4 ? game::kWatchSpeeds[digit - 1] : 0; }

bool IsWatchSpeed(int speed) { return speed == 1 || speed == 2 || speed == 4 || speed == 8; }

void WatchRecordById(MainWindow& w, const std::string& txid, int speed) {
    if (const std::optional<std::string> refusal = WatchRefusal(w)) return RefuseWatch(w, txid, *refusal);
    // The worker hands the record over through this; the UI thread reads it
    // only once the worker's answer has arrived.
    auto fetched = std::make_shared<std::optional<base::Result<arcade::WatchRecord>>>();
    // The lambda captures the service by value along with the shared slot, so the worker touches
    // nothing of the window.
    auto fetch = [fetchRecord = w.Context().services.fetchRecord, txid, fetched] {
        *fetched = fetchRecord(txid);
        // The step's answer carries only pass or the error message; the record itself waits in the
        // slot.
        return (*fetched)->ok() ? Pass() : Refuse((*fetched)->message());
    };
    RunStep(w, text::kStatusFetchingRecord, fetch, [txid, speed, fetched](MainWindow& w, const StepAnswer& answer) {
        if (!answer.ok) return RefuseWatch(w, txid, answer.refusal);
        // The refusal check runs again because the window may have started working or a run while
        // the fetch was out.
        if (const std::optional<std::string> refusal = WatchRefusal(w)) return RefuseWatch(w, txid, *refusal);
        arcade::WatchRecord& record = (*fetched)->value();
        w.StartWatching(
            NewSession(record.entry, std::move(record.tape), record.txid, record.name, record.score, speed));
    });
}

void WatchBoardRow(MainWindow& w, const arcade::BoardEntry& row) {
    if (const std::optional<std::string> refusal = WatchRefusal(w)) return RefuseWatch(w, row.txid, *refusal);
    const game::RunDriver& own = w.Driver();
    // The own run replays the driver's enterTxid and tape at speed 1, claiming pendingScore as the
    // recorded score.
    if (IsOwnLastRun(own, row))
        return w.StartWatching(
            NewSession(own.enterTxid, own.tape, own.recordTxid, DisplayName(row), own.pendingScore, 1));
    // A row with no txid that is not the player's own has no record to fetch.
    if (row.txid.empty()) return RefuseWatch(w, row.txid, text::kStatusNoTapeToWatch);
    WatchRecordById(w, row.txid);
}

game::ReplayMarks ReplayMarksOf(const WatchSession& session) {
    return {QString::fromStdString(session.name), session.recorded, session.watch.speed, session.watch.paused,
            session.watch.ended};
}

std::string WatchEndStatus(int64_t replayed, int64_t recorded) {
    return "Replay ends at " + std::to_string(replayed) + ", recorded " + std::to_string(recorded) +
           (replayed == recorded ? ": matches." : ": does not match.");
}

std::string WatchEndJson(const WatchEnd& end) {
    nlohmann::ordered_json line;
    line["txid"] = end.txid;
    line["recorded"] = end.recorded;
    line["replayed"] = end.replayed;
    // ordered_json keeps the keys in insertion order: txid, recorded, replayed, matches.
    line["matches"] = end.recorded == end.replayed;
    return line.dump();
}

}  // namespace app
