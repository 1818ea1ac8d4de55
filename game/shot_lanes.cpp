#include "shot_lanes.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace game {
namespace {

bool Within(float v, float low, float high) { return low <= v && v <= high; }

}  // namespace

uint32_t MoveShotsOneByOne(ShotSlots& shots, uint32_t busy, uint32_t player, const ShotBounds& b) {
    uint32_t marked = 0;
    for (int i = 0; i < kShotLanes; ++i) {
        if (!(busy >> i & 1)) continue;
        // A float sum is the double sum rounded once: a double holds the exact
        // sum of two floats, or rounds it harmlessly (53 >= 2 * 24 + 2).
        const float x = shots.x[i], y = shots.y[i] + shots.vy[i];
        shots.y[i] = y;
        const int kind = static_cast<int>(player >> i & 1);
        const bool marks = y < b.top || y > b.bottom || Within(y, b.basesTop, b.basesBottom) ||
                           (Within(x, b.left[kind], b.right[kind]) && Within(y, b.boxTop[kind], b.boxBottom[kind]));
        marked |= static_cast<uint32_t>(marks) << i;
    }
    return marked;
}

#if defined(__SSE2__)

namespace {

static_assert(kShotLanes == 20, "the lanes are read as sixteen and four");

// Four lanes of all ones or all zeros, from four bits.
__m128 LaneMask(uint32_t bits) {
    static constexpr auto kMasks = [] {
        std::array<std::array<uint32_t, 4>, 16> masks{};
        for (uint32_t b = 0; b < 16; ++b)
            for (uint32_t lane = 0; lane < 4; ++lane) masks[b][lane] = (b >> lane & 1) ? ~0u : 0u;
        return masks;
    }();
    return _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kMasks[bits & 0xf].data())));
}

// The lanes of the box of one kind that the points (x, y) lie in, as bits.
uint32_t InBox(__m128 x, __m128 y, const ShotBounds& b, int kind) {
    const __m128 inX =
        _mm_and_ps(_mm_cmpge_ps(x, _mm_set1_ps(b.left[kind])), _mm_cmple_ps(x, _mm_set1_ps(b.right[kind])));
    const __m128 inY =
        _mm_and_ps(_mm_cmpge_ps(y, _mm_set1_ps(b.boxTop[kind])), _mm_cmple_ps(y, _mm_set1_ps(b.boxBottom[kind])));
    return static_cast<uint32_t>(_mm_movemask_ps(_mm_and_ps(inX, inY)));
}

}  // namespace

uint32_t LanesSet(const uint8_t (&bytes)[kShotLanes]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    int32_t last;
    std::memcpy(&last, bytes + 16, sizeof last);
    const uint32_t unset =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, zero))) |
        (static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_cvtsi32_si128(last), zero))) & 0xf) << 16;
    return ~unset & ((1u << kShotLanes) - 1);
}

uint32_t MoveShots(ShotSlots& shots, uint32_t busy, uint32_t player, const ShotBounds& b) {
    const __m128 top = _mm_set1_ps(b.top), bottom = _mm_set1_ps(b.bottom);
    const __m128 basesTop = _mm_set1_ps(b.basesTop), basesBottom = _mm_set1_ps(b.basesBottom);
    // A new shot takes the first free slot, so the busy ones gather at the
    // front: the sweep stops after the last four with one.
    uint32_t marked = 0;
    for (int i = 0; busy >> i != 0; i += 4) {
        const __m128 moving = LaneMask(busy >> i);
        const __m128 was = _mm_loadu_ps(shots.y + i);
        const __m128 moved = _mm_add_ps(was, _mm_loadu_ps(shots.vy + i));  // the float sum, as above
        const __m128 y = _mm_or_ps(_mm_and_ps(moving, moved), _mm_andnot_ps(moving, was));
        _mm_storeu_ps(shots.y + i, y);
        const __m128 x = _mm_loadu_ps(shots.x + i);
        const __m128 leaves = _mm_or_ps(_mm_cmplt_ps(y, top), _mm_cmpgt_ps(y, bottom));
        const __m128 bases = _mm_and_ps(_mm_cmpge_ps(y, basesTop), _mm_cmple_ps(y, basesBottom));
        const uint32_t kinds = player >> i & 0xf;
        const uint32_t lanes = static_cast<uint32_t>(_mm_movemask_ps(_mm_or_ps(leaves, bases))) |
                               (InBox(x, y, b, 1) & kinds) | (InBox(x, y, b, 0) & ~kinds);
        marked |= lanes << i;
    }
    return marked & busy;
}

#else

uint32_t LanesSet(const uint8_t (&bytes)[kShotLanes]) {
    uint32_t set = 0;
    for (int i = 0; i < kShotLanes; ++i) set |= static_cast<uint32_t>(bytes[i] != 0) << i;
    return set;
}

uint32_t MoveShots(ShotSlots& shots, uint32_t busy, uint32_t player, const ShotBounds& b) {
    return MoveShotsOneByOne(shots, busy, player, b);
}

#endif

}  // namespace game
