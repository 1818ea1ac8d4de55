#include "replay.h"

#include "run_driver.h"

namespace game {
namespace {

std::string At(size_t index, uint32_t time) {
    return "entry " + std::to_string(index) + " at " + std::to_string(time) + " ms: ";
}

}  // namespace

ReplayReport ReplayTape(std::string_view entryTxid, const InputTape& tape) {
    ReplayReport report;
    RunDriver d;
    d.keepTape = false;
    d.enterTxid = std::string(entryTxid);
    BeginRun(d, RunSeed(entryTxid), tape.cols, tape.rows, 0);

    uint32_t previous = 0;
    for (size_t i = 0; i < tape.entries.size(); ++i) {
        const TapeEntry& e = tape.entries[i];
        if (e.time > kLongestReplayMs) {
            report.warnings.push_back(At(i, e.time) + "time is beyond the four hours a replay follows");
            break;
        }
        if (e.time % kStepMs != 0) report.warnings.push_back(At(i, e.time) + "time is not a multiple of 16");
        if (e.time < previous) report.warnings.push_back(At(i, e.time) + "time is earlier than the entry before");
        previous = e.time;

        if (e.code == kCodeEndOfRun) {
            CatchUpTo(d, e.time);
            if (!d.state.over || d.simTime != e.time)
                report.warnings.push_back(At(i, e.time) + "end marker does not match the run (over " +
                                          (d.state.over ? "at " + std::to_string(d.simTime) + " ms" : "not reached") +
                                          ")");
            continue;
        }
        if (!IsKnownTapeCode(e.code)) {
            report.warnings.push_back(At(i, e.time) + "unknown event code " + std::to_string(e.code));
            continue;
        }
        const EventOutcome out = RaiseEventAt(d, e.code, e.time);
        if (!out.applied) report.warnings.push_back(At(i, e.time) + "event after the run was over");
        if ((e.code == kCodeShot || e.code == kCodeLaser) && !out.effective) {
            report.effective = false;
            report.warnings.push_back(At(i, e.time) + (e.code == kCodeShot ? "shot" : "laser") + " did not fire");
        }
    }
    report.state = d.state;
    report.simTime = d.simTime;
    report.over = d.state.over != 0;
    return report;
}

}  // namespace game
