// Watching recorded runs in the main window: a golden tape watched from a
// board row plays to its recorded score and its last step, the speeds and
// pause on the frame clock, End, Escape back to the attract screen, the
// player's own last run before and after its record, and what is refused
// during a run or while a replay plays. Watching pays nothing and leaves
// the player's run and the UI state file as they were.
#include <QDir>
#include <QFile>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/watching.h"
#include "base/bytes.h"
#include "game/autopilot.h"
#include "tests/gui/shell_fixture.h"

namespace {

using namespace shell_test;

// Exact RGB values counted in the playfield's frame: the end panel's border and verdict are drawn
// in one of the first two.
constexpr QColor kMatches{80, 220, 120};
constexpr QColor kNoMatch{255, 36, 36};
constexpr QColor kMutedText{88, 128, 168};
// The txid carried by both the served record and the board rows: 64 characters, the length of a
// hex transaction id.
const std::string kWatchedTxid(64, 'b');

// One run from the golden replay file: its entry, its decoded tape, and the score and sim time a
// full replay must reach.
struct Golden {
    std::string entry;
    game::InputTape tape;
    int64_t score = 0;
    uint64_t simTime = 0;
};

// Reads the whole JSON array on every call and takes element `index`. at() throws if the index or
// a key is missing, and the parsed tape is dereferenced, so the file must hold a tape that parses.
Golden GoldenRun(size_t index) {
    std::ifstream file(WYRM_TEST_DATA "/replay-golden.json");
    const nlohmann::json run = nlohmann::json::parse(file).at(index);
    return {run.at("entry"), *game::ParseSerializedTape(base::HexDecode(run.at("tape").get<std::string>())),
            run.at("score"), run.at("sim_time")};
}

// The playfield's frame, saved for review beside the windows' pictures.
void SavePicture(const QImage& frame, const char* name) {
    // mkpath creates the folder and its parents, so the save has a folder to write into.
    const QString folder = WYRM_ARTIFACTS "/windows";
    QDir().mkpath(folder);
    frame.save(folder + "/" + name + ".png");
}

// Gives an empty string when the file can't be opened, so a state file that doesn't exist still
// compares equal before and after.
std::string FileBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

class WatchTest : public MainWindowTest {
protected:
    // The record the fetch worker answers with: `golden`'s run, claiming `claim`.
    void Serve(const Golden& golden, int64_t claim, const std::string& name = "ember") {
        // The claim becomes the recorded score whatever the tape scores, so an honest record and
        // an overstated one can be served from the same golden run.
        watchRecord = arcade::WatchRecord{kWatchedTxid, golden.entry, name, claim, golden.tape};
    }
    // Shows the board with `rows` and clicks the watch control of row `index`.
    void ClickBoardRow(const std::vector<arcade::BoardEntry>& rows, size_t index) {
        // Feeds the board in through the handler a finished board load calls, then drains the
        // queued events so the weekly window exists before its controls are searched.
        arcade::WeeklyBoard board;
        board.entries = rows;
        app::OnBoardDone(*window, app::BoardLoad{board, {}, {}});
        Drain();
        ASSERT_TRUE(window->weeklyWindow());
        const QList<QWidget*> controls = window->weeklyWindow()->findChildren<QWidget*>("watch");
        // Picking a control by `index` relies on the "watch" children being found in row order.
        ASSERT_EQ(controls.size(), static_cast<qsizetype>(rows.size())) << "one control a row";
        QWidget* control = controls[static_cast<qsizetype>(index)];
        const QPoint at = control->rect().center();
        // A press followed by a release at the control's centre, both sent synchronously. The
        // press reports LeftButton as held and the release reports no button, as a real click
        // does.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, control->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(control, &event);
        }
        Drain();
    }
    // Polls rather than checks once, because a watch from a fetched record starts only after the
    // fetch has answered.
    bool WatchStarted() {
        return WaitUntil([&] { return window->Watching(); });
    }
    const game::Watch& Watched() { return window->Watched()->watch; }
    // 16 ms frames until the replay ends; how many it took.
    int FramesToTheEnd() {
        int frames = 0;
        // The cap of one million frames stops a replay that never ends from hanging the test. In
        // that case the returned count is the cap.
        while (window->ReplayPlaying() && frames < 1'000'000) {
            Tick(16);
            ++frames;
        }
        return frames;
    }
    // The replay's end panel in the field, by its verdict's colour.
    int VerdictPixels(const QColor& colour) { return CountColour(Frame(), Frame().rect(), colour); }
};

