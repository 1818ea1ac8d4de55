// The fixed tables of the game: the 15-wave cycle, the coin raiders, the three
// station kinds and the shape of a fresh base.
#pragma once

#include <cstdint>

#include "run_state.h"

namespace game {

inline constexpr int kWaveCycle = 15;

struct WaveInfo {
    int kind;       // 0 raiders, 1..3 station kind
    int coinIndex;  // -1 on station waves
    const char* label;
};

struct Rgb {
    uint8_t r, g, b;
};

struct CoinInfo {
    const char* ticker;
    Rgb colour;  // drawn when the raider image is missing
    int imageId;
};

struct StationInfo {
    int width;
    int height;
    int hitPoints;
    int movePerStep;
    int dropOnReversal;
    int moveIntervalMs;
    int fireIntervalMs;
    int volleyShots;
};

inline constexpr int kCoinCount = 12;

extern const WaveInfo kWaveTable[kWaveCycle];
extern const CoinInfo kCoinTable[kCoinCount];
extern const StationInfo kStationTable[4];  // index by kind; row 0 unused
extern const char* const kBaseMask[kBaseRows];

// Row of the wave table for a wave number; numbers below 1 count as 1. Inline:
// the simulation asks for it several times in every step.
inline const WaveInfo& WaveRow(int32_t wave) {
    if (wave < 1) wave = 1;
    return kWaveTable[(wave - 1) % kWaveCycle];
}

inline bool BaseMaskSolid(int row, int col) { return kBaseMask[row][col] == '#'; }

}  // namespace game
