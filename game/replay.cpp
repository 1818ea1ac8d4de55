/*
 * Checks an input tape by replaying it on a fresh driver that does not tape, entry by entry, and
 * collects a warning wherever the tape departs from what the live driver would have written.
 * FollowedEntries sets how far the replay goes, and CatchesUp and ApplyTapeEntry decide each
 * entry's handling. ReplayTape runs these steps and returns the final state with the warnings.
 */
#include "replay.h"

namespace game {
namespace {

std::string At(size_t index, uint32_t time) {
    return "entry " + std::to_string(index) + " at " + std::to_string(time) + " ms: ";
}

}  // namespace

// Entries are scanned in tape order, so the first entry past the limit cuts off every later one,
// even those with smaller times.
size_t FollowedEntries(const InputTape& tape) {
    for (size_t i = 0; i < tape.entries.size(); ++i)
        if (tape.entries[i].time > kLongestReplayMs) return i;
    return tape.entries.size();
}

bool CatchesUp(const TapeEntry& e) { return e.code == kCodeEndOfRun || IsKnownTapeCode(e.code); }

EventOutcome ApplyTapeEntry(RunDriver& d, const TapeEntry& e) {
    if (e.code == kCodeEndOfRun) {
        EventOutcome out;
        out.finished = CatchUpTo(d, e.time);
        return out;
    }
    if (!IsKnownTapeCode(e.code)) return {};
    return RaiseEventAt(d, e.code, e.time);
}

ReplayReport ReplayTape(std::string_view entryTxid, const InputTape& tape) {
    ReplayReport report;
    RunDriver d;
    // Taping is off so the replay does not write down what it reads, and the clock starts at 0 so
    // entry times serve directly as elapsed run times.
    d.keepTape = false;
    d.enterTxid = std::string(entryTxid);
    BeginRun(d, RunSeed(entryTxid), tape.cols, tape.rows, 0);

    const size_t followed = FollowedEntries(tape);
    uint32_t previous = 0;
    for (size_t i = 0; i < followed; ++i) {
        const TapeEntry& e = tape.entries[i];
        // A badly timed entry is only warned about; it is still applied at the time given.
        if (e.time % kStepMs != 0) report.warnings.push_back(At(i, e.time) + "time is not a multiple of 16");
        if (e.time < previous) report.warnings.push_back(At(i, e.time) + "time is earlier than the entry before");
        previous = e.time;

        if (!CatchesUp(e)) {
            report.warnings.push_back(At(i, e.time) + "unknown event code " + std::to_string(e.code));
            continue;
        }
        const EventOutcome out = ApplyTapeEntry(d, e);
        // The marker must sit where stepping actually stopped: a marker at 9600 ms for a run that
        // ended at 9584 ms, or never ended, is a mismatch.
        if (e.code == kCodeEndOfRun) {
            if (!d.state.over || d.simTime != e.time)
                report.warnings.push_back(At(i, e.time) + "end marker does not match the run (over " +
                                          (d.state.over ? "at " + std::to_string(d.simTime) + " ms" : "not reached") +
                                          ")");
            continue;
        }
        if (!out.applied) report.warnings.push_back(At(i, e.time) + "event after the run was over");
        if ((e.code == kCodeShot || e.code == kCodeLaser) && !out.effective) {
            report.effective = false;
            report.warnings.push_back(At(i, e.time) + (e.code == kCodeShot ? "shot" : "laser") + " did not fire");
        }
    }
    if (followed < tape.entries.size()) {
        const TapeEntry& e = tape.entries[followed];
        report.warnings.push_back(At(followed, e.time) + "time is beyond the four hours a replay follows");
    }
    report.state = d.state;
    report.simTime = d.simTime;
    report.over = d.state.over != 0;
    return report;
}

}  // namespace game
