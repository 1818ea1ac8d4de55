// Moving the shot slots four at a time, for the simulation's step: every busy
// shot moves by its vy, and the same sweep marks the ones that may meet
// something, so that only those go through the exact tests.
#pragma once

#include <cstdint>

#include "run_state.h"

namespace game {

// Where a shot may meet something, as floats (a shot's place is one). The
// bounds may be generous: the exact tests decide.
struct ShotBounds {
    float top, bottom;            // above top or below bottom, the shot leaves the field
    float basesTop, basesBottom;  // the band of the bases
    // The box that a shot of each kind may meet, indexed by fromPlayer.
    float left[2], right[2], boxTop[2], boxBottom[2];
};

// The lanes whose byte is not 0, lane i as bit i.
uint32_t LanesSet(const uint8_t (&bytes)[kShotLanes]);

// Moves the shot in each lane of `busy` by its vy (one float sum) and returns
// those lanes whose shot is now above `top` or below `bottom`, in the bases'
// band, or in the box of its kind; `player` has the lanes of player shots.
// The other lanes are left as they are.
uint32_t MoveShots(ShotSlots& shots, uint32_t busy, uint32_t player, const ShotBounds& b);

// The same, one lane after the other: what MoveShots does on a machine
// without SSE2, and what it is tested against.
uint32_t MoveShotsOneByOne(ShotSlots& shots, uint32_t busy, uint32_t player, const ShotBounds& b);

}  // namespace game