// Each case builds a fresh window and ends by resetting it, but the fixture's call counters run
// across both cases, which is why two record fetches are expected at the end.
TEST_F(WatchTest, AGoldenTapeWatchedFromTheBoardReachesItsRecordedScoreAndLastStep) {
    const Golden golden = GoldenRun(2);
    const struct {
        const char* what;
        int64_t claim;
        std::string verdict;
        QColor colour, otherColour;
    } cases[] = {
        {"an honest record", golden.score, ": matches.", kMatches, kNoMatch},
        {"a record claiming more", golden.score + 10, ": does not match.", kNoMatch, kMatches},
    };
    for (const auto& c : cases) {
        Serve(golden, c.claim);
        Open();
        // Snapshots of both the UI state file's bytes and the in-memory doc, so the case can show
        // that watching writes neither.
        const std::string uiBefore = FileBytes(arcade::UiStateFilePath());
        const nlohmann::json docBefore = ui.doc;
        ClickBoardRow({BoardRow("ember", c.claim, kWatchedTxid)}, 0);
        ASSERT_TRUE(WatchStarted()) << c.what << ": " << Status();
        EXPECT_EQ(Status(), "Watching ember's run, recorded " + std::to_string(c.claim) +
                                ". P pause, 1-4 speed 1x 2x 4x 8x, End to the end, Esc stop.")
            << c.what;
        EXPECT_TRUE(window->hasFocus()) << c.what << ": the keys come to the replay";

        // Key 4 is the top speed, 8x, so every frame from here to the end plays 128 ms.
        Press(Qt::Key_4);
        EXPECT_EQ(Watched().speed, 8) << c.what;
        for (int i = 0; i < 100; ++i) Tick(16);
        SavePicture(Frame(), "replay-playing");
        // Expected frame count is ceil(simTime / 128): a 1000 ms run gives (1000 + 127) / 128 = 8
        // frames, and the last frame plays only the remainder.
        const int frames = 100 + FramesToTheEnd();
        // At 8x each 16 ms frame plays 128 ms of the run: a 30-minute run
        // would take 225 s.
        EXPECT_EQ(frames, static_cast<int>((golden.simTime + 127) / 128)) << c.what;
        // The replay's own score must equal the golden score whatever the record claims; the
        // verdict only compares that score with the claim.
        EXPECT_EQ(Watched().run.state.score, golden.score) << c.what;
        EXPECT_EQ(Watched().run.simTime, golden.simTime) << c.what << ": the run's last step";
        EXPECT_EQ(Status(), "Replay ends at " + std::to_string(golden.score) + ", recorded " + std::to_string(c.claim) +
                                c.verdict)
            << c.what;
        SavePicture(Frame(), c.colour == kMatches ? "replay-matches" : "replay-does-not-match");
        // Needs more than 1000 pixels in the verdict's colour and none in the other, so a "does
        // not match" panel can't also show the matching green.
        EXPECT_GT(VerdictPixels(c.colour), 1000) << c.what << ": the end panel's border and verdict";
        EXPECT_EQ(VerdictPixels(c.otherColour), 0) << c.what;

        // Nothing was paid, recorded or kept.
        EXPECT_EQ(calls->entries + calls->scoreSigns + calls->scorePays, 0) << c.what;
        // Idle phase and an empty tape show the player's own run was never started by watching.
        EXPECT_EQ(window->Driver().phase, game::RunPhase::Idle) << c.what;
        EXPECT_TRUE(window->Driver().tape.entries.empty()) << c.what;
        EXPECT_EQ(ui.doc, docBefore) << c.what;
        EXPECT_EQ(FileBytes(arcade::UiStateFilePath()), uiBefore) << c.what;
        // Destroying the window and draining flushes deferred work before the next case opens a
        // new one.
        window.reset();
        Drain();
    }
    EXPECT_EQ(calls->recordFetches, 2);
}

