// The run driver: ties the simulation to a millisecond clock and to key
// presses, records every effective input on the tape and notices the end of
// the run. Times passed in are readings of a monotonic millisecond clock; the
// shell supplies them, and replay and the autopilot supply their own.
//
// Functions that may end the run return true when they did; the caller then
// does the game-over hand-off of its own (saving the score, the jingle, the
// status line).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "run_state.h"
#include "tape.h"

namespace game {

enum class RunPhase : int { Idle = 0, Playing = 1, Finished = 2, Recorded = 3 };

struct RunDriver {
    RunState state;
    RunPhase phase = RunPhase::Idle;
    uint64_t simTime = 0;         // ms since the run began; a multiple of 16
    uint64_t runStartTick = 0;    // clock reading at the start, moved on by every pause
    uint64_t pauseStartTick = 0;  // 0 when not paused
    uint8_t leftKeyDown = 0;      // the driver's own view of the movement keys
    uint8_t rightKeyDown = 0;
    int64_t pendingScore = 0;
    uint8_t recordPending = 0;
    std::string enterTxid;
    std::string recordTxid;
    InputTape tape;
    // False while replaying a tape: the events come from it, so writing them
    // down again would only cost time and memory.
    bool keepTape = true;
};

// Keys the driver reacts to; the shell maps its key codes onto these.
enum class GameKey { Left, Right, Fire, Laser, Pause, Other };

// The physical state of the two movement keys as the shell last saw it.
struct HeldKeys {
    bool left = false;
    bool right = false;
};

struct EventOutcome {
    bool applied = false;    // the event reached the running game
    bool effective = false;  // ... and took effect (a shot or laser fired)
    bool recorded = false;   // ... and went onto the tape
    bool finished = false;   // the run ended during this call
};

struct KeyOutcome {
    bool paused = false;
    bool resumed = false;
    bool finished = false;
};

// The run seed: SHA-256 of the trimmed, lower-cased entry transaction id; the
// first four digest bytes read little-endian.
uint32_t RunSeed(std::string_view enterTxid);

// Starts a run seeded from d.enterTxid on a field of unit N.
void StartRun(RunDriver& d, int32_t fieldUnit, uint64_t now);
// The same with the seed and field given, as a replay needs.
void BeginRun(RunDriver& d, uint32_t seed, int32_t cols, int32_t rows, uint64_t now);

// Advances the simulation in 16 ms steps to the present (or to a given run
// time), without a cap on the number of steps.
bool CatchUp(RunDriver& d, uint64_t now);
bool CatchUpTo(RunDriver& d, uint64_t elapsed);

// Raises one input event: catch up, then apply and record it.
EventOutcome RaiseEvent(RunDriver& d, int32_t code, uint64_t now);
EventOutcome RaiseEventAt(RunDriver& d, int32_t code, uint64_t elapsed);

// Raises movement events for keys whose physical state differs from the
// driver's view (a key released while another window had the focus).
bool PollMovementKeys(RunDriver& d, HeldKeys physical, uint64_t now);

// Key-down (and auto-repeat) or key-up of the main window.
KeyOutcome HandleKey(RunDriver& d, GameKey key, bool down, HeldKeys physical, uint64_t now);

void PauseRun(RunDriver& d, uint64_t now);
bool ResumeRun(RunDriver& d, HeldKeys physical, uint64_t now);

// One tick of the 16 ms timer while playing: catch up, then poll the keys.
bool TimerTick(RunDriver& d, HeldKeys physical, uint64_t now);

// The driver's part of game over: keeps the score as pending, closes the
// tape with the end marker and asks for recording. False unless playing.
bool FinishRun(RunDriver& d);

}  // namespace game
