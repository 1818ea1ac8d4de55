// One playfield frame drawn off-screen during a busy wave: every raider
// alive, all eighteen shots in flight, the laser, a capsule and whole bases.
// The frame budget is 16 ms; the target here is a quarter of it. And End
// while watching a 30-minute run: the rest of the run and its final frame.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <optional>

#include "game/renderer.h"
#include "game/simulation.h"
#include "game/watch.h"

namespace {

game::RunDriver BusyWave(int32_t unit) {
    game::RunDriver d;
    game::BeginRun(d, 7, unit, unit, 0);
    d.simTime = 4000;
    game::RunState& s = d.state;
    s.dragonX = static_cast<float>(unit * 22 / 3);
    for (int i = 0; i < game::kShotSlots; ++i)
        game::PutShot(s.shots, i,
                      {static_cast<float>(40 + i * unit), static_cast<float>(60 + i * 17), i % 2 ? 5.0f : -11.5f,
                       static_cast<uint8_t>(i % 2 == 0), 1});
    s.laserX = s.dragonX;
    s.laserShownUntil = d.simTime + 100;
    s.capsuleActive = 1;
    s.capsuleX = 200;
    s.capsuleY = 300;
    return d;
}

void BM_PaintPlayfield(benchmark::State& state) {
    const int32_t unit = static_cast<int32_t>(state.range(0));
    static const game::Sprites sprites = game::LoadSprites();
    static const game::UiFonts fonts = game::MakeUiFonts();
    const game::RunDriver d = BusyWave(unit);
    // The playfield window's size when the field just fits.
    QImage frame(unit * 22 + 290, unit * 20 + 66, QImage::Format_ARGB32_Premultiplied);
    game::OverlayCache cache;
    uint64_t tick = 0;
    for (auto _ : state) {
        frame.fill(QColor(4, 10, 22));
        QPainter p(&frame);
        game::PaintPlayfield(p, d, unit, tick += 16, sprites, fonts, cache);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["raiders"] = game::AliveCount(d.state);
}
BENCHMARK(BM_PaintPlayfield)->Arg(18)->Arg(40)->Unit(benchmark::kMicrosecond);

// The game-over frame, repainted every 16 ms for its flashing: three lines
// with their outlines drawn 24 times each.
void BM_PaintGameOver(benchmark::State& state) {
    static const game::Sprites sprites = game::LoadSprites();
    static const game::UiFonts fonts = game::MakeUiFonts();
    game::RunDriver d = BusyWave(40);
    d.phase = game::RunPhase::Finished;
    d.pendingScore = 123456;
    QImage frame(40 * 22 + 290, 40 * 20 + 66, QImage::Format_ARGB32_Premultiplied);
    game::OverlayCache cache;
    uint64_t tick = 0;
    for (auto _ : state) {
        frame.fill(QColor(4, 10, 22));
        QPainter p(&frame);
        game::PaintPlayfield(p, d, 40, tick += 16, sprites, fonts, cache);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PaintGameOver)->Unit(benchmark::kMicrosecond);

// End pressed on the first frame of a watched 30-minute run: the whole tape
// replayed at once and the final frame drawn with the replay's marks. The
// tape is the replay benchmark's, 200000 entries over 112500 steps, and the
// run is kept alive (lives topped up) so that every step is simulated.
// Target: at most 20 ms.
void BM_WatchJumpToEnd(benchmark::State& state) {
    static const game::Sprites sprites = game::LoadSprites();
    static const game::UiFonts fonts = game::MakeUiFonts();
    constexpr int32_t kUnit = 32;
    const uint32_t runMs = 30 * 60 * 1000;
    const int32_t codes[] = {game::kCodeLeftDown, game::kCodeShot,  game::kCodeLeftUp,  game::kCodeRightDown,
                             game::kCodeShot,     game::kCodeLaser, game::kCodeRightUp, game::kCodeShot};
    game::InputTape tape;
    game::ResetTape(tape, kUnit, kUnit);
    for (uint32_t i = 0; i + 1 < game::kMaxTapeEntries; ++i)
        game::AppendTapeEntry(tape, uint64_t(runMs) * (i + 1) / game::kMaxTapeEntries, codes[i % 8]);
    game::AppendTapeEntry(tape, runMs, game::kCodeEndOfRun);

    QImage frame(kUnit * 22 + 290, kUnit * 20 + 66, QImage::Format_ARGB32_Premultiplied);
    game::OverlayCache cache;
    const game::ReplayMarks marks{QStringLiteral("ember"), 123456, 8, false, true};
    std::optional<game::Watch> watch;
    uint64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        watch.emplace();
        game::StartWatch(*watch, "4a5e1e4baab89f3a32518a88c31bc87f618f76673e2cc77ab2127b7afdeda33b", tape);
        watch->run.state.lives = 1 << 30;
        frame.fill(QColor(4, 10, 22));
        state.ResumeTiming();

        game::JumpToEnd(*watch);
        QPainter p(&frame);
        game::PaintPlayfield(p, watch->run, kUnit, 0, sprites, fonts, cache, &marks);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
        steps = watch->run.simTime / 16;
    }
    state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_WatchJumpToEnd)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