TEST_F(WatchTest, SpeedsAndPauseFollowTheFrameClockAndEndPlaysTheRest) {
    const Golden golden = GoldenRun(0);
    Serve(golden, golden.score);
    Open();
    // Starts a watch by id without going through the board; with no speed given it plays at 1x.
    app::WatchRecordById(*window, kWatchedTxid);
    ASSERT_TRUE(WatchStarted());
    EXPECT_EQ(Watched().speed, 1);
    const struct {
        int key;
        int speed;
        const char* status;
    } speeds[] = {
        {Qt::Key_2, 2, "Replay at 2x."},
        {Qt::Key_3, 4, "Replay at 4x."},
        {Qt::Key_4, 8, "Replay at 8x."},
        {Qt::Key_1, 1, "Replay at 1x."},
    };
    for (const auto& s : speeds) {
        Press(s.key);
        EXPECT_EQ(Status(), s.status);
        const uint64_t before = Watched().clock;
        for (int i = 0; i < 25; ++i) Tick(16);
        // 25 frames of 16 ms give 400 ms of wall time, scaled by speed: at 4x the clock advances
        // 1600.
        EXPECT_EQ(Watched().clock - before, 400u * s.speed) << s.status;
        // The run advances in whole 16 ms steps behind the clock: a clock of 1608 gives a simTime
        // of 1600.
        EXPECT_EQ(Watched().run.simTime, Watched().clock / 16 * 16) << s.status;
    }

    Press(Qt::Key_P);
    EXPECT_EQ(Status(), "Paused.");
    const uint64_t held = Watched().run.simTime;
    // A 5000 ms tick while paused must leave simTime unchanged.
    Tick(5000);
    EXPECT_EQ(Watched().run.simTime, held) << "paused, the run holds";
    EXPECT_GT(CountColour(Frame(), Frame().rect(), QColor(255, 120, 40)), 100) << "PAUSED";
    Press(Qt::Key_P);
    EXPECT_EQ(Status(), "Back.");
    Tick(16);
    // One 16 ms tick after resuming adds exactly 16 ms at 1x, so the time spent paused is not made
    // up.
    EXPECT_EQ(Watched().run.simTime, held + 16) << "the pause is not made up for";

    const bool leftHeld = Watched().run.state.leftHeld;
    const size_t events = Watched().run.tape.entries.size();
    // The arrow pressed is the one opposite the current held state, so leftHeld would change if
    // the key reached the replay. Neither the replay's tape nor the driver's tape may grow.
    Press(leftHeld ? Qt::Key_Right : Qt::Key_Left);
    Press(Qt::Key_Space);
    EXPECT_EQ(Watched().run.state.leftHeld, leftHeld) << "the player's keys do not reach a replay";
    EXPECT_EQ(Watched().run.tape.entries.size(), events);
    EXPECT_TRUE(window->Driver().tape.entries.empty());

    // End plays everything that is left at once: playback stops exactly at the golden score and
    // sim time.
    Press(Qt::Key_End);
    EXPECT_FALSE(window->ReplayPlaying());
    EXPECT_EQ(Watched().run.state.score, golden.score);
    EXPECT_EQ(Watched().run.simTime, golden.simTime);
    EXPECT_EQ(Status(), "Replay ends at " + std::to_string(golden.score) + ", recorded " +
                            std::to_string(golden.score) + ": matches.");
    // Once the replay has ended, a speed key leaves the end status untouched.
    Press(Qt::Key_4);
    EXPECT_EQ(Status(), "Replay ends at " + std::to_string(golden.score) + ", recorded " +
                            std::to_string(golden.score) + ": matches.")
        << "an ended replay takes only Escape";
}

TEST_F(WatchTest, EscapeMidReplayReturnsToTheAttractScreen) {
    const Golden golden = GoldenRun(1);
    Serve(golden, golden.score);
    Open();
    // The attract screen as it looks before watching; after Escape, the frame must be identical to
    // it.
    const QImage attract = Frame();
    std::vector<app::WatchEnd> ends;
    // Collects every end report, so the test can check that Escape produces exactly one, of kind
    // Stopped.
    window->SetWatchEndHandler([&](const app::WatchEnd& end) { ends.push_back(end); });
    // The third argument sets the starting speed, checked as 4x just below.
    app::WatchRecordById(*window, kWatchedTxid, 4);
    ASSERT_TRUE(WatchStarted());
    EXPECT_EQ(Watched().speed, 4);
    for (int i = 0; i < 100; ++i) Tick(16);
    // By now the replay has drawn something, so the later equality with the attract frame is not
    // trivially true.
    EXPECT_NE(Frame(), attract);
    Press(Qt::Key_Escape);
    EXPECT_FALSE(window->Watching());
    EXPECT_EQ(Status(), "Replay stopped.");
    EXPECT_EQ(Frame(), attract);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].kind, app::WatchEnd::Kind::Stopped);
    Tick(16);
    EXPECT_EQ(Frame(), attract) << "nothing runs on behind it";
}

