/*
 * Defines the fixed game data: a wave cycle of twelve raider waves with a station wave after every
 * fourth, the coin raiders with their fallback colours and image ids, per-kind station stats, and
 * the outline of a fresh base.
 */
#include "tables.h"

namespace game {

// The raider waves use coin indices 0..11 once each, in coin-table order.
const WaveInfo kWaveTable[kWaveCycle] = {
    {0, 0, "AVAX"}, {0, 1, "DOT"},  {0, 2, "SOL"},  {0, 3, "ADA"},  {1, -1, "SWIFT SAT"},
    {0, 4, "XLM"},  {0, 5, "LINK"}, {0, 6, "LTC"},  {0, 7, "BNB"},  {2, -1, "SPACE BANK"},
    {0, 8, "DOGE"}, {0, 9, "XRP"},  {0, 10, "ETH"}, {0, 11, "BTC"}, {3, -1, "BIS STATION"},
};

const CoinInfo kCoinTable[kCoinCount] = {
    {"AVAX", {232, 65, 66}, 120},  {"DOT", {230, 0, 122}, 119},   {"SOL", {20, 241, 149}, 116},
    {"ADA", {0, 51, 173}, 117},    {"XLM", {200, 210, 220}, 122}, {"LINK", {55, 91, 210}, 121},
    {"LTC", {164, 176, 196}, 114}, {"BNB", {243, 186, 47}, 118},  {"DOGE", {196, 164, 48}, 113},
    {"XRP", {56, 96, 196}, 115},   {"ETH", {98, 126, 234}, 111},  {"BTC", {247, 147, 26}, 110},
};

// Row 0 is all zero, so station kinds 1..3 index the table directly.
const StationInfo kStationTable[4] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {168, 72, 18, 16, 10, 70, 860, 2},
    {220, 100, 36, 8, 14, 130, 740, 2},
    {248, 118, 60, 11, 16, 95, 520, 4},
};

// A '#' marks a solid cell; rows are read top to bottom.
const char* const kBaseMask[kBaseRows] = {
    "..########..", ".##########.", "############", "############", "############", "####....####", "###......###",
};

// Wave 16 gives (16 - 1) % 15 = 0, the first row again; clamping first keeps the index from going
// negative.
const WaveInfo& WaveRow(int32_t wave) {
    if (wave < 1) wave = 1;
    return kWaveTable[(wave - 1) % kWaveCycle];
}

}  // namespace game
