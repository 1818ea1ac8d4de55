// The state of one run of the game: plain data that the simulation advances
// and the renderer and HUD read. Positions are playfield pixels (origin top
// left, y down) held as 32-bit floats; times are run-clock milliseconds.
#pragma once

#include <cstdint>
#include <random>

namespace game {

inline constexpr int kRaiderRows = 5;
inline constexpr int kRaiderCols = 8;
inline constexpr int kShotSlots = 18;
inline constexpr int kBaseCount = 4;
inline constexpr int kBaseRows = 7;
inline constexpr int kBaseCols = 12;
inline constexpr int kMaxLaser = 3;
inline constexpr uint64_t kStepMs = 16;

// One shot: what a slot holds.
struct Shot {
    float x = 0;
    float y = 0;
    float vy = 0;  // pixels per step
    uint8_t fromPlayer = 0;
    uint8_t active = 0;
};

// The shot slots, held as an array per field (slot i is index i of each) so
// that a step moves and tests four at a time. The arrays run to kShotSlots
// rounded up to a whole four; the lanes past it are never busy.
inline constexpr int kShotLanes = (kShotSlots + 3) / 4 * 4;

struct ShotSlots {
    float x[kShotLanes] = {};
    float y[kShotLanes] = {};
    float vy[kShotLanes] = {};
    uint8_t fromPlayer[kShotLanes] = {};
    uint8_t active[kShotLanes] = {};
};

inline Shot ShotAt(const ShotSlots& shots, int slot) {
    return {shots.x[slot], shots.y[slot], shots.vy[slot], shots.fromPlayer[slot], shots.active[slot]};
}

inline void PutShot(ShotSlots& shots, int slot, const Shot& shot) {
    shots.x[slot] = shot.x;
    shots.y[slot] = shot.y;
    shots.vy[slot] = shot.vy;
    shots.fromPlayer[slot] = shot.fromPlayer;
    shots.active[slot] = shot.active;
}

struct RunState {
    uint8_t alive[kRaiderRows][kRaiderCols] = {};  // row 0 at the top
    uint32_t coin = 0;                             // coin index of this wave (0 on stations)
    int32_t wave = 1;
    int32_t kills = 0;
    int32_t lives = 3;
    int32_t laser = 1;
    int64_t score = 0;
    float formX = 18;
    float formY = 18;
    float formDir = 1;  // +1 or -1; the station's direction too
    float dragonX = 0;  // centre of the dragon
    uint8_t leftHeld = 0;
    uint8_t rightHeld = 0;
    float stationX = 40;
    float stationY = 20;
    float stationW = 140;
    float stationH = 64;
    int32_t stationHp = 0;
    int32_t stationMaxHp = 0;
    uint8_t capsuleActive = 0;
    float capsuleX = 0;  // centre x
    float capsuleY = 0;  // top y
    float laserX = 0;
    uint64_t laserShownUntil = 0;
    uint64_t laserReadyAt = 0;
    ShotSlots shots;
    uint8_t baseCells[kBaseCount][kBaseRows][kBaseCols] = {};  // 1 = solid
    uint8_t paused = 0;
    uint8_t dying = 0;
    uint8_t repairing = 0;
    uint8_t over = 0;
    int32_t repairBase = -1;
    int32_t repairInterval = 80;
    uint64_t diedAt = 0;
    uint64_t respawnAt = 0;
    uint64_t repairNextAt = 0;
    uint64_t repairEndsAt = 0;
    uint64_t nextStepAt = 0;
    uint64_t nextPlayerShotAt = 0;
    uint64_t nextEnemyVolleyAt = 0;
    uint32_t cols = 32;
    uint32_t rows = 32;
    std::mt19937 rng;
};

// The member initialisers above are the attract-screen values that hold
// before the first run; `RunState{}` is that state.

}  // namespace game
