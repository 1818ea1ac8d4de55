// One playfield frame drawn off-screen during a busy wave: every raider
// alive, all eighteen shots in flight, the laser, a capsule and whole bases.
// The frame budget is 16 ms; the target here is a quarter of it.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "game/renderer.h"
#include "game/simulation.h"

namespace {

game::RunDriver BusyWave(int32_t unit) {
    game::RunDriver d;
    game::BeginRun(d, 7, unit, unit, 0);
    d.simTime = 4000;
    game::RunState& s = d.state;
    s.dragonX = static_cast<float>(unit * 22 / 3);
    for (int i = 0; i < game::kShotSlots; ++i) {
        game::Shot& shot = s.shots[i];
        shot = {static_cast<float>(40 + i * unit), static_cast<float>(60 + i * 17), i % 2 ? 5.0f : -11.5f,
                static_cast<uint8_t>(i % 2 == 0), 1};
    }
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

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
