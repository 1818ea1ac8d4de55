// The run driver and replay: a tape replays to exactly the run that was
// played, and the driver records what the replay expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "base/bytes.h"
#include "game/autopilot.h"
#include "game/replay.h"
#include "game/simulation.h"

namespace game {
namespace {

// Tests the run driver and ReplayTape together. Autoplay plays whole runs through the driver, and
// SerializeTape and ParseSerializedTape round-trip the recorded tape. ReplayTape must then reach
// the same state, time and end from the entry txid and tape alone, and golden tapes pin exact
// results. The Driver tests call StartRun, then HandleKey, TimerTick, RaiseEvent, CatchUp and
// FinishRun with explicit clock values, and check what reaches the tape. Hand-built tapes check
// each replay warning.
constexpr const char* kTxid = "4a5e1e4baab89f3a32518a88c31bc87f618f76673e2cc77ab2127b7afdeda33b";

// Overwrites the first eight hex digits with n's nibbles, lowest first. For example, n = 0x12
// gives "21000000" followed by the rest of kTxid, so distinct n give distinct txids.
std::string TxidFor(uint32_t n) {
    std::string id = kTxid;
    for (int i = 0; i < 8; ++i) id[i] = "0123456789abcdef"[(n >> (4 * i)) & 15];
    return id;
}

// Returns a driver already started at clock now on field n, with entry kTxid.
RunDriver Started(uint64_t now = 1000, int32_t n = 18) {
    RunDriver d;
    d.enterTxid = kTxid;
    StartRun(d, n, now);
    return d;
}

std::vector<int32_t> Codes(const RunDriver& d) {
    std::vector<int32_t> codes;
    for (const TapeEntry& e : d.tape.entries) codes.push_back(e.code);
    return codes;
}

// Every autopilot run, on every field unit, replays to the same result from
// its serialised tape alone.
TEST(Replay, ReproducesAutoplayedRuns) {
    int deepest = 0, finished = 0;
    uint64_t laserShots = 0;
    // 23 fields times 3 seeds makes 69 runs, each capped at twenty minutes of play.
    for (int32_t n = 18; n <= 40; ++n) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            const std::string txid = TxidFor(n * 7 + seed);
            const RunDriver played = Autoplay({txid, n, seed, 20 * 60 * 1000});
            // Going through the serialised bytes means the replay sees only what would be stored.
            const base::Result<InputTape> tape = ParseSerializedTape(SerializeTape(played.tape));
            ASSERT_TRUE(tape) << tape.message();
            const ReplayReport r = ReplayTape(txid, *tape);
            SCOPED_TRACE("field " + std::to_string(n) + " seed " + std::to_string(seed));
            EXPECT_EQ(r.state.score, played.state.score);
            EXPECT_EQ(r.state.kills, played.state.kills);
            EXPECT_EQ(r.state.wave, played.state.wave);
            EXPECT_EQ(r.state.lives, played.state.lives);
            EXPECT_EQ(r.simTime, played.simTime);
            EXPECT_EQ(r.over, played.state.over != 0);
            EXPECT_TRUE(r.effective);
            // The streamed message is only evaluated when the check fails, so front() is never
            // called on an empty list.
            EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
            deepest = std::max(deepest, played.state.wave);
            finished += played.phase == RunPhase::Finished;
            laserShots += std::count_if(tape->entries.begin(), tape->entries.end(),
                                        [](const TapeEntry& e) { return e.code == kCodeLaser; });
        }
    }
    // The sweep is only worth something if the runs reach stations, repairs and game over.
    EXPECT_GE(deepest, 11);
    EXPECT_GT(finished, 0);
    EXPECT_GT(laserShots, 0u);
}

// Recorded runs must replay to their recorded results on every later build:
// these tapes pin the simulation's arithmetic and order of events.
TEST(Replay, GoldenTapesKeepTheirScores) {
    // WYRM_TEST_DATA is a macro naming the test data folder. Each run holds its entry txid, its
    // tape as hex and the expected results.
    std::ifstream file(WYRM_TEST_DATA "/replay-golden.json");
    ASSERT_TRUE(file) << "missing test data";
    const nlohmann::json runs = nlohmann::json::parse(file);
    ASSERT_EQ(runs.size(), 3u);
    for (const auto& run : runs) {
        const std::string entry = run.at("entry");
        const base::Result<InputTape> tape = ParseSerializedTape(base::HexDecode(run.at("tape").get<std::string>()));
        ASSERT_TRUE(tape) << tape.message();
        const ReplayReport r = ReplayTape(entry, *tape);
        SCOPED_TRACE(entry);
        EXPECT_EQ(r.state.score, run.at("score").get<int64_t>());
        EXPECT_EQ(r.state.kills, run.at("kills").get<int>());
        EXPECT_EQ(r.state.wave, run.at("wave").get<int>());
        EXPECT_EQ(r.state.lives, run.at("lives").get<int>());
        EXPECT_EQ(r.state.laser, run.at("laser").get<int>());
        EXPECT_EQ(r.simTime, run.at("sim_time").get<uint64_t>());
        EXPECT_EQ(r.over, run.at("over").get<bool>());
        EXPECT_TRUE(r.warnings.empty());
    }
}

