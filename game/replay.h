// Replays an input tape the way the run driver applied it live, to check a
// recorded run's score. Each entry's time is taken as the driver's elapsed
// time when the event arrived: the run first advances in 16 ms steps to the
// largest multiple of 16 not above it (noticing the end of the run as the
// live catch-up does), then the event is applied.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run_driver.h"
#include "run_state.h"
#include "tape.h"

namespace game {

struct ReplayReport {
    RunState state;  // the state after the last entry
    uint64_t simTime = 0;
    bool over = false;
    bool effective = true;              // every recorded shot and laser took effect
    std::vector<std::string> warnings;  // where the tape is not what the driver records
};

// A replay follows a run's clock this far and no further, so a tape of a few
// bytes claiming weeks of play cannot hold a replay for minutes: four hours,
// far beyond any run played so far, cost about eight 30-minute replays. A
// later entry is a warning and ends the replay.
inline constexpr uint64_t kLongestReplayMs = 4ull * 60 * 60 * 1000;

ReplayReport ReplayTape(std::string_view entryTxid, const InputTape& tape);

// The parts of a replay that watching a run shares, so that a watched run
// takes exactly the steps the replay check takes.

// How many of the tape's entries a replay follows: all of them, or those
// before the first entry beyond kLongestReplayMs.
size_t FollowedEntries(const InputTape& tape);

// Whether applying the entry first brings the run up to the entry's time:
// every entry does but one of an unknown code, which is passed over.
bool CatchesUp(const TapeEntry& e);

// Applies one entry to a run begun from the tape's entry id: an end marker
// brings the run up to its time, an event is raised at its time, an unknown
// code is passed over.
EventOutcome ApplyTapeEntry(RunDriver& d, const TapeEntry& e);

}  // namespace game
