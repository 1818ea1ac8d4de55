// The rules of a run: intervals, hits on edges, base erosion, stations,
// repairs, lives and capsules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "game/simulation.h"

namespace game {
namespace {

int SolidCells(const RunState& s, int base) {
    int n = 0;
    for (const auto& row : s.baseCells[base])
        for (uint8_t cell : row) n += cell;
    return n;
}

RunState FreshRun(int n = 18, uint32_t seed = 7) {
    RunState s;
    NewRun(s, seed, n, n);
    return s;
}

// Jumps a fresh run to the given wave, as if every wave before it had been cleared.
RunState AtWave(int wave, int n = 18) {
    RunState s = FreshRun(n);
    s.wave = wave;
    StartWave(s, 0);
    return s;
}

std::optional<Shot> ActiveShot(const RunState& s, int slot) {
    if (!s.shots.active[slot]) return std::nullopt;
    return ShotAt(s.shots, slot);
}

TEST(Simulation, AttractStateBeforeTheFirstRun) {
    const RunState s;
    EXPECT_EQ(s.wave, 1);
    EXPECT_EQ(s.lives, 3);
    EXPECT_EQ(s.laser, 1);
    EXPECT_EQ(AliveCount(s), 0);
    EXPECT_EQ(SolidCells(s, 0), 0);
    EXPECT_EQ(s.cols, 32u);
    EXPECT_FLOAT_EQ(s.stationW, 140);
}

TEST(Simulation, NewRunStartsWaveOne) {
    const RunState s = FreshRun(18);
    EXPECT_EQ(AliveCount(s), 40);
    EXPECT_FLOAT_EQ(s.dragonX, 18 * 22 / 2);
    EXPECT_FLOAT_EQ(s.formY, 16);
    EXPECT_EQ(s.nextStepAt, 500u);
    EXPECT_EQ(s.nextEnemyVolleyAt, 700u);
    for (int k = 0; k < kBaseCount; ++k) EXPECT_EQ(SolidCells(s, k), 68);
    RunState zero;
    NewRun(zero, 1, 0, -5);  // values below 1 fall back to 32
    EXPECT_EQ(zero.cols, 32u);
    EXPECT_EQ(zero.rows, 32u);
}

TEST(Simulation, IntervalsByWaveAndCycle) {
    struct Case {
        int wave;
        int alive;  // -1: keep the wave's fresh count
        int32_t step, volley;
    };
    const Case cases[] = {
        {1, -1, 500, 860},                                           // 40 raiders on wave 1
        {1, 1, 188, 860},                                            // the last raider speeds up
        {9, 1, 55, 540},                                             // ...down to the 55 ms floor
        {5, -1, 70, 860},                                            // station kinds 1, 2, 3
        {10, -1, 130, 740}, {15, -1, 95, 520},  {16, -1, 124, 202},  // second cycle: x 78 / 100 once
        {20, -1, 54, 670},  {31, -1, 96, 157},                       // third cycle: twice
        {45, -1, 57, 315},  {151, -1, 40, 140},                      // deep cycles stop at the floors
        {150, -1, 36, 140},
    };
    for (const Case& c : cases) {
        RunState s = AtWave(c.wave);
        if (c.alive >= 0) {
            std::memset(s.alive, 0, sizeof s.alive);
            for (int i = 0; i < c.alive; ++i) s.alive[0][i] = 1;
        }
        EXPECT_EQ(StepInterval(s), c.step) << "wave " << c.wave;
        EXPECT_EQ(EnemyVolleyInterval(s), c.volley) << "wave " << c.wave;
    }
}

TEST(Simulation, UniformIndexTakesOneDrawEvenForOneValue) {
    std::mt19937 a(5489), b(5489);
    EXPECT_EQ(UniformIndex(a, 1), 0u);
    b.discard(1);
    EXPECT_EQ(a(), b());
    std::mt19937 c(5489);  // first output 3499211612: 3499211612 * 10 >> 32 = 8
    EXPECT_EQ(UniformIndex(c, 10), 8u);
}

TEST(Simulation, PlayerShotOnTheCellEdgeHits) {
    for (const bool onEdge : {true, false}) {
        RunState s = FreshRun(18);
        const FieldGeometry g = MeasureField(s);
        const int row = 4, col = 3;
        const double left = RaiderLeft(s, g, col), bottom = RaiderTop(s, g, row) + g.Rh;
        const float x = onEdge ? static_cast<float>(left) : std::nextafter(static_cast<float>(left), -1e9f);
        PutShot(s.shots, 0, {x, static_cast<float>(bottom + 11.5), -11.5f, 1, 1});
        StepSimulation(s, 16);
        EXPECT_EQ(s.kills, onEdge ? 1 : 0);
        EXPECT_EQ(s.score, onEdge ? (1 + 20 - 4 * row) * 5 : 0);
        EXPECT_EQ(s.alive[row][col], onEdge ? 0 : 1);
    }
}

TEST(Simulation, PointsBesideABaseTruncateOntoItsEdgeCells) {
    RunState s = FreshRun(18);
    const FieldGeometry g = MeasureField(s);
    const double C = static_cast<double>(g.C);
    // A player shot half a cell left of base 0, level with row 2: column 0 goes.
    PutShot(
        s.shots, 0,
        {static_cast<float>(g.baseLeft[0] - 0.5 * C), static_cast<float>(g.baseTop + 2.5 * C + 11.5), -11.5f, 1, 1});
    // An enemy shot a cell and a half left of base 1, level with row 3: its
    // block is centred on column -1 and still clears column 0 of rows 2 to 4.
    PutShot(s.shots, 1,
            {static_cast<float>(g.baseLeft[1] - 1.5 * C), static_cast<float>(g.baseTop + 3.5 * C - 4), 4.0f, 0, 1});
    StepSimulation(s, 16);
    EXPECT_FALSE(ActiveShot(s, 0));
    EXPECT_FALSE(ActiveShot(s, 1));
    EXPECT_EQ(s.baseCells[0][2][0], 0);
    EXPECT_EQ(SolidCells(s, 0), 67);
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(s.baseCells[1][r][0], 0) << r;
    EXPECT_EQ(s.baseCells[1][2][1], 1);
    EXPECT_EQ(SolidCells(s, 1), 65);
}

TEST(Simulation, RaiderVolleyComesFromTheLowestRaiderOfAColumn) {
    RunState s = FreshRun(18);
    std::memset(s.alive, 0, sizeof s.alive);
    s.alive[1][5] = 1;
    s.alive[3][5] = 1;
    s.nextStepAt = 100000;
    StepSimulation(s, 704);  // past the first volley
    const FieldGeometry g = MeasureField(s);
    const std::optional<Shot> shot = ActiveShot(s, 0);
    ASSERT_TRUE(shot);
    EXPECT_FLOAT_EQ(shot->x, static_cast<float>(RaiderLeft(s, g, 5) + g.Rw / 2.0));
    EXPECT_FLOAT_EQ(shot->vy, static_cast<float>(0.15 + 4.2));
    EXPECT_GT(shot->y, RaiderTop(s, g, 3) + g.Rh);  // it has already moved once
}

TEST(Simulation, StationVolleyFillsSlotsInOrder) {
    RunState s = AtWave(15);  // kind 3: four shots
    s.nextStepAt = 100000;
    s.nextEnemyVolleyAt = 16;
    StepSimulation(s, 16);
    const double cx = s.stationX + s.stationW / 2.0, vy = 0.12 * 15 + 4.6;
    const double xs[] = {cx, cx - 28, cx + 32, cx - 56};
    const double vys[] = {vy, vy, vy + 0.3, vy - 0.2};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(ActiveShot(s, i)) << i;
        EXPECT_FLOAT_EQ(s.shots.x[i], static_cast<float>(xs[i])) << i;
        EXPECT_FLOAT_EQ(s.shots.vy[i], static_cast<float>(vys[i])) << i;
    }
    EXPECT_FALSE(ActiveShot(s, 4));
}

TEST(Simulation, LaserOnAStationWave) {
    RunState s = AtWave(5);
    const float middle = s.stationX + s.stationW / 2;
    s.dragonX = s.stationX - 9;  // just outside the beam's reach
    ASSERT_TRUE(FireLaser(s, 0));
    EXPECT_EQ(s.laser, 0);
    EXPECT_EQ(s.stationHp, 18);
    EXPECT_EQ(s.score, 0);
    EXPECT_FALSE(s.capsuleActive);

    s.laser = 1;
    s.dragonX = middle;
    EXPECT_FALSE(FireLaser(s, 16));  // still cooling down
    ASSERT_TRUE(FireLaser(s, 480));
    EXPECT_EQ(s.stationHp, 10);
    EXPECT_EQ(s.score, 5 * 25);
    EXPECT_TRUE(s.capsuleActive);  // 18 div 8 = 2 became 10 div 8 = 1
    EXPECT_FLOAT_EQ(s.capsuleX, middle);
}

TEST(Simulation, LaserTakesAColumnOfRaidersWithoutCapsules) {
    RunState s = FreshRun(18);
    const FieldGeometry g = MeasureField(s);
    s.kills = 7;                                                            // the next shot kill would start a capsule
    s.dragonX = static_cast<float>(RaiderLeft(s, g, 0) + g.Rw / 2.0 - 22);  // edge of the reach
    ASSERT_TRUE(FireLaser(s, 0));
    EXPECT_EQ(s.kills, 12);
    EXPECT_EQ(s.score, (21 + 17 + 13 + 9 + 5) * 5);
    EXPECT_FALSE(s.capsuleActive);
}

TEST(Simulation, EighthKillDropsACapsuleThatRaisesTheLaser) {
    RunState s = FreshRun(18);
    const FieldGeometry g = MeasureField(s);
    s.kills = 7;
    const double left = RaiderLeft(s, g, 0), top = RaiderTop(s, g, 4);
    PutShot(s.shots, 0, {static_cast<float>(left + 5), static_cast<float>(top + 5 + 11.5), -11.5f, 1, 1});
    StepSimulation(s, 16);
    ASSERT_TRUE(s.capsuleActive);
    EXPECT_FLOAT_EQ(s.capsuleX, static_cast<float>(left + g.Rw / 2.0));
    EXPECT_FLOAT_EQ(s.capsuleY, static_cast<float>(top));
    s.dragonX = s.capsuleX + 36;  // the catch band includes its edge
    s.nextStepAt = s.nextEnemyVolleyAt = 1u << 30;
    uint64_t t = 16;
    while (s.capsuleActive) StepSimulation(s, t += 16);
    EXPECT_EQ(s.laser, 2);
}

TEST(Simulation, StationClearedWithIntactBasesSkipsTheRepair) {
    RunState s = AtWave(5);
    s.stationHp = 0;
    StepSimulation(s, 16);
    EXPECT_EQ(s.score, 5 * 800);
    EXPECT_EQ(s.wave, 6);
    EXPECT_FALSE(s.repairing);
    EXPECT_EQ(AliveCount(s), 40);
}

TEST(Simulation, RepairRestoresTheWorstBaseBottomUp) {
    RunState s = AtWave(10);
    s.baseCells[1][0][5] = 0;
    for (int c = 0; c < 4; ++c) s.baseCells[2][6][c] = s.baseCells[2][5][c] = 0;  // 3 + 4 solid cells gone
    s.stationHp = 0;
    StepSimulation(s, 1600);
    ASSERT_TRUE(s.repairing);
    EXPECT_EQ(s.repairBase, 2);
    EXPECT_EQ(s.repairInterval, 140);  // 2400 div 7 = 342, clamped
    StepSimulation(s, 1600 + 176);
    EXPECT_EQ(SolidCells(s, 2), 61);  // nothing before 180 ms
    StepSimulation(s, 1600 + 192);
    EXPECT_EQ(s.baseCells[2][6][0], 1);  // bottom row, leftmost first
    EXPECT_EQ(s.baseCells[2][5][0], 0);
    uint64_t t = 1600 + 192;
    while (s.repairing) StepSimulation(s, t += 16);
    EXPECT_EQ(t, 1600u + 2800);
    EXPECT_EQ(SolidCells(s, 2), 68);
    EXPECT_EQ(SolidCells(s, 1), 67);  // only the repaired base is filled in full
    EXPECT_EQ(s.wave, 11);
}

TEST(Simulation, InvasionOnTheLastLifeStillShowsTheDyingPhase) {
    RunState s = FreshRun(18);
    const FieldGeometry g = MeasureField(s);
    s.lives = 1;
    s.formY = static_cast<float>(g.G - 4 * (g.Rh + 8) - g.Rh - 14);  // the next drop reaches the ground
    s.formX = static_cast<float>(g.W - 8 - 7 * (g.Rw + 10) - g.Rw);  // at the right edge: the next move drops
    StepSimulation(s, 496);
    EXPECT_FALSE(s.dying);
    StepSimulation(s, 512);
    ASSERT_TRUE(s.dying);
    EXPECT_EQ(s.lives, 0);
    EXPECT_EQ(s.respawnAt, 512u + 2400);
    StepSimulation(s, 512 + 2384);
    EXPECT_FALSE(s.over);
    StepSimulation(s, 512 + 2400);
    EXPECT_TRUE(s.over);
    const int64_t score = s.score;
    StepSimulation(s, 512 + 2416);  // over is final
    EXPECT_EQ(s.score, score);
}

TEST(Simulation, EnemyShotOnTheDragonCostsALifeAndRespawnsInTheMiddle) {
    RunState s = FreshRun(18);
    const FieldGeometry g = MeasureField(s);
    s.dragonX = 100;
    PutShot(s.shots, 3, {130, static_cast<float>(g.G + 8 - 4), 4.0f, 0, 1});
    PutShot(s.shots, 5, {300, 100, 4.0f, 0, 1});
    StepSimulation(s, 16);
    EXPECT_TRUE(s.dying);
    EXPECT_EQ(s.lives, 2);
    EXPECT_FALSE(ActiveShot(s, 5));
    EXPECT_FLOAT_EQ(s.shots.y[5], 100);   // the hit ended the step before slot 5 moved
    EXPECT_FALSE(FirePlayerShot(s, 32));  // no shots while dying
    StepSimulation(s, 16 + 2400);
    EXPECT_FALSE(s.dying);
    EXPECT_FLOAT_EQ(s.dragonX, g.W / 2.0f);
}

TEST(Simulation, PlayerShotCooldownAndSlots) {
    RunState s = FreshRun(18);
    EXPECT_TRUE(FirePlayerShot(s, 0));
    EXPECT_FALSE(FirePlayerShot(s, 208));
    EXPECT_TRUE(FirePlayerShot(s, 224));
    for (int i = 0; i < kShotSlots; ++i) s.shots.active[i] = 1;
    EXPECT_FALSE(FirePlayerShot(s, 1000));
}

TEST(Simulation, DragonStaysInsideTheField) {
    RunState s = FreshRun(18);
    s.nextEnemyVolleyAt = 1u << 30;
    SetMove(s, -1, true);
    for (uint64_t t = 16; t < 16 * 200; t += 16) StepSimulation(s, t);
    EXPECT_FLOAT_EQ(s.dragonX, 28);
    SetMove(s, -1, false);
    SetMove(s, +1, true);
    for (uint64_t t = 16 * 200; t < 16 * 400; t += 16) StepSimulation(s, t);
    EXPECT_FLOAT_EQ(s.dragonX, 18 * 22 - 28);
}

}  // namespace
}  // namespace game
