#include "simulation.h"

#include "shot_lanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace game {
namespace {

// ---- tunables ----------------------------------------------------------------

constexpr uint64_t kDyingMs = 2400;
constexpr uint64_t kRepairFirstCellMs = 180;
constexpr uint64_t kRepairMs = 2800;
constexpr uint64_t kFirstVolleyMs = 700;
constexpr uint64_t kPlayerShotCooldownMs = 220;
constexpr uint64_t kLaserShownMs = 220;
constexpr uint64_t kLaserCooldownMs = 480;
constexpr float kPlayerShotVy = -11.5f;
constexpr double kCapsuleFall = 2.4;
constexpr double kRaiderStep = 10;
constexpr double kRaiderDrop = 14;
constexpr double kEdge = 8;  // raiders and stations turn this far from the side
constexpr int kCapsuleKillEvery = 8;
constexpr int kStationCapsuleEvery = 8;  // hit points between two capsules
constexpr int kLaserStationDamage = 8;
constexpr double kLaserReach = 22;
constexpr double kCatchHalfWidth = 36;
constexpr double kDragonHalfWidth = 30;

// Every float field is written through this: one rounding from double. The
// one exception, a shot's move (MoveShots), is a float sum, which is the same.
inline float Store(double v) { return static_cast<float>(v); }

// ---- the field in double -----------------------------------------------------

// The field's sizes plus the bounds that the tests run for every shot and
// raider compare against, already in double (like the base geometry they come
// from, never rounded to float). All of it follows from the field unit alone,
// so a run measures it once (FieldOf) instead of every step. Erosion radii
// are 0 (player shots, raiders) and 1 (enemy shots).
struct Field : FieldGeometry {
    uint32_t cols, rows;                         // the unit it was measured for
    double cell;                                 // C
    double offBottom;                            // H + 20: a shot below this has left the field
    double dragonStep, dragonRight;              // a step of the dragon, and the right end of its way
    bool dragonWayFits;                          // the dragon's start, W / 2, lies on its way
    double dragonTop, dragonBottom;              // the band in which an enemy shot hits the dragon
    double gridWidth, gridHeight;                // from the grid's corner to the far edge of its last cell
    double pitchX, pitchY;                       // from a grid cell to the next one
    double inversePitchX, inversePitchY;         // see CellIndex
    double nearBasesTop[2], nearBasesBottom[2];  // by erosion radius, see NearBases
    double nearBaseLeft[2][kBaseCount];          // by erosion radius and base, see ErodeBase
    double nearBaseRight[2][kBaseCount];
    // The bounds that a shot's y (a float) meets, as floats that give the
    // same answers as the doubles above.
    float offTopF, offBottomF, dragonTopF, dragonBottomF;
    float nearBasesTopF[2], nearBasesBottomF[2];
};

// The least float at or above b, and the greatest at or below it: for a float
// y, b <= y exactly when AtLeast(b) <= y, and y <= b when y <= AtMost(b).
float FloatAtLeast(double b) {
    const float f = static_cast<float>(b);
    return f < b ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}
float FloatAtMost(double b) {
    const float f = static_cast<float>(b);
    return f > b ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}

Field MeasureBounds(uint32_t cols, uint32_t rows) {
    Field f{};
    static_cast<FieldGeometry&>(f) = MeasureField(cols, rows);
    f.cols = cols;
    f.rows = rows;
    const double C = static_cast<double>(f.C), baseTop = static_cast<double>(f.baseTop);
    f.cell = C;
    f.offBottom = static_cast<double>(f.H) + 20;
    f.dragonStep = std::max(0.34 * cols, 6.0);
    f.dragonRight = static_cast<double>(f.W) - 28;
    f.dragonWayFits = 28 <= static_cast<double>(f.W) / 2 && static_cast<double>(f.W) / 2 <= f.dragonRight;
    f.dragonTop = static_cast<double>(f.G) + 8;
    f.dragonBottom = static_cast<double>(f.G) + 8 + 0.55 * static_cast<double>(f.band);
    f.gridWidth = static_cast<double>((kRaiderCols - 1) * (f.Rw + 10) + f.Rw);
    f.gridHeight = static_cast<double>((kRaiderRows - 1) * (f.Rh + 8) + f.Rh);
    f.pitchX = static_cast<double>(f.Rw + 10);
    f.pitchY = static_cast<double>(f.Rh + 8);
    f.inversePitchX = 1 / f.pitchX;
    f.inversePitchY = 1 / f.pitchY;
    // Generous by a whole cell on every side: the cell index worked out in
    // ErodeBase is the exact test, these only spare it the divisions.
    for (int radius = 0; radius < 2; ++radius) {
        f.nearBasesTop[radius] = baseTop - (radius + 2) * C;
        f.nearBasesBottom[radius] = baseTop + (kBaseRows + radius + 1) * C;
        for (int k = 0; k < kBaseCount; ++k) {
            f.nearBaseLeft[radius][k] = f.baseLeft[k] - (radius + 2) * C;
            f.nearBaseRight[radius][k] = f.baseLeft[k] + (kBaseCols + radius + 1) * C;
        }
    }
    f.offTopF = FloatAtLeast(-20);
    f.offBottomF = FloatAtMost(f.offBottom);
    f.dragonTopF = FloatAtLeast(f.dragonTop);
    f.dragonBottomF = FloatAtMost(f.dragonBottom);
    for (int radius = 0; radius < 2; ++radius) {
        f.nearBasesTopF[radius] = FloatAtLeast(f.nearBasesTop[radius]);
        f.nearBasesBottomF[radius] = FloatAtMost(f.nearBasesBottom[radius]);
    }
    return f;
}

// The field of this run's unit; the last one measured is kept, as a replay
// asks for the same one every step.
const Field& FieldOf(const RunState& s) {
    thread_local Field field = MeasureBounds(s.cols, s.rows);
    if (field.cols != s.cols || field.rows != s.rows) field = MeasureBounds(s.cols, s.rows);
    return field;
}

// ---- grid and bases ----------------------------------------------------------

struct Box {
    bool exists = false;
    double left = 0, right = 0, top = 0, bottom = 0;
};

// A row of the grid as one word: byte c is alive[row][c] (0 or 1).
uint64_t RowWord(const RunState& s, int row) {
    uint64_t word;
    std::memcpy(&word, s.alive[row], sizeof word);
    return word;
}

// Live raiders: the bytes of all rows added up in one multiply per row.
int CountAlive(const RunState& s) {
    static_assert(sizeof(s.alive[0]) == sizeof(uint64_t), "a grid row is one word");
    int n = 0;
    for (int r = 0; r < kRaiderRows; ++r) n += static_cast<int>((RowWord(s, r) * 0x0101010101010101ull) >> 56);
    return n;
}

// Byte index of the lowest and highest set byte of a non-zero word, in
// memory order (the machine is little-endian, as std::memcpy above assumes).
int LowestByte(uint64_t word) { return std::countr_zero(word) / 8; }
int HighestByte(uint64_t word) { return 7 - std::countl_zero(word) / 8; }

Box GridBox(const RunState& s, const FieldGeometry& g) {
    // Cell edges grow with the row and column index, so the box spans the
    // outermost live rows and columns.
    static_assert(std::endian::native == std::endian::little, "grid rows are read as little-endian words");
    int minRow = kRaiderRows, maxRow = -1;
    uint64_t columns = 0;
    for (int r = 0; r < kRaiderRows; ++r) {
        const uint64_t word = RowWord(s, r);
        if (!word) continue;
        minRow = std::min(minRow, r);
        maxRow = r;
        columns |= word;
    }
    if (maxRow < 0) return {};
    return {true, RaiderLeft(s, g, LowestByte(columns)),
            RaiderLeft(s, g, HighestByte(columns)) + static_cast<double>(g.Rw), RaiderTop(s, g, minRow),
            RaiderTop(s, g, maxRow) + static_cast<double>(g.Rh)};
}

// Clears every solid cell of base k within `radius` cells of the cell under
// (x, y) and says whether any was cleared. The cell index truncates toward
// zero, so a point less than a cell above or left of a base still lands on
// row or column 0; the block is centred on that index even when the centre
// cell itself lies outside the base.
bool ErodeBase(RunState& s, const Field& f, int k, double x, double y, int radius) {
    // A cheap, generous test first; the exact index below decides.
    if (x < f.nearBaseLeft[radius][k] || x > f.nearBaseRight[radius][k]) return false;
    // The conversion to int truncates toward zero; the tests before the call
    // keep both quotients within a few cells of the base.
    const double C = f.cell;
    const int c0 = static_cast<int>((x - f.baseLeft[k]) / C);
    const int r0 = static_cast<int>((y - static_cast<double>(f.baseTop)) / C);
    if (r0 < -radius || r0 > kBaseRows - 1 + radius || c0 < -radius || c0 > kBaseCols - 1 + radius) return false;
    bool cleared = false;
    for (int r = std::max(r0 - radius, 0); r <= std::min(r0 + radius, kBaseRows - 1); ++r) {
        for (int c = std::max(c0 - radius, 0); c <= std::min(c0 + radius, kBaseCols - 1); ++c) {
            if (!s.baseCells[k][r][c]) continue;
            s.baseCells[k][r][c] = 0;
            cleared = true;
        }
    }
    return cleared;
}

// Every base has the same top: a point well clear of their rows touches none
// of them (a generous test without a division; ErodeBase is exact).
bool NearBases(const Field& f, double y, int radius) {
    return f.nearBasesTop[radius] <= y && y <= f.nearBasesBottom[radius];
}
bool NearBases(const Field& f, float y, int radius) {
    return f.nearBasesTopF[radius] <= y && y <= f.nearBasesBottomF[radius];
}

// y is a raider's bottom (double) or a shot's place (float).
template <class Y>
bool ErodeBases(RunState& s, const Field& f, double x, Y y, int radius) {
    if (!NearBases(f, y, radius)) return false;
    bool cleared = false;
    for (int k = 0; k < kBaseCount; ++k) cleared = ErodeBase(s, f, k, x, y, radius) || cleared;
    return cleared;
}

// Restores one missing cell of a base: bottom row first, left to right.
void RestoreOneCell(RunState& s, int k) {
    for (int r = kBaseRows - 1; r >= 0; --r) {
        for (int c = 0; c < kBaseCols; ++c) {
            if (BaseMaskSolid(r, c) && !s.baseCells[k][r][c]) {
                s.baseCells[k][r][c] = 1;
                return;
            }
        }
    }
}

void RestoreBase(RunState& s, int k) {
    for (int r = 0; r < kBaseRows; ++r)
        for (int c = 0; c < kBaseCols; ++c)
            if (BaseMaskSolid(r, c)) s.baseCells[k][r][c] = 1;
}

// ---- shots, lives and capsules -----------------------------------------------

void ClearShots(RunState& s) { std::memset(s.shots.active, 0, sizeof s.shots.active); }

// A free slot takes the shot; with all slots busy the shot is not fired.
bool AddShot(RunState& s, double x, double y, double vy, bool fromPlayer) {
    for (int i = 0; i < kShotSlots; ++i) {
        if (s.shots.active[i]) continue;
        PutShot(s.shots, i, {Store(x), Store(y), Store(vy), static_cast<uint8_t>(fromPlayer), 1});
        return true;
    }
    return false;
}

void LoseLife(RunState& s, uint64_t t) {
    ClearShots(s);
    s.lives -= 1;
    s.diedAt = t;
    s.respawnAt = t + kDyingMs;
    s.dying = 1;
    s.capsuleActive = 0;
}

void StartCapsule(RunState& s, double x, double y) {
    s.capsuleActive = 1;
    s.capsuleX = Store(x);
    s.capsuleY = Store(y);
}

// Hit points first: on raider waves they are 0, and the test runs for every
// player shot of every step.
bool StationUp(const RunState& s) { return s.stationHp > 0 && WaveKind(s) != 0; }

void PlaceStation(RunState& s, const FieldGeometry& g, int kind) {
    const StationInfo& st = kStationTable[kind];
    s.stationW = static_cast<float>(st.width);
    s.stationH = static_cast<float>(st.height);
    s.stationMaxHp = st.hitPoints;
    s.stationX = Store((static_cast<double>(g.W) - s.stationW) / 2);
    s.stationY = 20;
}

void HitStation(RunState& s, int damage) {
    const int32_t before = s.stationHp;
    s.stationHp = std::max(s.stationHp - damage, 0);
    s.score += static_cast<int64_t>(s.wave) * 25;
    if (before / kStationCapsuleEvery != s.stationHp / kStationCapsuleEvery && !s.capsuleActive && s.laser < kMaxLaser)
        StartCapsule(s, static_cast<double>(s.stationX) + s.stationW / 2.0,
                     static_cast<double>(s.stationY) + s.stationH);
}

int64_t RaiderScore(const RunState& s, int row) { return (static_cast<int64_t>(s.wave) + 20 - 4 * row) * 5; }

// ---- the phases of a step ----------------------------------------------------

void StepDying(RunState& s, const FieldGeometry& g, uint64_t t) {
    if (t < s.respawnAt) return;
    s.dying = 0;
    if (s.lives < 1) {
        s.over = 1;
        return;
    }
    ClearShots(s);
    s.capsuleActive = 0;
    s.dragonX = Store(static_cast<double>(g.W) / 2);
    if (StationUp(s)) {
        PlaceStation(s, g, WaveKind(s));  // hit points are kept
        s.formDir = 1;
        return;
    }
    const Box b = GridBox(s, g);
    if (b.exists && b.bottom >= static_cast<double>(g.G))
        s.formY = Store(s.formY - (b.bottom - static_cast<double>(g.G) + 48));
}

void StepRepair(RunState& s, uint64_t t) {
    // The one-cell restore runs before the end test of the same step.
    if (s.repairBase >= 0 && t >= s.repairNextAt && MissingBaseCells(s, s.repairBase) > 0) {
        RestoreOneCell(s, s.repairBase);
        s.repairNextAt = t + static_cast<uint64_t>(s.repairInterval);
    }
    if (t < s.repairEndsAt) return;
    if (s.repairBase >= 0) RestoreBase(s, s.repairBase);
    s.wave += 1;
    s.repairing = 0;
    s.repairBase = -1;
    StartWave(s, t);
}

void MoveDragon(RunState& s, const Field& g) {
    const int direction = (s.rightHeld ? 1 : 0) - (s.leftHeld ? 1 : 0);
    // Where the dragon's way fits the field, standing still is a move of 0
    // that the bounds leave alone, so the keys (which change too often to be
    // guessed) need no branch. A field too narrow for the way keeps the
    // dragon where it is instead.
    if (!g.dragonWayFits && direction == 0) return;
    double x = s.dragonX + g.dragonStep * direction;
    x = std::max(x, 28.0);
    x = std::min(x, g.dragonRight);
    s.dragonX = Store(x);
}

void MoveStation(RunState& s, const FieldGeometry& g, uint64_t t) {
    const StationInfo& st = kStationTable[WaveKind(s)];
    const double candidate = s.stationX + st.movePerStep * static_cast<double>(s.formDir);
    if (candidate < kEdge || candidate + s.stationW > static_cast<double>(g.W) - kEdge) {
        s.formDir = -s.formDir;
        s.stationY = Store(static_cast<double>(s.stationY) + st.dropOnReversal);
    } else {
        s.stationX = Store(candidate);
    }
    if (static_cast<double>(s.stationY) + s.stationH >= static_cast<double>(g.G)) LoseLife(s, t);
}

void MoveRaiders(RunState& s, const Field& g, uint64_t t) {
    const Box b = GridBox(s, g);
    if (!b.exists) return;
    const double step = kRaiderStep * s.formDir;
    const double right = static_cast<double>(g.W) - kEdge;
    if ((step > 0 && b.right + step > right) || (step < 0 && b.left + step < kEdge)) {
        s.formDir = -s.formDir;
        s.formY = Store(s.formY + kRaiderDrop);
        if (b.left < kEdge) s.formX = Store(s.formX + (kEdge - b.left));
        if (b.right > right) s.formX = Store(s.formX - (b.right - right));
    } else {
        s.formX = Store(s.formX + step);
    }
    // Each raider's bottom centre eats into whatever base it reaches. A row
    // shares one height, and for most of a wave that is far above the bases.
    const double halfW = static_cast<double>(g.Rw) / 2;
    for (int r = 0; r < kRaiderRows; ++r) {
        const double bottom = RaiderTop(s, g, r) + static_cast<double>(g.Rh);
        if (!NearBases(g, bottom, 0)) continue;
        for (int c = 0; c < kRaiderCols; ++c)
            if (s.alive[r][c]) ErodeBases(s, g, RaiderLeft(s, g, c) + halfW, bottom, 0);
    }
    const Box after = GridBox(s, g);
    if (after.exists && after.bottom >= static_cast<double>(g.G) && !s.dying && !s.repairing && !s.over) LoseLife(s, t);
}

void FireVolley(RunState& s, const FieldGeometry& g) {
    const int kind = WaveKind(s);
    if (StationUp(s)) {
        const double cx = s.stationX + s.stationW / 2.0;
        const double y = static_cast<double>(s.stationY) + s.stationH;
        const double vy = 0.12 * s.wave + 4.6;
        // Slot order matters: centre, left, right, far left.
        AddShot(s, cx, y, vy, false);
        if (kind == 1 || kind == 3) AddShot(s, cx - 28, y, vy, false);
        if (kind == 2 || kind == 3) AddShot(s, cx + 32, y, vy + 0.3, false);
        if (kind == 3) AddShot(s, cx - 56, y, vy - 0.2, false);
        return;
    }
    uint32_t candidates[kRaiderCols];
    uint32_t n = 0;
    for (int c = 0; c < kRaiderCols; ++c) {
        for (int r = kRaiderRows - 1; r >= 0; --r) {
            if (!s.alive[r][c]) continue;
            candidates[n++] = static_cast<uint32_t>(r + 16 * c);
            break;
        }
    }
    if (n == 0) return;
    // The draw is taken even when every slot is busy and the shot is lost.
    const uint32_t pick = candidates[UniformIndex(s.rng, n)];
    const int row = static_cast<int>(pick % 16), col = static_cast<int>(pick / 16);
    AddShot(s, RaiderLeft(s, g, col) + static_cast<double>(g.Rw) / 2, RaiderTop(s, g, row) + static_cast<double>(g.Rh),
            0.15 * s.wave + 4.2, false);
}

void StepCapsule(RunState& s, const FieldGeometry& g) {
    if (!s.capsuleActive) return;
    s.capsuleY = Store(s.capsuleY + kCapsuleFall);
    if (s.capsuleY > static_cast<double>(g.H)) {
        s.capsuleActive = 0;
        return;
    }
    const double G = static_cast<double>(g.G);
    const bool inX = s.dragonX - kCatchHalfWidth <= s.capsuleX && s.capsuleX <= s.dragonX + kCatchHalfWidth;
    const bool inY = G - 2 <= s.capsuleY && s.capsuleY <= G + 8 + 0.6 * static_cast<double>(g.band);
    if (!inX || !inY) return;
    s.capsuleActive = 0;
    if (s.laser < kMaxLaser) s.laser += 1;
}

// floor(d / pitch) for 0 <= d, exactly and without a division: the product
// with the rounded inverse is at most one off, and the whole multiples of the
// pitch (exact in double) settle it.
int CellIndex(double d, double pitch, double inverse) {
    int i = static_cast<int>(d * inverse);
    if (d < i * pitch)
        --i;
    else if (d >= (i + 1) * pitch)
        ++i;
    return i;
}

// Where a shot may meet something in this step: leaving the field, in the
// bases' band (the wider one, of enemy shots), or in the box of its kind. A
// player shot can only meet the grid, or on a station wave (whose grid is
// empty) the station; an enemy shot the dragon. The boxes are a pixel wider
// on every side than the exact tests, which decide. Nothing here moves while
// the shots do.
ShotBounds BoundsOf(const RunState& s, const Field& g) {
    ShotBounds b;
    b.top = g.offTopF;
    b.bottom = g.offBottomF;
    b.basesTop = g.nearBasesTopF[1];
    b.basesBottom = g.nearBasesBottomF[1];
    b.left[0] = static_cast<float>(s.dragonX - kDragonHalfWidth - 1);
    b.right[0] = static_cast<float>(s.dragonX + kDragonHalfWidth + 1);
    b.boxTop[0] = static_cast<float>(g.dragonTop - 1);
    b.boxBottom[0] = static_cast<float>(g.dragonBottom + 1);
    const bool station = WaveKind(s) != 0;
    const double left = station ? s.stationX : s.formX, top = station ? s.stationY : s.formY;
    b.left[1] = static_cast<float>(left - 1);
    b.right[1] = static_cast<float>(left + (station ? s.stationW : g.gridWidth) + 1);
    b.boxTop[1] = static_cast<float>(top - 1);
    b.boxBottom[1] = static_cast<float>(top + (station ? s.stationH : g.gridHeight) + 1);
    return b;
}

// A player shot that met no base: the station, else the first raider hit.
void PlayerShotHits(RunState& s, const Field& g, int i) {
    ShotSlots& shots = s.shots;
    const double x = shots.x[i], y = shots.y[i];
    if (StationUp(s)) {
        if (s.stationX <= x && x <= static_cast<double>(s.stationX) + s.stationW && s.stationY <= y &&
            y <= static_cast<double>(s.stationY) + s.stationH) {
            shots.active[i] = 0;
            HitStation(s, 1);
            return;
        }
    }
    // No cell of the grid reaches the point: nothing to look up. This only
    // leaves out points that no cell contains.
    const double dx = x - s.formX, dy = y - s.formY;
    if (dx < 0 || dx > g.gridWidth || dy < 0 || dy > g.gridHeight) return;
    // Cells never overlap (the pitch is wider than a cell), so at most one
    // contains the point: the one in whose pitch it falls. The quotient is
    // exact at a cell's left or top edge and can round up only from the gap
    // before it, where the exact test below fails as it should.
    const int c = CellIndex(dx, g.pitchX, g.inversePitchX);
    const int r = CellIndex(dy, g.pitchY, g.inversePitchY);
    if (r < 0 || r >= kRaiderRows || c < 0 || c >= kRaiderCols || !s.alive[r][c]) return;
    const double left = RaiderLeft(s, g, c), top = RaiderTop(s, g, r);
    if (x < left || x > left + static_cast<double>(g.Rw) || y < top || y > top + static_cast<double>(g.Rh)) return;
    s.alive[r][c] = 0;
    s.kills += 1;
    s.score += RaiderScore(s, r);
    shots.active[i] = 0;
    if (s.kills % kCapsuleKillEvery == 0 && !s.capsuleActive && s.laser < kMaxLaser)
        StartCapsule(s, left + static_cast<double>(g.Rw) / 2, top);
}

// Moves every shot; returns false when a hit on the dragon ends the step.
//
// All busy shots move at once (MoveShots), which marks those that may meet
// something. Only those take the exact tests, in slot order; the others can
// change nothing but their own place, so the result is that of taking every
// shot in turn. One difference is undone: a hit on the dragon ends the step
// before the later shots move, so they go back to where they were.
bool StepShots(RunState& s, const Field& g, uint64_t t) {
    ShotSlots& shots = s.shots;
    const uint32_t busy = LanesSet(shots.active) & ((1u << kShotSlots) - 1);
    if (!busy) return true;
    float before[kShotLanes];
    std::memcpy(before, shots.y, sizeof before);
    for (uint32_t marked = MoveShots(shots, busy, LanesSet(shots.fromPlayer), BoundsOf(s, g)); marked;
         marked &= marked - 1) {
        const int i = std::countr_zero(marked);
        const float x = shots.x[i], y = shots.y[i];
        if (y < g.offTopF || y > g.offBottomF) {
            shots.active[i] = 0;
            continue;
        }
        if (shots.fromPlayer[i]) {
            if (ErodeBases(s, g, x, y, 0))
                shots.active[i] = 0;
            else
                PlayerShotHits(s, g, i);
            continue;
        }
        if (ErodeBases(s, g, x, y, 1)) {
            shots.active[i] = 0;
            continue;
        }
        const bool inX = s.dragonX - kDragonHalfWidth <= x && x <= s.dragonX + kDragonHalfWidth;
        const bool inY = g.dragonTopF <= y && y <= g.dragonBottomF;
        if (!inX || !inY) continue;
        shots.active[i] = 0;
        if (!s.dying && !s.repairing && !s.over) LoseLife(s, t);
        for (uint32_t later = busy & ~((2u << i) - 1); later; later &= later - 1) {
            const int j = std::countr_zero(later);
            shots.y[j] = before[j];
        }
        return false;
    }
    return true;
}

// AliveCount(s) != 0, without counting: it is asked every step.
bool AnyAlive(const RunState& s) {
    uint64_t any = 0;
    for (int r = 0; r < kRaiderRows; ++r) any |= RowWord(s, r);
    return any != 0 || (s.stationHp > 0 && WaveKind(s) != 0);
}

void CheckWaveClear(RunState& s, uint64_t t) {
    if (AnyAlive(s) || s.over || s.dying || s.repairing) return;
    const int kind = WaveKind(s);
    s.score += static_cast<int64_t>(s.wave) * (kind == 0 ? 200 : 800);
    ClearShots(s);
    s.capsuleActive = 0;
    int worst = -1, worstMissing = 0;
    if (kind != 0) {
        for (int k = 0; k < kBaseCount; ++k) {
            const int missing = MissingBaseCells(s, k);
            if (missing > worstMissing) worst = k, worstMissing = missing;
        }
    }
    if (worst < 0) {
        s.wave += 1;
        StartWave(s, t);
        return;
    }
    s.repairing = 1;
    s.repairBase = worst;
    s.repairInterval = std::clamp(2400 / worstMissing, 45, 140);
    s.repairNextAt = t + kRepairFirstCellMs;
    s.repairEndsAt = t + kRepairMs;
}

// Applies the x 78/100 speed-up once per completed 15-wave cycle; the floor
// only applies from the second cycle on.
int32_t ApplyCycles(const RunState& s, int64_t interval, int64_t floor) {
    const int64_t cycles = (std::max(s.wave, 1) - 1) / kWaveCycle;
    for (int64_t i = 0; i < cycles && interval > 0; ++i) interval = interval * 78 / 100;
    if (cycles >= 1) interval = std::max(interval, floor);
    return static_cast<int32_t>(interval);
}

}  // namespace

