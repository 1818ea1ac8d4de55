// Sizes derived from the field unit of a run (cols and rows). The simulation
// and the renderer both measure the field with these.
#pragma once

#include <algorithm>
#include <cstdint>

#include "run_state.h"

namespace game {

struct FieldGeometry {
    int64_t W;                    // field width
    int64_t H;                    // field height
    int64_t band;                 // max(3 rows, 70): the dragon's height and the ground band
    int64_t G;                    // ground line
    int64_t Rw;                   // raider cell width
    int64_t Rh;                   // raider cell height
    int64_t C;                    // base cell size
    int64_t baseTop;              // top edge of every base
    double baseLeft[kBaseCount];  // left edge of base k
};

inline FieldGeometry MeasureField(uint32_t cols, uint32_t rows) {
    FieldGeometry g{};
    const int64_t c = cols, r = rows;
    g.W = c * 22;
    g.H = r * 20;
    g.band = std::max<int64_t>(3 * r, 70);
    g.G = g.H - g.band + 8;
    g.Rw = std::max<int64_t>(c + 6, 22);
    g.Rh = std::max<int64_t>(r, 20);
    g.C = std::max<int64_t>(c / 5, 3);
    g.baseTop = g.H - g.band - 7 * g.C - 10;
    const double M = static_cast<double>(g.W) * 0.07;
    const double S = (static_cast<double>(g.W) - 2 * M) * 0.25;
    for (int k = 0; k < kBaseCount; ++k) g.baseLeft[k] = M + (k + 0.5) * S - 6.0 * static_cast<double>(g.C);
    return g;
}

inline FieldGeometry MeasureField(const RunState& s) { return MeasureField(s.cols, s.rows); }

// Left and top edge of raider cell (row, col) of the grid.
inline double RaiderLeft(const RunState& s, const FieldGeometry& g, int col) {
    return static_cast<double>(s.formX) + static_cast<double>(col * (g.Rw + 10));
}
inline double RaiderTop(const RunState& s, const FieldGeometry& g, int row) {
    return static_cast<double>(s.formY) + static_cast<double>(row * (g.Rh + 8));
}

}  // namespace game
