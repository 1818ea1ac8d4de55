// The deterministic simulation of one run.
//
// Contract: a RunState and a time in; the same RunState out. Given the same
// seed, field unit and timed player actions, every build produces the same
// run to the point, so a recorded input tape can be replayed and its score
// checked. Nothing here allocates, reads a clock or touches the platform.
//
// Arithmetic: positions are floats; every intermediate is computed in double
// and rounded to float exactly once when it is stored back. Keep it that way
// (and keep -ffast-math and FP contraction off): replays depend on it.
#pragma once

#include <cstdint>

#include "geometry.h"
#include "run_state.h"
#include "tables.h"

namespace game {

void NewRun(RunState& s, uint32_t seed, int32_t cols, int32_t rows);
void StartWave(RunState& s, uint64_t t);
void StepSimulation(RunState& s, uint64_t t);
// Steps from time t (the last step taken) while a whole step fits before
// `until` and the run is not over; returns the time of the last step taken.
uint64_t StepSimulationTo(RunState& s, uint64_t t, uint64_t until);

// direction -1 is left, +1 is right.
void SetMove(RunState& s, int direction, bool held);
bool FirePlayerShot(RunState& s, uint64_t t);
bool FireLaser(RunState& s, uint64_t t);

// Derived rules, exposed for the HUD and for tests.
int WaveKind(const RunState& s);
int AliveCount(const RunState& s);
int32_t StepInterval(const RunState& s);
int32_t EnemyVolleyInterval(const RunState& s);
int MissingBaseCells(const RunState& s, int base);

// Uniform choice among n >= 1 values; the simulation's only use of the rng.
uint32_t UniformIndex(std::mt19937& rng, uint32_t n);

}  // namespace game