TEST(Replay, SameTxidAndTapeGiveTheSameRun) {
    const RunDriver a = Autoplay({kTxid, 24, 5, 60000});
    const RunDriver b = Autoplay({kTxid, 24, 5, 60000});
    // The same txid, field, seed and limit give byte-identical tapes, and another txid changes the
    // run.
    EXPECT_EQ(SerializeTape(a.tape), SerializeTape(b.tape));
    EXPECT_EQ(a.state.score, b.state.score);
    const RunDriver other = Autoplay({TxidFor(99), 24, 5, 60000});
    EXPECT_NE(SerializeTape(other.tape), SerializeTape(a.tape));
}

TEST(Replay, ReportsTapesTheDriverWouldNotRecord) {
    InputTape tape;
    ResetTape(tape, 18, 18);
    AppendTapeEntry(tape, 32, kCodeShot);
    AppendTapeEntry(tape, 40, kCodeShot);       // off the 16 ms grid, and still cooling down
    AppendTapeEntry(tape, 16, kCodeLeftDown);   // back in time
    AppendTapeEntry(tape, 480, kCodeEndOfRun);  // the run is not over
    // One warning per bad entry, in tape order: the time off the 16 ms grid, the shot at 40 inside
    // the cooldown of the one at 32, the step back to 16, and an end marker while the run is still
    // going.
    const ReplayReport r = ReplayTape(kTxid, tape);
    EXPECT_FALSE(r.effective);
    ASSERT_EQ(r.warnings.size(), 4u);
    EXPECT_NE(r.warnings[0].find("multiple of 16"), std::string::npos);
    EXPECT_NE(r.warnings[1].find("shot did not fire"), std::string::npos);
    EXPECT_NE(r.warnings[2].find("earlier"), std::string::npos);
    EXPECT_NE(r.warnings[3].find("end marker"), std::string::npos);
    EXPECT_FALSE(r.over);
}

// A tape of a few bytes that claims weeks of play: the replay stops at its
// limit instead of following the clock for minutes.
TEST(Replay, AClockBeyondFourHoursEndsTheReplay) {
    InputTape tape;
    ResetTape(tape, 65535, 65535);
    // 4294967280 is 2^32 - 16, which is on the 16 ms grid but about 49.7 days in.
    AppendTapeEntry(tape, 4294967280u, kCodeEndOfRun);
    const ReplayReport r = ReplayTape(kTxid, tape);
    ASSERT_FALSE(r.warnings.empty());
    EXPECT_NE(r.warnings[0].find("beyond the four hours"), std::string::npos) << r.warnings[0];
}

TEST(Replay, EventsAfterTheEndAreReported) {
    RunDriver played = Autoplay({kTxid, 18, 2, 60 * 60 * 1000});
    ASSERT_EQ(played.phase, RunPhase::Finished);
    InputTape tape = played.tape;
    const uint32_t end = tape.entries.back().time;
    // One step after the end marker. The extra press is reported but does not change the score.
    tape.entries.push_back({end + 16, kCodeLeftDown});
    const ReplayReport r = ReplayTape(kTxid, tape);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find("after the run was over"), std::string::npos);
    EXPECT_EQ(r.state.score, played.state.score);
}

TEST(Driver, CatchesUpBeforeAnEventAfterAStall) {
    RunDriver d = Started(1000);
    const EventOutcome out = RaiseEvent(d, kCodeLeftDown, 1000 + 1000);
    EXPECT_TRUE(out.recorded);
    // The clock jumped 1000 ms, so the driver first catches up 62 steps of 16 ms, to 992, and
    // stamps the event there.
    EXPECT_EQ(d.simTime, 992u);  // the largest multiple of 16 not above 1000
    ASSERT_EQ(d.tape.entries.size(), 1u);
    EXPECT_EQ(d.tape.entries[0].time, 992u);
    EXPECT_TRUE(d.state.leftHeld);
}

TEST(Driver, HoldingAnArrowGivesOnePressAndOneRelease) {
    RunDriver d = Started();
    // Twenty key-repeat presses while the poll reports the left arrow held record only the first
    // press. The second release records nothing.
    for (int i = 0; i < 20; ++i) HandleKey(d, GameKey::Left, true, {true, false}, 1000 + 30 * i);
    HandleKey(d, GameKey::Left, false, {}, 2000);
    HandleKey(d, GameKey::Left, false, {}, 2010);
    EXPECT_EQ(Codes(d), (std::vector<int32_t>{kCodeLeftDown, kCodeLeftUp}));
}

