/*
 * Drives a run from clock readings and keys: each input first catches the simulation up in whole
 * 16 ms steps to the elapsed run time, then is applied, and is appended to the tape if it took
 * effect and taping is on. Elapsed time is the clock reading less runStartTick, which a resume
 * moves forward by the paused span. The end of the run is noticed after each catch-up or event and
 * handed to FinishRun.
 */
#include "run_driver.h"

#include "base/hash.h"
#include "simulation.h"

namespace game {
namespace {

bool Running(const RunDriver& d) { return d.phase == RunPhase::Playing && !d.state.paused && !d.state.over; }

// A reading earlier than the start counts as 0 instead of wrapping the unsigned difference.
uint64_t Elapsed(const RunDriver& d, uint64_t now) { return now > d.runStartTick ? now - d.runStartTick : 0; }

}  // namespace

uint32_t RunSeed(std::string_view enterTxid) {
    const base::Hash256 digest = base::Sha256(TrimLower(enterTxid));
    return static_cast<uint32_t>(digest[0]) | static_cast<uint32_t>(digest[1]) << 8 |
           static_cast<uint32_t>(digest[2]) << 16 | static_cast<uint32_t>(digest[3]) << 24;
}

void StartRun(RunDriver& d, int32_t fieldUnit, uint64_t now) {
    // A shell run's field is square: the unit serves as both cols and rows.
    BeginRun(d, RunSeed(d.enterTxid), fieldUnit, fieldUnit, now);
}

void BeginRun(RunDriver& d, uint32_t seed, int32_t cols, int32_t rows, uint64_t now) {
    NewRun(d.state, seed, cols, rows);
    d.simTime = 0;
    d.runStartTick = now;
    d.pauseStartTick = 0;
    ResetTape(d.tape, cols, rows);
    d.leftKeyDown = 0;
    d.rightKeyDown = 0;
    d.phase = RunPhase::Playing;
    d.recordTxid.clear();
    d.recordPending = 0;
    d.pendingScore = 0;
}

bool FinishRun(RunDriver& d) {
    // The phase check hands off the end, and writes the end marker, at most once per run.
    if (d.phase != RunPhase::Playing) return false;
    d.pendingScore = d.state.score;
    d.phase = RunPhase::Finished;
    if (d.keepTape) AppendTapeEntry(d.tape, d.simTime, kCodeEndOfRun);
    d.recordPending = 1;
    return true;
}

bool CatchUpTo(RunDriver& d, uint64_t elapsed) {
    // Events come closer together than steps: most find no step due.
    if (!Running(d) || d.simTime + kStepMs > elapsed) return false;
    // Only whole steps are taken: with simTime 32 and elapsed 75 the run steps to 48 and 64 and
    // stops at 64.
    d.simTime = StepSimulationTo(d.state, d.simTime, elapsed);
    return d.state.over ? FinishRun(d) : false;
}

bool CatchUp(RunDriver& d, uint64_t now) { return CatchUpTo(d, Elapsed(d, now)); }

EventOutcome RaiseEventAt(RunDriver& d, int32_t code, uint64_t elapsed) {
    EventOutcome out;
    out.finished = CatchUpTo(d, elapsed);
    // The catch-up may have ended the run, so Running is tested again; out.finished still reports
    // that end.
    if (!Running(d)) return out;
    bool effective = true;
    switch (code) {
        case kCodeLeftDown:
        case kCodeLeftUp:
            SetMove(d.state, -1, code == kCodeLeftDown);
            break;
        case kCodeRightDown:
        case kCodeRightUp:
            SetMove(d.state, +1, code == kCodeRightDown);
            break;
        case kCodeShot:
            effective = FirePlayerShot(d.state, d.simTime);
            break;
        case kCodeLaser:
            effective = FireLaser(d.state, d.simTime);
            break;
        default:
            return out;
    }
    out.applied = true;
    out.effective = effective;
    // Only an event that took effect is taped, so a shot refused by the cooldown never reaches the
    // tape.
    out.recorded = effective && d.keepTape && AppendTapeEntry(d.tape, d.simTime, code);
    // When the catch-up already finished the run, FinishRun returns false here, and the || keeps
    // that earlier finish reported.
    if (d.state.over) out.finished = FinishRun(d) || out.finished;
    return out;
}

EventOutcome RaiseEvent(RunDriver& d, int32_t code, uint64_t now) { return RaiseEventAt(d, code, Elapsed(d, now)); }

bool PollMovementKeys(RunDriver& d, HeldKeys physical, uint64_t now) {
    bool finished = false;
    if (Running(d) && physical.left != static_cast<bool>(d.leftKeyDown)) {
        d.leftKeyDown = physical.left;
        finished = RaiseEvent(d, physical.left ? kCodeLeftDown : kCodeLeftUp, now).finished || finished;
    }
    // Running is tested again because the left key's event may have ended the run.
    if (Running(d) && physical.right != static_cast<bool>(d.rightKeyDown)) {
        d.rightKeyDown = physical.right;
        finished = RaiseEvent(d, physical.right ? kCodeRightDown : kCodeRightUp, now).finished || finished;
    }
    return finished;
}

void PauseRun(RunDriver& d, uint64_t now) {
    d.pauseStartTick = now;
    d.state.paused = 1;
}

bool ResumeRun(RunDriver& d, HeldKeys physical, uint64_t now) {
    // Moving the start on by the paused span freezes elapsed time across the pause: paused at
    // 10000 and resumed at 13000, the start moves on by 3000.
    d.runStartTick += now > d.pauseStartTick ? now - d.pauseStartTick : 0;
    d.pauseStartTick = 0;
    d.state.paused = 0;
    // Movement keys that changed during the pause raise their events now.
    return PollMovementKeys(d, physical, now);
}

bool TimerTick(RunDriver& d, HeldKeys physical, uint64_t now) {
    if (d.phase != RunPhase::Playing || d.state.paused) return false;
    const bool finished = CatchUp(d, now);
    return PollMovementKeys(d, physical, now) || finished;
}

KeyOutcome HandleKey(RunDriver& d, GameKey key, bool down, HeldKeys physical, uint64_t now) {
    KeyOutcome out;
    if (d.phase != RunPhase::Playing) return out;
    if (key == GameKey::Pause) {
        if (!down) return out;
        if (d.state.paused) {
            out.resumed = true;
            out.finished = ResumeRun(d, physical, now);
        } else {
            out.paused = true;
            PauseRun(d, now);
        }
        return out;
    }
    // While paused, only Pause is handled; the key flags stay as they were for ResumeRun to
    // reconcile.
    if (d.state.paused) return out;
    uint8_t* flag = key == GameKey::Left ? &d.leftKeyDown : key == GameKey::Right ? &d.rightKeyDown : nullptr;
    if (flag) {
        // Auto-repeat of a held arrow adds nothing; a release only counts once.
        if (down == static_cast<bool>(*flag)) return out;
        *flag = down;
        const bool left = key == GameKey::Left;
        const int32_t code = down ? (left ? kCodeLeftDown : kCodeRightDown) : (left ? kCodeLeftUp : kCodeRightUp);
        out.finished = RaiseEvent(d, code, now).finished;
        return out;
    }
    if (!down || (key != GameKey::Fire && key != GameKey::Laser)) return out;
    // Presses while dying or repairing raise no event, so they cause no catch-up either.
    if (d.state.dying || d.state.repairing) return out;
    out.finished = RaiseEvent(d, key == GameKey::Fire ? kCodeShot : kCodeLaser, now).finished;
    return out;
}

}  // namespace game
