#include "watch.h"

#include <algorithm>
#include <utility>

#include "replay.h"

namespace game {

void StartWatch(Watch& w, std::string_view entryTxid, InputTape tape) {
    w = Watch{};
    w.run.keepTape = false;  // the tape is the one being watched
    w.run.enterTxid = std::string(entryTxid);
    BeginRun(w.run, RunSeed(entryTxid), tape.cols, tape.rows, 0);
    w.tape = std::move(tape);
    w.followed = FollowedEntries(w.tape);
    // Entries apply in their order, each once the clock has passed every
    // time before it: the last one applies at the largest time.
    for (size_t i = 0; i < w.followed; ++i) w.endsAt = std::max<uint64_t>(w.endsAt, w.tape.entries[i].time);
    WatchTo(w, 0);
}

bool AdvanceWatch(Watch& w, uint64_t frameMs) {
    if (w.paused || w.ended) return false;
    return WatchTo(w, w.clock + frameMs * static_cast<uint64_t>(w.speed));
}

bool WatchTo(Watch& w, uint64_t runMs) {
    if (w.ended) return false;
    w.clock = std::max(w.clock, std::min(runMs, w.endsAt));
    const auto& entries = w.tape.entries;
    while (w.next < w.followed && entries[w.next].time <= w.clock) ApplyTapeEntry(w.run, entries[w.next++]);
    if (w.next == w.followed) {
        w.ended = true;
        return true;
    }
    // Between entries the run moves with the clock, but never past the time
    // that the replay's next catch-up brings it to: an entry the replay
    // passes over (an unknown code) does not move it on.
    w.horizon = std::max(w.horizon, w.next);
    while (w.horizon < w.followed && !CatchesUp(entries[w.horizon])) ++w.horizon;
    if (w.horizon < w.followed) CatchUpTo(w.run, std::min<uint64_t>(w.clock, entries[w.horizon].time));
    return false;
}

bool JumpToEnd(Watch& w) { return WatchTo(w, w.endsAt); }

}  // namespace game
