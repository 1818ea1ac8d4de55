#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "game/shot_lanes.h"

namespace game {
namespace {

// Random slots and bounds whose places often sit exactly on a bound or a
// float step beside it, where a lane mix-up or a wrong comparison shows.
TEST(ShotLanes, FourAtATimeMatchesOneByOne) {
    std::mt19937 rng(7);
    const auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
    const auto between = [&](float low, float high) {
        return low + (high - low) * static_cast<float>(pick(1000)) / 1000.0f;
    };
    for (int round = 0; round < 2000; ++round) {
        ShotBounds b{};
        b.top = -20;
        b.bottom = between(300, 700);
        b.basesTop = between(100, 250);
        b.basesBottom = b.basesTop + between(10, 60);
        for (int k = 0; k < 2; ++k) {
            b.left[k] = between(0, 300);
            b.right[k] = b.left[k] + between(0, 300);
            b.boxTop[k] = between(-30, 500);
            b.boxBottom[k] = b.boxTop[k] + between(0, 200);
        }
        const float edges[] = {b.top,       b.bottom,       b.basesTop, b.basesBottom, b.left[0],   b.right[0],
                               b.boxTop[0], b.boxBottom[0], b.left[1],  b.right[1],    b.boxTop[1], b.boxBottom[1]};
        const auto place = [&](float low, float high) {
            if (pick(3) != 0) return between(low, high);
            const float edge = edges[pick(std::size(edges))];
            const int side = static_cast<int>(pick(3)) - 1;
            return side == 0 ? edge : std::nextafter(edge, side * 1e9f);
        };
        ShotSlots shots;
        for (int i = 0; i < kShotLanes; ++i) {
            shots.vy[i] = pick(2) ? between(-12, 0) : between(0, 12);
            shots.x[i] = place(-10, 700);
            // Set y so that the moved place is the one picked, or near it.
            shots.y[i] = place(-40, 720) - shots.vy[i];
        }
        const uint32_t busy = pick(1u << kShotLanes), player = pick(1u << kShotLanes);
        ShotSlots one = shots;
        const uint32_t fast = MoveShots(shots, busy, player, b);
        const uint32_t plain = MoveShotsOneByOne(one, busy, player, b);
        ASSERT_EQ(fast, plain) << "round " << round;
        ASSERT_EQ(std::memcmp(&shots, &one, sizeof shots), 0) << "round " << round;
    }
}

TEST(ShotLanes, LanesSetReadsEveryLane) {
    uint8_t bytes[kShotLanes] = {};
    EXPECT_EQ(LanesSet(bytes), 0u);
    for (int i = 0; i < kShotLanes; ++i) {
        std::memset(bytes, 0, sizeof bytes);
        bytes[i] = static_cast<uint8_t>(1 + i * 13);  // any value but 0 counts
        EXPECT_EQ(LanesSet(bytes), 1u << i) << i;
    }
}

}  // namespace
}  // namespace game
