// Watching a recorded run: its tape replayed from its entry id in the run's
// own time, as far as a frame clock has taken it, at 1, 2, 4 or 8 times the
// speed it was played, held still, or played out at once. Entries are
// applied and steps taken exactly as the replay check applies and takes them
// (replay.h), so a watched run ends in the state ReplayTape reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "run_driver.h"
#include "tape.h"

namespace game {

inline constexpr int kWatchSpeeds[] = {1, 2, 4, 8};

struct Watch {
    RunDriver run;  // the replayed run, drawn as a live one is
    InputTape tape;
    size_t next = 0;      // the next entry to apply
    size_t followed = 0;  // the entries a replay follows (FollowedEntries)
    size_t horizon = 0;   // the first entry from `next` on that catches the run up
    uint64_t clock = 0;   // the run time the watch has reached, ms
    uint64_t endsAt = 0;  // the run time by which every followed entry has been applied
    int speed = 1;
    bool paused = false;
    bool ended = false;
};

// Begins watching `tape` played from `entryTxid`: at 1x, with the entries
// of time 0 applied.
void StartWatch(Watch& w, std::string_view entryTxid, InputTape tape);

// Moves the watch on by `frameMs` of the frame clock times its speed;
// nothing while paused or once ended. True when this call reached the end.
bool AdvanceWatch(Watch& w, uint64_t frameMs);

// Moves the watch to run time `runMs`, or to its end if that comes first.
// True when this call reached the end.
bool WatchTo(Watch& w, uint64_t runMs);

// Plays the rest of the tape at once, paused or not: the final frame.
bool JumpToEnd(Watch& w);

}  // namespace game