// Game over: the player's own run is on the board under its score, and its
// tape is still in the window; once recorded, under the record's id.
TEST_F(WatchTest, TheOwnLastRunCanBeWatchedBeforeAndAfterItsRecord) {
    Open();
    game::RunDriver& run = window->Driver();
    // Replaces the driver with an autoplayed run; the assertions below require it to finish with a
    // positive pending score.
    run = game::Autoplay({kEntryTxid, 18, 4, 20000});
    ASSERT_EQ(run.phase, game::RunPhase::Finished);
    ASSERT_GT(run.pendingScore, 0);
    // A full copy of the driver, so phase, score and tape can be compared after each watch.
    const game::RunDriver before = run;
    const struct {
        const char* what;
        game::RunPhase phase;
        std::string recordTxid;
        arcade::BoardEntry row;
    } cases[] = {
        {"before its record", game::RunPhase::Finished, "", BoardRow("wyrm", run.pendingScore)},
        {"after its record", game::RunPhase::Recorded, kRecordTxid, BoardRow("wyrm", run.pendingScore, kRecordTxid)},
    };
    for (const auto& c : cases) {
        // The cases differ only in phase and record id: there is no id before the record and
        // kRecordTxid after it.
        run.phase = c.phase;
        run.recordTxid = c.recordTxid;
        // Row 1 is the player's own run. Row 0, the other player's higher score, must not be the
        // one played.
        ClickBoardRow({BoardRow("ember", run.pendingScore + 500, kWatchedTxid), c.row}, 1);
        ASSERT_TRUE(window->Watching()) << c.what << ": " << Status();
        // The watched run carries the player's entry txid, which shows the tape came from the
        // window's own driver.
        EXPECT_EQ(Watched().run.enterTxid, kEntryTxid) << c.what;
        Press(Qt::Key_End);
        EXPECT_EQ(Status(), "Replay ends at " + std::to_string(before.pendingScore) + ", recorded " +
                                std::to_string(before.pendingScore) + ": matches.")
            << c.what;
        Press(Qt::Key_Escape);
        EXPECT_EQ(run.phase, c.phase) << c.what << ": the run is as it was";
        EXPECT_EQ(run.pendingScore, before.pendingScore) << c.what;
        EXPECT_EQ(game::SerializeTape(run.tape), game::SerializeTape(before.tape)) << c.what;
    }
    EXPECT_EQ(calls->recordFetches, 0) << "the run came from memory";
}

