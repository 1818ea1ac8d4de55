// Throughput of the simulation and of replaying tapes.
#include <benchmark/benchmark.h>

#include "game/autopilot.h"
#include "game/replay.h"
#include "game/simulation.h"

namespace {

constexpr const char* kTxid = "4a5e1e4baab89f3a32518a88c31bc87f618f76673e2cc77ab2127b7afdeda33b";

// One 16 ms step of a busy wave with the dragon moving.
void BM_StepSimulation(benchmark::State& state) {
    game::RunState s;
    game::NewRun(s, 1, 32, 32);
    game::SetMove(s, +1, true);
    uint64_t t = 0;
    for (auto _ : state) {
        t += 16;
        game::StepSimulation(s, t);
        if (s.over || s.dying) {
            game::NewRun(s, static_cast<uint32_t>(t), 32, 32);
            t = 0;
        }
        benchmark::DoNotOptimize(s.score);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepSimulation);

// The replay loop over a 30-minute run: 112500 steps with 200000 tape
// entries spread over it. The run is kept alive (lives topped up) so that
// every step is simulated; a real replay stops stepping at game over.
void BM_Replay30MinuteRun(benchmark::State& state) {
    const uint32_t runMs = 30 * 60 * 1000;
    const int32_t codes[] = {game::kCodeLeftDown, game::kCodeShot,  game::kCodeLeftUp,  game::kCodeRightDown,
                             game::kCodeShot,     game::kCodeLaser, game::kCodeRightUp, game::kCodeShot};
    uint64_t steps = 0;
    for (auto _ : state) {
        game::RunDriver d;
        d.keepTape = false;  // as a replay drives it
        game::BeginRun(d, 1, 32, 32, 0);
        d.state.lives = 1 << 30;
        for (uint32_t i = 0; i < game::kMaxTapeEntries; ++i) {
            const uint64_t time = uint64_t(runMs) * (i + 1) / game::kMaxTapeEntries;
            game::RaiseEventAt(d, codes[i % 8], time);
        }
        steps = d.simTime / 16;
        benchmark::DoNotOptimize(d.state.score);
    }
    state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_Replay30MinuteRun)->Unit(benchmark::kMillisecond);

// An autopilot run replayed: a realistic tape of a full game.
void BM_ReplayAutoplayedRun(benchmark::State& state) {
    const game::RunDriver played = game::Autoplay({kTxid, 32, 1, 30 * 60 * 1000});
    for (auto _ : state) {
        const game::ReplayReport r = game::ReplayTape(kTxid, played.tape);
        benchmark::DoNotOptimize(r.state.score);
    }
    state.counters["sim_ms"] = static_cast<double>(played.simTime);
    state.counters["entries"] = static_cast<double>(played.tape.entries.size());
}
BENCHMARK(BM_ReplayAutoplayedRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
