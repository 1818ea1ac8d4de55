// A tape as the board check takes it from the chain: parsed, and when it
// parses, replayed from a fixed entry id. Nothing may crash; what parses
// serialises back to the same bytes, the replay never runs past the furthest
// time on the tape, and watching the tape to its end reaches the very state
// the replay reaches.
#include <algorithm>
#include <cstdlib>

#include "game/replay.h"
#include "game/tape.h"
#include "game/watch.h"

namespace {

constexpr const char* kEntry = "4a5e1e4baab89f3a32518a88c31bc87f618f76673e2cc77ab2127b7afdeda33b";

// The replay steps the run to every entry's time, 16 ms a step, so its work is
// set by the furthest time on the tape, not by the tape's length: four bytes
// can ask for 49 days of run time, which the run spends in full on a field
// too large for the raiders to land. Tapes reaching past ten minutes of run
// time (37500 steps) are only parsed, so that every input ends in well under
// a second.
constexpr uint32_t kMaxReplayedMs = 10 * 60 * 1000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const base::Bytes bytes(data, data + size);
    const base::Result<game::InputTape> tape = game::ParseSerializedTape(bytes);
    if (!tape) return 0;
    if (game::SerializeTape(*tape) != bytes) std::abort();

    uint32_t furthest = 0;
    for (const game::TapeEntry& e : tape->entries) furthest = std::max(furthest, e.time);
    if (furthest > kMaxReplayedMs) return 0;
    const game::ReplayReport report = game::ReplayTape(kEntry, *tape);
    if (report.simTime > furthest) std::abort();

    game::Watch watch;
    game::StartWatch(watch, kEntry, *tape);
    game::JumpToEnd(watch);
    const game::RunState& watched = watch.run.state;
    if (!watch.ended || watch.run.simTime != report.simTime || watched.score != report.state.score ||
        watched.kills != report.state.kills || watched.wave != report.state.wave ||
        watched.lives != report.state.lives || watched.over != report.state.over)
        std::abort();
    return 0;
}