TEST(Driver, PollNoticesAReleaseMadeElsewhere) {
    RunDriver d = Started();
    HandleKey(d, GameKey::Right, true, {false, true}, 1100);
    // The poll's view of the keys wins. Right shows as not held, so the tick records the release
    // itself.
    TimerTick(d, {false, false}, 1200);  // released while another window had the focus
    EXPECT_EQ(Codes(d), (std::vector<int32_t>{kCodeRightDown, kCodeRightUp}));
    EXPECT_FALSE(d.state.rightHeld);
}

TEST(Driver, PauseStopsTheRunClock) {
    RunDriver d = Started(1000);
    TimerTick(d, {}, 1000 + 160);
    // 160 ms is ten 16 ms steps.
    EXPECT_EQ(d.simTime, 160u);
    EXPECT_TRUE(HandleKey(d, GameKey::Pause, true, {}, 1160).paused);
    EXPECT_EQ(RaiseEvent(d, kCodeShot, 5000).applied, false);  // ignored while paused
    HandleKey(d, GameKey::Fire, true, {}, 6000);
    // A minute of paused wall time adds nothing to simTime.
    TimerTick(d, {}, 61000);
    EXPECT_EQ(d.simTime, 160u);
    EXPECT_TRUE(HandleKey(d, GameKey::Pause, true, {}, 61160).resumed);
    TimerTick(d, {}, 61160 + 16);
    EXPECT_EQ(d.simTime, 176u);
    // Pausing, resuming and the ignored shot leave the tape empty.
    EXPECT_TRUE(d.tape.entries.empty());
}

TEST(Driver, ShotsOnlyCountWhenTheyFire) {
    RunDriver d = Started(0);
    HandleKey(d, GameKey::Fire, true, {}, 0);
    HandleKey(d, GameKey::Fire, true, {}, 100);  // auto-repeat inside the cooldown
    HandleKey(d, GameKey::Fire, true, {}, 230);  // ...and after it
    // The shot at 100 falls inside the cooldown and is dropped, while the one at 230 fires. The
    // cooldown is therefore longer than 100 ms and no longer than 230 ms of clock.
    EXPECT_EQ(Codes(d), (std::vector<int32_t>{kCodeShot, kCodeShot}));
    d.state.dying = 1;
    d.state.respawnAt = 1u << 30;
    HandleKey(d, GameKey::Fire, true, {}, 600);
    HandleKey(d, GameKey::Laser, true, {}, 600);
    // While dying with a respawn far ahead, neither fire nor laser reaches the tape, and the laser
    // count stays at 1.
    EXPECT_EQ(d.tape.entries.size(), 2u);
    EXPECT_EQ(d.state.laser, 1);
}

TEST(Driver, FullTapeStillPlaysButRecordsNoEnd) {
    RunDriver d = Started(0);
    d.tape.entries.assign(kMaxTapeEntries, TapeEntry{0, kCodeLeftDown});
    // With the tape at kMaxTapeEntries the event is still applied to the state but not recorded.
    EXPECT_FALSE(RaiseEvent(d, kCodeRightDown, 100).recorded);
    EXPECT_TRUE(d.state.rightHeld);
    d.state.lives = 0;
    d.state.dying = 1;
    d.state.respawnAt = 200;
    EXPECT_TRUE(CatchUp(d, 400));
    EXPECT_EQ(d.phase, RunPhase::Finished);
    // The run finishes, yet no end marker fits, so the last entry is still the filler.
    EXPECT_EQ(d.tape.entries.size(), kMaxTapeEntries);
    EXPECT_EQ(d.tape.entries.back().code, kCodeLeftDown);
}

TEST(Driver, FinishRunEndsTheTapeAtTheStepThatEndedTheRun) {
    RunDriver d = Started(0);
    d.state.lives = 0;
    d.state.dying = 1;
    d.state.respawnAt = 320;
    EXPECT_TRUE(CatchUp(d, 10000));
    // CatchUp stops at the step where the run ended, 320, not at the clock value it was given.
    EXPECT_EQ(d.simTime, 320u);
    EXPECT_EQ(d.pendingScore, d.state.score);
    EXPECT_TRUE(d.recordPending);
    ASSERT_EQ(d.tape.entries.size(), 1u);
    EXPECT_EQ(d.tape.entries[0].time, 320u);
    EXPECT_EQ(d.tape.entries[0].code, kCodeEndOfRun);
    EXPECT_FALSE(FinishRun(d));  // only once
}

}  // namespace
}  // namespace game
