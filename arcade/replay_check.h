// Checking a board record the way anyone can: fetch its transaction again,
// take the tape that the signed hash stands for, replay it from the entry id
// and compare the score. The board itself does not do this.
#pragma once

#include <cstdint>
#include <string>

#include "arcade/board.h"

namespace arcade {

struct ReplayCheck {
    bool checked = false;  // false: `problem` says why the tape could not be replayed
    bool match = false;    // the replayed score equals the recorded one
    int64_t replayed = 0;
    std::string problem;
};

ReplayCheck ReplayBoardRecord(const BoardEntry& entry);

}  // namespace arcade