TEST_F(WatchTest, WhatIsRefusedAndWhy) {
    const Golden golden = GoldenRun(0);
    game::InputTape wide;
    // A tape set up with 200, 200 and closed 16 ms later. The refusal reports it as a field of
    // unit 200, wider than the screen.
    game::ResetTape(wide, 200, 200);
    game::AppendTapeEntry(wide, 16, game::kCodeEndOfRun);
    // Fetch answers for the two cases that get as far as asking: an error, and a record whose tape
    // is too wide.
    const base::Result<arcade::WatchRecord> unknown =
        base::Fail(base::ErrorKind::NotFound, "No service knows transaction bbbb.");
    const base::Result<arcade::WatchRecord> tooWide =
        arcade::WatchRecord{kWatchedTxid, golden.entry, "ember", 900, wide};
    const struct {
        const char* what;
        std::function<void()> set;                        // the window's state
        const base::Result<arcade::WatchRecord>* answer;  // the fetch's, when it is asked
        arcade::BoardEntry row;
        std::string status;  // the status line begins so
    } cases[] = {
        {"during a run", [&] { StartRun(); }, nullptr, BoardRow("ember", 900, kWatchedTxid),
         "Finish this run before watching one."},
        {"during a paused run",
         [&] {
             StartRun();
             Press(Qt::Key_P);
         },
         nullptr, BoardRow("ember", 900, kWatchedTxid), "Finish this run before watching one."},
        {"while working", [&] { window->SetWorking(true); }, nullptr, BoardRow("ember", 900, kWatchedTxid),
         "Already working..."},
        {"a score never recorded", [] {}, nullptr, BoardRow("wyrm", 900), app::text::kStatusNoTapeToWatch},
        {"a record no service knows", [] {}, &unknown, BoardRow("ember", 900, kWatchedTxid),
         "No service knows transaction bbbb."},
        {"a field larger than the screen", [] {}, &tooWide, BoardRow("ember", 900, kWatchedTxid),
         "This run was played on a field of unit 200; this screen shows up to "},
    };
    for (const auto& c : cases) {
        // watchRecord is replaced only for cases that expect a fetch; the others must be refused
        // before any fetch.
        if (c.answer) watchRecord = *c.answer;
        Open();
        // Measured per case, because the fixture's counter spans the whole test.
        const int fetchesBefore = calls->recordFetches;
        c.set();
        // The phase is captured after the case's setup, so a refused watch must leave that state
        // exactly as it was.
        const game::RunPhase phase = window->Driver().phase;
        ClickBoardRow({c.row}, 0);
        ASSERT_TRUE(StepDone()) << c.what;
        // Compares only the prefix of the status, because the wide-field message goes on to name
        // this screen's limit.
        EXPECT_EQ(Status().substr(0, c.status.size()), c.status) << c.what << ": " << Status();
        EXPECT_FALSE(window->Watching()) << c.what;
        EXPECT_EQ(window->Driver().phase, phase) << c.what;
        // One fetch for the cases that reach the service and none for the rest: the run-state
        // refusals and the score with no record.
        EXPECT_EQ(calls->recordFetches - fetchesBefore, c.answer ? 1 : 0) << c.what;
        window.reset();
        Drain();
    }
}

// A paid run and a replay never share the playfield: Play waits until the
// replay has ended, and the run that starts then takes the playfield back.
TEST_F(WatchTest, PlayIsRefusedWhileAReplayPlaysAndTakesOverOnceItHasEnded) {
    const Golden golden = GoldenRun(0);
    Serve(golden, golden.score);
    Open();
    app::WatchRecordById(*window, kWatchedTxid);
    ASSERT_TRUE(WatchStarted());
    // Play during a replay is refused at once, before any identity check is made.
    window->Command(app::kPlayButton);
    EXPECT_EQ(Status(), "A replay is playing. Escape stops it; then Play.");
    Drain();
    EXPECT_EQ(calls->identityChecks, 0);

    Press(Qt::Key_End);
    ASSERT_FALSE(window->ReplayPlaying());
    // Arranges for the next message box the window shows to be answered with Ok, so Play can go on
    // unattended.
    auto box = AnswerNextBox(window.get(), QMessageBox::Ok);
    window->Command(app::kPlayButton);
    ASSERT_TRUE(StepDone());
    ASSERT_TRUE(WaitUntil([&] { return box->shown; }));
    // The new run reaches Playing and the window is no longer watching, with exactly one entry
    // paid.
    ASSERT_TRUE(WaitUntil([&] { return window->Driver().phase == game::RunPhase::Playing; }));
    EXPECT_FALSE(window->Watching()) << "the run has the playfield";
    EXPECT_EQ(calls->entries, 1);
}

TEST(WatchEnd, TheLineAScriptReads) {
    using Kind = app::WatchEnd::Kind;
    // Keys come out in a fixed order (txid, recorded, replayed, matches). In these two cases
    // matches is true only when the replayed score equals the recorded one.
    EXPECT_EQ(app::WatchEndJson({Kind::Ended, "ab12", 4200, 4200, {}}),
              R"({"txid":"ab12","recorded":4200,"replayed":4200,"matches":true})");
    EXPECT_EQ(app::WatchEndJson({Kind::Ended, "ab12", 4200, 4190, {}}),
              R"({"txid":"ab12","recorded":4200,"replayed":4190,"matches":false})");
}

}  // namespace