// ---- derived rules -----------------------------------------------------------

int WaveKind(const RunState& s) { return WaveRow(s.wave).kind; }

int AliveCount(const RunState& s) {
    // Station waves keep the grid empty, so live raiders mean a raider wave.
    const int raiders = CountAlive(s);
    if (raiders > 0) return raiders;
    if (WaveKind(s) != 0) return s.stationHp > 0 ? 1 : 0;
    return 0;
}

int32_t StepInterval(const RunState& s) {
    const int kind = WaveKind(s);
    if (kind != 0) return ApplyCycles(s, kStationTable[kind].moveIntervalMs, 36);
    const int64_t start = std::max<int64_t>(545 - 45 * static_cast<int64_t>(s.wave), 160);
    return ApplyCycles(s, std::max<int64_t>(start + 8 * AliveCount(s) - 320, 55), 40);
}

int32_t EnemyVolleyInterval(const RunState& s) {
    const int kind = WaveKind(s);
    const int64_t base = kind != 0 ? kStationTable[kind].fireIntervalMs
                                   : std::max<int64_t>(900 - 40 * static_cast<int64_t>(s.wave), 260);
    return std::max(ApplyCycles(s, base, 0), 140);
}

int MissingBaseCells(const RunState& s, int base) {
    int n = 0;
    for (int r = 0; r < kBaseRows; ++r)
        for (int c = 0; c < kBaseCols; ++c) n += (BaseMaskSolid(r, c) && !s.baseCells[base][r][c]) ? 1 : 0;
    return n;
}

