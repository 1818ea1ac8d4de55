// Watching a recorded run: whatever the frames, speeds, pauses and jumps, a
// watched run ends exactly where the replay check ends, on honest tapes and
// on tapes the game would never write; and the frame clock sets its pace.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>

#include "base/bytes.h"
#include "game/autopilot.h"
#include "game/replay.h"
#include "game/watch.h"

namespace game {
namespace {

constexpr const char* kTxid = "0e3e2357e806b6cdb1f70b54c3a3a17b6714ee1f0e68bebb44a74b1efd512098";

// One recorded run with the score and simulated time it must end on.
struct Golden {
    std::string entry;
    InputTape tape;
    int64_t score = 0;
    uint64_t simTime = 0;
};

// Returns an empty list when the file is missing and skips tapes that fail to parse. Callers check
// the count to catch both.
std::vector<Golden> GoldenRuns() {
    std::ifstream file(WYRM_TEST_DATA "/replay-golden.json");
    std::vector<Golden> runs;
    if (!file) return runs;
    for (const auto& run : nlohmann::json::parse(file)) {
        const base::Result<InputTape> tape = ParseSerializedTape(base::HexDecode(run.at("tape").get<std::string>()));
        if (!tape) continue;
        runs.push_back({run.at("entry"), *tape, run.at("score"), run.at("sim_time")});
    }
    return runs;
}

// The watched run and the replayed one are the same run: the same score,
// clock, field and random stream.
void ExpectSameRun(const Watch& w, const ReplayReport& r, const std::string& what) {
    const RunState& a = w.run.state;
    const RunState& b = r.state;
    EXPECT_EQ(a.score, b.score) << what;
    EXPECT_EQ(w.run.simTime, r.simTime) << what;
    // The run state keeps over as a number, so it is compared as nonzero against the report's
    // flag.
    EXPECT_EQ(a.over != 0, r.over) << what;
    EXPECT_EQ(a.kills, b.kills) << what;
    EXPECT_EQ(a.wave, b.wave) << what;
    EXPECT_EQ(a.lives, b.lives) << what;
    EXPECT_EQ(a.laser, b.laser) << what;
    EXPECT_EQ(a.dragonX, b.dragonX) << what;
    EXPECT_EQ(a.formX, b.formX) << what;
    EXPECT_EQ(a.leftHeld, b.leftHeld) << what;
    EXPECT_EQ(a.rightHeld, b.rightHeld) << what;
    // Comparing the random stream catches a run that matches on score but has drawn different
    // numbers.
    EXPECT_TRUE(a.rng == b.rng) << what;
}

// Ways of watching: each says how long the next frame is and may press keys.
struct Viewer {
    const char* what;
    std::function<void(Watch&, std::mt19937&)> frame;
};

const Viewer kViewers[] = {
    {"16 ms frames at 1x", [](Watch& w, std::mt19937&) { AdvanceWatch(w, 16); }},
    {"16 ms frames at 8x",
     [](Watch& w, std::mt19937&) {
         w.speed = 8;
         AdvanceWatch(w, 16);
     }},
    {"uneven frames, speeds changed and pauses",
     [](Watch& w, std::mt19937& rng) {
         // In one frame in forty the viewer toggles pause; in another one in forty it picks one of
         // the first four watch speeds.
         switch (rng() % 40) {
             case 0:
                 w.paused = !w.paused;
                 break;
             case 1:
                 w.speed = kWatchSpeeds[rng() % 4];
                 break;
         }
         // A paused viewer unpauses in about one frame in four, so the loop cannot stall for good.
         if (w.paused && rng() % 4 == 0) w.paused = false;
         // Frames of 1 to 300 ms fall off the 16 ms step the run advances in.
         AdvanceWatch(w, 1 + rng() % 300);
     }},
    {"halfway, then End",
     [](Watch& w, std::mt19937&) {
         w.speed = 4;
         AdvanceWatch(w, 16);
         // Once the clock reaches half of endsAt, the viewer jumps to the end.
         if (w.clock >= w.endsAt / 2) JumpToEnd(w);
     }},
};

// Watches `tape` with `viewer` until it ends.
Watch WatchToTheEnd(const std::string& entry, const InputTape& tape, const Viewer& viewer) {
    Watch w;
    StartWatch(w, entry, tape);
    // A fixed seed makes the uneven viewer take the same frames on every run.
    std::mt19937 rng(7);
    // The ten-million-frame cap stops a watch that never ends; the caller's check on ended then
    // reports it.
    for (int frames = 0; !w.ended && frames < 10'000'000; ++frames) viewer.frame(w, rng);
    return w;
}

TEST(Watch, GoldenRunsEndWithTheirRecordedScoreAndClock) {
    const std::vector<Golden> runs = GoldenRuns();
    // Exactly three runs are expected; fewer means missing or unparsable data.
    ASSERT_EQ(runs.size(), 3u) << "missing test data";
    for (const Golden& run : runs) {
        // Each run is replayed once, and every viewer's watch must match that replay.
        const ReplayReport replayed = ReplayTape(run.entry, run.tape);
        for (const Viewer& viewer : kViewers) {
            const Watch w = WatchToTheEnd(run.entry, run.tape, viewer);
            const std::string what = run.entry.substr(0, 8) + ", " + viewer.what;
            ASSERT_TRUE(w.ended) << what;
            EXPECT_EQ(w.run.state.score, run.score) << what;
            EXPECT_EQ(w.run.simTime, run.simTime) << what;
            EXPECT_EQ(w.run.phase, RunPhase::Finished) << what;
            ExpectSameRun(w, replayed, what);
        }
    }
}

// A tape's oddities (reported by the replay as warnings) change nothing:
// the watch still takes the replay's steps.
TEST(Watch, TapesTheGameWouldNotWriteEndWhereTheReplayEnds) {
    const RunDriver played = Autoplay({kTxid, 18, 3, 40000});
    // More than 20 entries keeps the edits below in range, since the highest index they touch is
    // 15.
    ASSERT_GT(played.tape.entries.size(), 20u);
    auto edited = [&](const std::function<void(std::vector<TapeEntry>&)>& edit) {
        // Each edit works on its own copy, so every case starts from the untouched tape.
        InputTape tape = played.tape;
        edit(tape.entries);
        return tape;
    };
    struct Case {
        const char* what;
        InputTape tape;
    };
    const Case cases[] = {
        {"an honest tape", played.tape},
        {"no entries at all", edited([](auto& e) { e.clear(); })},
        {"times off the 16 ms grid", edited([](auto& e) { e[5].time += 7, e[9].time += 3; })},
        {"a time going back", edited([](auto& e) { e[10].time = e[3].time; })},
        {"unknown codes, one far ahead", edited([](auto& e) {
             e.insert(e.begin() + 6, {e[5].time + 9000, 55});
             // The first insert shifts later entries up by one, so this e[11] was entry 10 before
             // it.
             e.insert(e.begin() + 12, {e[11].time, 3});
         })},
        {"unknown codes and nothing after", edited([](auto& e) {
             // The first eight entries are kept, followed by code 4 five seconds after the last of
             // them.
             e.resize(8), e.push_back({e.back().time + 5000, 4});
         })},
        {"no end marker", edited([](auto& e) { e.pop_back(); })},
        {"an end marker too early", edited([](auto& e) { e.back().time = e[e.size() / 2].time; })},
        {"events after the end", edited([](auto& e) {
             e.push_back({e.back().time + 800, kCodeShot});
         })},
        {"a time beyond four hours", edited([](auto& e) {
             e.insert(e.begin() + 15, {static_cast<uint32_t>(kLongestReplayMs + 16), kCodeShot});
         })},
    };
    for (const Case& c : cases) {
        // The replay is the reference. Its warnings are not checked; only the state it ends in.
        const ReplayReport replayed = ReplayTape(kTxid, c.tape);
        for (const Viewer& viewer : kViewers) {
            const Watch w = WatchToTheEnd(kTxid, c.tape, viewer);
            const std::string what = std::string(c.what) + ", " + viewer.what;
            ASSERT_TRUE(w.ended) << what;
            ExpectSameRun(w, replayed, what);
        }
    }
}

TEST(Watch, TheFrameClockTimesItsSpeedSetsThePace) {
    const std::vector<Golden> runs = GoldenRuns();
    ASSERT_FALSE(runs.empty()) << "missing test data";
    const Golden& run = runs[0];
    Watch w;
    StartWatch(w, run.entry, run.tape);
    EXPECT_EQ(w.endsAt, run.simTime) << "an honest tape ends with the run";
    for (const int speed : kWatchSpeeds) {
        w.speed = speed;
        const uint64_t before = w.clock;
        AdvanceWatch(w, 1000);
        EXPECT_EQ(w.clock - before, 1000u * speed);
        // The run moves in whole 16 ms steps. After 1000 ms at 1x the clock is 1000 and simTime is
        // 992.
        EXPECT_EQ(w.run.simTime, w.clock / 16 * 16) << "the run keeps up with the clock";
    }
    w.paused = true;
    const uint64_t held = w.clock;
    // A paused advance reports no end and leaves the clock where it was.
    EXPECT_FALSE(AdvanceWatch(w, 60000));
    EXPECT_EQ(w.clock, held) << "paused, the clock holds";
    w.paused = false;

    // At 8x the rest of the run takes an eighth of its time, to the frame.
    w.speed = 8;
    const uint64_t left = run.simTime - w.clock;
    // At 8x each 16 ms frame covers 128 ms, rounded up to whole frames. For example, 1000 ms left
    // gives (1000 + 127) / 128 = 8 frames.
    const uint64_t frames = (left + 127) / 128;
    for (uint64_t i = 1; i < frames; ++i) ASSERT_FALSE(AdvanceWatch(w, 16)) << "frame " << i;
    // Only the last frame ends the watch. The clock is clamped to simTime rather than running past
    // it by up to 127 ms.
    EXPECT_TRUE(AdvanceWatch(w, 16));
    EXPECT_TRUE(w.ended);
    EXPECT_EQ(w.clock, run.simTime) << "the clock stops at the end";
    EXPECT_FALSE(AdvanceWatch(w, 16));
    EXPECT_FALSE(JumpToEnd(w)) << "an ended watch stays ended";
}

TEST(Watch, EndFromAnyPointIsTheFinalFrame) {
    const std::vector<Golden> runs = GoldenRuns();
    ASSERT_FALSE(runs.empty()) << "missing test data";
    const Golden& run = runs[1];
    // The jump is tried from the start, from a third of the way and from one step before the end.
    for (const uint64_t from : {uint64_t{0}, run.simTime / 3, run.simTime - 16}) {
        Watch w;
        StartWatch(w, run.entry, run.tape);
        WatchTo(w, from);
        // Pausing first shows that End still finishes the run while paused.
        w.paused = true;
        EXPECT_TRUE(JumpToEnd(w)) << from;
        EXPECT_EQ(w.run.state.score, run.score) << from;
        EXPECT_EQ(w.run.simTime, run.simTime) << from;
    }
}

}  // namespace
}  // namespace game
