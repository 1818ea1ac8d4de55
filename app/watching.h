// Watching a recorded run in the main window's playfield: a board row's
// record (or one named by its id) fetched on a worker, or the player's own
// last run, replayed through the run's own simulation and drawn by the same
// renderer. Watching pays nothing, records nothing and leaves the player's
// run and the UI state as they were.
#pragma once

#include <cstdint>
#include <string>

#include "arcade/board.h"
#include "game/renderer.h"
#include "game/watch.h"

namespace app {

class MainWindow;

struct WatchSession {
    game::Watch watch;
    std::string txid;       // the record's; empty for the player's run before it is recorded
    std::string name;       // whose run it is, as the board names them
    int64_t recorded = 0;   // the score the record claims (the finished run's own score)
    uint64_t lastTick = 0;  // the frame clock when the watch last moved on
};

// How a watch asked for ended, for a caller waiting on it (the command line).
struct WatchEnd {
    enum class Kind { Ended, Stopped, Refused };
    Kind kind = Kind::Ended;
    std::string txid;
    int64_t recorded = 0;
    int64_t replayed = 0;
    std::string message;  // why, when refused
};

// The speed keys 1 to 4 give 1x, 2x, 4x and 8x; 0 for any other key number.
int WatchSpeedOfKey(int digit);
bool IsWatchSpeed(int speed);

// The record of transaction `txid`, watched at `speed` once a worker has
// fetched it. Refused with a status line while the window is working or
// during a run.
void WatchRecordById(MainWindow& w, const std::string& txid, int speed = 1);

// The run of a board row: the player's own last run from the window's
// memory (recorded or not), else the row's record; a score that never was
// recorded has no tape to watch.
void WatchBoardRow(MainWindow& w, const arcade::BoardEntry& row);

// The frame marks of a session.
game::ReplayMarks ReplayMarksOf(const WatchSession& session);

// The status line at the end of a replay: both scores and whether they match.
std::string WatchEndStatus(int64_t replayed, int64_t recorded);

// The one line a script reads when a watch ended:
// {"txid":…,"recorded":S,"replayed":S,"matches":true}
std::string WatchEndJson(const WatchEnd& end);

}  // namespace app
