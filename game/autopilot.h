// A scripted player: plays one run through the run driver exactly as the shell
// would feed it (key presses between 16 ms timer ticks, auto-repeat, stalls of
// the UI thread, pauses, keys released behind the window's back), so its tape
// is a realistic one. The same options always give the same tape.
#pragma once

#include <cstdint>
#include <string>

#include "run_driver.h"

namespace game {

struct AutoplayOptions {
    std::string entryTxid;
    int32_t fieldUnit = 32;
    uint32_t seed = 1;                // the player's own choices, not the run's seed
    uint64_t maxMs = 30 * 60 * 1000;  // run time after which the player stops pressing keys
};

// Plays until the run is over; after maxMs of run time the player stops
// pressing keys and the run plays itself out. Returns the driver as the run
// left it (its tape, state and phase).
RunDriver Autoplay(const AutoplayOptions& options);

}  // namespace game