uint32_t UniformIndex(std::mt19937& rng, uint32_t n) {
    uint64_t m = static_cast<uint64_t>(static_cast<uint32_t>(rng())) * n;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < n) {
        const uint32_t threshold = (0u - n) % n;
        while (low < threshold) {
            m = static_cast<uint64_t>(static_cast<uint32_t>(rng())) * n;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<uint32_t>(m >> 32);
}

// ---- lifecycle ---------------------------------------------------------------

void StartWave(RunState& s, uint64_t t) {
    std::memset(s.alive, 0, sizeof s.alive);
    s.stationHp = 0;
    s.stationMaxHp = 0;
    s.formX = 18;
    s.formY = 16;
    s.formDir = 1;
    const WaveInfo& w = WaveRow(s.wave);
    s.coin = static_cast<uint32_t>(std::max(w.coinIndex, 0));
    if (w.kind != 0) {
        PlaceStation(s, MeasureField(s), w.kind);
        s.stationHp = s.stationMaxHp;
    } else {
        std::memset(s.alive, 1, sizeof s.alive);
    }
    s.nextStepAt = t + static_cast<uint64_t>(StepInterval(s));
    s.nextEnemyVolleyAt = t + kFirstVolleyMs;
}

void NewRun(RunState& s, uint32_t seed, int32_t cols, int32_t rows) {
    s = RunState{};
    s.cols = static_cast<uint32_t>(cols < 1 ? 32 : cols);
    s.rows = static_cast<uint32_t>(rows < 1 ? 32 : rows);
    s.dragonX = Store(static_cast<double>(MeasureField(s).W) / 2);
    for (auto& base : s.baseCells)
        for (int r = 0; r < kBaseRows; ++r)
            for (int c = 0; c < kBaseCols; ++c) base[r][c] = BaseMaskSolid(r, c) ? 1 : 0;
    s.rng.seed(seed);
    StartWave(s, 0);
}

// ---- one step ----------------------------------------------------------------

namespace {

void Step(RunState& s, const Field& g, uint64_t t) {
    if (s.dying) return StepDying(s, g, t);
    if (s.repairing) return StepRepair(s, t);
    MoveDragon(s, g);
    if (t >= s.nextStepAt) {
        if (StationUp(s))
            MoveStation(s, g, t);
        else
            MoveRaiders(s, g, t);
        s.nextStepAt = t + static_cast<uint64_t>(StepInterval(s));
    }
    // A lost life does not end the step: the volley, capsule and shots still run.
    if (t >= s.nextEnemyVolleyAt) {
        FireVolley(s, g);
        s.nextEnemyVolleyAt = t + static_cast<uint64_t>(EnemyVolleyInterval(s));
    }
    StepCapsule(s, g);
    if (!StepShots(s, g, t)) return;
    CheckWaveClear(s, t);
}

}  // namespace

void StepSimulation(RunState& s, uint64_t t) {
    if (s.over || s.paused) return;
    Step(s, FieldOf(s), t);
}

uint64_t StepSimulationTo(RunState& s, uint64_t t, uint64_t until) {
    if (t + kStepMs > until) return t;
    const Field& g = FieldOf(s);
    while (t + kStepMs <= until && !s.over) {
        t += kStepMs;
        if (!s.paused) Step(s, g, t);
    }
    return t;
}

// ---- player actions ----------------------------------------------------------

void SetMove(RunState& s, int direction, bool held) {
    if (direction < 0) s.leftHeld = held ? 1 : 0;
    if (direction > 0) s.rightHeld = held ? 1 : 0;
}

bool FirePlayerShot(RunState& s, uint64_t t) {
    if (s.dying || s.repairing || t < s.nextPlayerShotAt) return false;
    const Field& g = FieldOf(s);
    if (!AddShot(s, s.dragonX, static_cast<double>(g.H - g.band + 10), kPlayerShotVy, true)) return false;
    s.nextPlayerShotAt = t + kPlayerShotCooldownMs;
    return true;
}

bool FireLaser(RunState& s, uint64_t t) {
    if (s.dying || s.repairing || s.laser < 1 || t < s.laserReadyAt) return false;
    s.laser -= 1;
    s.laserX = s.dragonX;
    s.laserShownUntil = t + kLaserShownMs;
    s.laserReadyAt = t + kLaserCooldownMs;
    if (StationUp(s)) {
        if (s.stationX - kEdge <= s.laserX && s.laserX <= static_cast<double>(s.stationX) + s.stationW + kEdge)
            HitStation(s, kLaserStationDamage);
        return true;
    }
    // The beam takes every raider whose cell centre it covers; no capsules.
    const Field& g = FieldOf(s);
    for (int r = 0; r < kRaiderRows; ++r) {
        for (int c = 0; c < kRaiderCols; ++c) {
            if (!s.alive[r][c]) continue;
            const double centre = RaiderLeft(s, g, c) + static_cast<double>(g.Rw) / 2;
            if (std::fabs(centre - s.laserX) > kLaserReach) continue;
            s.alive[r][c] = 0;
            s.score += RaiderScore(s, r);
            s.kills += 1;
        }
    }
    return true;
}

}  // namespace game
