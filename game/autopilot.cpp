#include "autopilot.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "geometry.h"
#include "simulation.h"

namespace game {
namespace {

struct Player {
    std::mt19937 rng;
    HeldKeys physical;
    double aimOffset = 0;

    bool OneIn(uint32_t n) { return rng() % n == 0; }
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(rng() % n); }
};

struct Intent {
    int move = 0;  // -1 left, 0 stay, +1 right
    bool fire = false;
    bool laser = false;
};

int RaidersUnderBeam(const RunState& s, const FieldGeometry& g, double x) {
    int n = 0;
    for (int r = 0; r < kRaiderRows; ++r)
        for (int c = 0; c < kRaiderCols; ++c)
            if (s.alive[r][c] && std::fabs(RaiderLeft(s, g, c) + g.Rw / 2.0 - x) <= 22) ++n;
    return n;
}

// Steps until moving straight to `to` (then waiting there) would first put the
// dragon under a falling enemy shot; a large number when it never would.
double StepsToHit(const RunState& s, const FieldGeometry& g, double from, double to, double speed) {
    constexpr int kLookAhead = 40;
    const double top = static_cast<double>(g.G + 8), bottom = top + 0.55 * static_cast<double>(g.band);
    double soonest = 1e9;
    const ShotSlots& shots = s.shots;
    for (int i = 0; i < kShotSlots; ++i) {
        const float shotX = shots.x[i], shotY = shots.y[i], vy = shots.vy[i];
        if (!shots.active[i] || shots.fromPlayer[i] || vy <= 0 || shotY > bottom) continue;
        if (shotY + vy * kLookAhead < top) continue;
        for (int k = 0; k <= kLookAhead && k < soonest; ++k) {
            const double y = shotY + vy * k;
            if (y < top) continue;
            if (y > bottom) break;
            const double x = from + std::clamp(to - from, -speed * k, speed * k);
            if (std::fabs(shotX - x) <= 36) soonest = k;
        }
    }
    return soonest;
}

// Looks at the field as the last frame showed it and decides what to press.
Intent Decide(const RunState& s, Player& p) {
    const FieldGeometry g = MeasureField(s);
    const double x = s.dragonX;
    const double speed = std::max(0.34 * s.cols, 6.0);
    const bool station = WaveKind(s) != 0 && s.stationHp > 0;
    double target = static_cast<double>(g.W) / 2;
    bool aligned = false;
    if (station) {
        target = s.stationX + s.stationW / 2.0;
        aligned = std::fabs(target - x) < s.stationW / 2.0;
    } else {
        double best = 1e18;
        for (int c = 0; c < kRaiderCols; ++c) {
            for (int r = 0; r < kRaiderRows; ++r) {
                if (!s.alive[r][c]) continue;
                const double centre = RaiderLeft(s, g, c) + g.Rw / 2.0;
                if (std::fabs(centre - x) < std::fabs(best - x)) best = centre;
                aligned = aligned || std::fabs(centre - x) <= g.Rw / 2.0;
                break;
            }
        }
        if (best < 1e17) target = best;
    }
    target += p.aimOffset;
    if (s.capsuleActive && s.laser < kMaxLaser) target = s.capsuleX;

    // Go for the target, but only to a place no shot will reach before the dragon can leave it.
    double chosen = x, bestCost = 1e18;
    for (int i = -12; i <= 12; ++i) {
        const double candidate = std::clamp(x + 12.0 * i, 28.0, static_cast<double>(g.W) - 28);
        const double hitIn = StepsToHit(s, g, x, candidate, speed);
        const double cost = std::fabs(candidate - target) + (hitIn < 1e9 ? 10000 - 100 * hitIn : 0);
        if (cost < bestCost) bestCost = cost, chosen = candidate;
    }
    const bool danger = chosen != x && bestCost >= 10000;

    Intent in;
    in.move = chosen > x + speed / 2 ? 1 : chosen < x - speed / 2 ? -1 : 0;
    in.fire = (aligned && !p.OneIn(4)) || p.OneIn(12) || danger;
    const bool underStation = station && s.stationX - 8 <= x && x <= s.stationX + s.stationW + 8.0;
    in.laser = s.laser >= 1 && ((underStation && p.OneIn(3)) || RaidersUnderBeam(s, g, x) >= 3 || p.OneIn(400));
    return in;
}

bool Press(RunDriver& d, Player& p, GameKey key, bool down, uint64_t at) {
    if (key == GameKey::Left) p.physical.left = down;
    if (key == GameKey::Right) p.physical.right = down;
    return HandleKey(d, key, down, p.physical, at).finished;
}

// Presses and releases keys so that the held movement keys match the intent.
bool Steer(RunDriver& d, Player& p, int move, uint64_t at) {
    bool finished = false;
    if (move != -1 && p.physical.left) finished = Press(d, p, GameKey::Left, false, at) || finished;
    if (move != 1 && p.physical.right) finished = Press(d, p, GameKey::Right, false, at) || finished;
    if (move == -1) finished = Press(d, p, GameKey::Left, true, at) || finished;  // repeats when held
    if (move == 1) finished = Press(d, p, GameKey::Right, true, at) || finished;
    return finished;
}

}  // namespace

RunDriver Autoplay(const AutoplayOptions& options) {
    RunDriver d;
    d.enterTxid = options.entryTxid;
    Player p;
    p.rng.seed(options.seed);
    uint64_t now = 1000000 + p.Below(100000);
    StartRun(d, options.fieldUnit, now);

    while (d.phase == RunPhase::Playing && d.simTime < options.maxMs) {
        // The gap to the next timer tick: usually 16 to 18 ms, now and then a stall.
        const uint64_t gap = p.OneIn(400) ? 16 + 50 + p.Below(400) : 16 + p.Below(3);
        const uint64_t keyAt = now + p.Below(static_cast<uint32_t>(gap));
        if (p.OneIn(60)) p.aimOffset = static_cast<double>(p.Below(41)) - 20;

        const Intent in = Decide(d.state, p);
        bool finished = Steer(d, p, in.move, keyAt);
        if (in.fire) finished = Press(d, p, GameKey::Fire, true, keyAt) || finished;
        if (in.laser) finished = Press(d, p, GameKey::Laser, true, keyAt) || finished;
        if (finished) break;

        // A movement key let go while another window had the focus: only the
        // next tick's poll notices it.
        if (p.OneIn(700) && p.physical.left) p.physical.left = false;

        now += gap;
        if (TimerTick(d, p.physical, now)) break;

        if (p.OneIn(3000)) {
            HandleKey(d, GameKey::Pause, true, p.physical, now);
            now += 100 + p.Below(3000);
            if (HandleKey(d, GameKey::Pause, true, p.physical, now).finished) break;
        }
    }
    // Time is up: the player lets go of the keys and walks away; the run plays
    // itself out (the raiders always land in the end), so the tape is complete.
    if (p.physical.left) Press(d, p, GameKey::Left, false, now);
    if (p.physical.right) Press(d, p, GameKey::Right, false, now);
    while (d.phase == RunPhase::Playing) TimerTick(d, p.physical, now += 16);
    return d;
}

}  // namespace game
