// Connect, Play and Record score on the main window: each refusal in its
// order with its text, the entry's confirmation, the workers' replies, and
// the board that a recorded score brings up. The wallet answers are fixed.
#include <QMessageBox>

#include "app/flows.h"
#include "base/result.h"
#include "tests/gui/shell_fixture.h"

namespace {

using namespace shell_test;

class FlowsTest : public MainWindowTest {
protected:
    // A finished run with a score, ready to record.
    void FinishRun(int64_t score = 4200) {
        StartRun();
        window->Driver().state.score = score;
        EndRun();
    }
    // Clicks Play and answers the confirmation with `button`; what the box said.
    std::shared_ptr<BoxSeen> PlayAnswering(QMessageBox::StandardButton button) {
        auto seen = AnswerNextBox(window.get(), button);
        window->Command(app::kPlayButton);
        return seen;
    }
};

TEST_F(FlowsTest, ConnectRefusesWhileWorkingOrConnectedElseWaitsForSatchel) {
    Open();
    window->SetWorking(true);
    window->Command(app::kConnectButton);
    EXPECT_EQ(Status(), "Already working...");
    window->SetWorking(false);
    window->Command(app::kConnectButton);
    EXPECT_EQ(Status(), "Already connected. Unbind to pick another wallet.");
    EXPECT_EQ(calls->connects, 0);

    connected = false;
    window->Command(app::kConnectButton);
    EXPECT_TRUE(window->Working());
    EXPECT_FALSE(Enabled(app::kPlayButton));
    EXPECT_EQ(Status(), "Waiting for Satchel to approve...");
    ASSERT_TRUE(WaitUntil([&] { return !window->Working(); }));
    EXPECT_EQ(calls->connects, 1);
    EXPECT_EQ(Status(), "Connected. Play when you are funded.");
}

TEST_F(FlowsTest, AConnectThatFailsShowsTheWalletsLine) {
    connected = false;
    connectReply = base::Fail(base::ErrorKind::Refused, "connect denied in Satchel.");
    Open();
    window->Command(app::kConnectButton);
    ASSERT_TRUE(WaitUntil([&] { return !window->Working(); }));
    EXPECT_EQ(Status(), "error: connect denied in Satchel.");
}

TEST_F(FlowsTest, PlayRefusalsComeInOrder) {
    Open();
    struct Case {
        const char* what;
        bool working, playing, connected;
        std::string alias;
        bool frozen;
        std::string status;
    };
    const Case cases[] = {
        {"working comes first", true, true, false, "", true, "Already working..."},
        {"then a run in play", false, true, false, "", true, "Finish this run first."},
        {"then the wallet", false, false, false, "", true, "Connect a Satchel wallet first."},
        {"then its name", false, false, true, "", true, "Publish a @arcade.orbweave.test name before you play."},
        {"then the platform's word", false, false, true, "wyrm", true, "This identity is frozen. No play."},
    };
    for (const Case& c : cases) {
        window->SetWorking(c.working);
        window->Driver().phase = c.playing ? game::RunPhase::Playing : game::RunPhase::Idle;
        connected = c.connected;
        alias = c.alias;
        frozen = c.frozen;
        window->Command(app::kPlayButton);
        EXPECT_EQ(Status(), c.status) << c.what;
    }
    EXPECT_EQ(calls->identityChecks, 1) << "only the last case reaches the platform";
    EXPECT_EQ(calls->entries, 0);
}

TEST_F(FlowsTest, CancellingTheEntryLeavesThePanelAsItWas) {
    Open();
    window->SetStatus("before");
    const std::shared_ptr<BoxSeen> box = PlayAnswering(QMessageBox::Cancel);
    ASSERT_TRUE(box->shown);
    EXPECT_EQ(box->title, "Wyrmstrike");
    EXPECT_EQ(box->text.toStdString(),
              "Enter Wyrmstrike for 5000 sats?\n\n2000 to the house\n3000 to this week's pot\n\nSatchel will prompt. "
              "Three lives. No continues.");
    EXPECT_EQ(box->icon, QMessageBox::Question);
    EXPECT_EQ(Status(), "before");
    EXPECT_FALSE(window->Working());
    EXPECT_TRUE(Enabled(app::kPlayButton));
    Drain();
    EXPECT_EQ(calls->entries, 0);
}

TEST_F(FlowsTest, AConfirmedEntryPaysAndStartsTheRun) {
    Open();
    ASSERT_TRUE(PlayAnswering(QMessageBox::Ok)->shown);
    EXPECT_TRUE(window->Working());
    EXPECT_EQ(Status(), "Paying enter fee in Satchel...");
    ASSERT_TRUE(WaitUntil([&] { return window->Driver().phase == game::RunPhase::Playing; }));
    EXPECT_EQ(calls->entries, 1);
    EXPECT_EQ(window->Driver().enterTxid, kEntryTxid);
    EXPECT_FALSE(window->Working());
    EXPECT_EQ(Status(), "Entered. Blocks incoming.");
    window->Command(app::kPlayButton);
    EXPECT_EQ(Status(), "Finish this run first.");
}

TEST_F(FlowsTest, RecordRefusalsComeInOrder) {
    Open();
    struct Case {
        const char* what;
        bool working;
        game::RunPhase phase;
        std::string entry;
        bool connected;
        std::string alias;
        std::string status;
    };
    const Case cases[] = {
        {"working comes first", true, game::RunPhase::Idle, "", false, "", "Already working..."},
        {"then a finished run", false, game::RunPhase::Idle, "", false, "", "Play a full run first."},
        {"a recorded run is not recorded twice", false, game::RunPhase::Recorded, kEntryTxid, true, "wyrm",
         "Play a full run first."},
        {"then the entry's id", false, game::RunPhase::Finished, "", false, "", "Missing enter txid."},
        {"a shortened id", false, game::RunPhase::Finished, kEntryTxid.substr(1), true, "wyrm", "Missing enter txid."},
        {"then the wallet", false, game::RunPhase::Finished, kEntryTxid, false, "wyrm",
         "Connect the same Satchel that paid to enter."},
        {"and its name", false, game::RunPhase::Finished, kEntryTxid, true, "",
         "Connect the same Satchel that paid to enter."},
    };
    for (const Case& c : cases) {
        window->SetWorking(c.working);
        window->Driver().phase = c.phase;
        window->Driver().enterTxid = c.entry;
        connected = c.connected;
        alias = c.alias;
        window->Command(app::kRecordButton);
        EXPECT_EQ(Status(), c.status) << c.what;
    }
    EXPECT_EQ(calls->scoreSigns, 0);
    Drain();
    EXPECT_EQ(calls->scorePays, 0);
}

TEST_F(FlowsTest, ASigningFailureIsShownAndNothingIsPaid) {
    scoreRecord =
        base::Fail(base::ErrorKind::Refused, "identity signature did not verify against arcade.orbweave.test PKI");
    Open();
    FinishRun();
    window->Command(app::kRecordButton);
    EXPECT_EQ(Status(), "identity signature did not verify against arcade.orbweave.test PKI");
    scoreRecord = base::Fail(base::ErrorKind::Failed, "");
    window->Command(app::kRecordButton);
    EXPECT_EQ(Status(), "Could not sign the score.");
    EXPECT_FALSE(window->Working());
    EXPECT_TRUE(Enabled(app::kRecordButton)) << "the player may try again";
    Drain();
    EXPECT_EQ(calls->scorePays, 0);
    EXPECT_EQ(window->Driver().phase, game::RunPhase::Finished);
}

TEST_F(FlowsTest, ARecordedScoreReloadsTheBoardOnce) {
    // The chain had nothing yet; the player's own score was merged in.
    boardLoad.board.message = "No scores posted yet.";
    boardLoad.board.entries.push_back(BoardRow("wyrm", 4200, kRecordTxid));
    Open();
    FinishRun(4200);
    window->Command(app::kRecordButton);
    window->Command(app::kRecordButton);  // a fast second click finds the first at work
    EXPECT_EQ(Status(), "Already working...");
    EXPECT_EQ(signedScore, 4200);
    EXPECT_EQ(signedEntry, kEntryTxid);
    ASSERT_TRUE(WaitUntil([&] { return window->weeklyWindow() != nullptr; }));
    EXPECT_EQ(calls->scoreSigns, 1);
    EXPECT_EQ(calls->scorePays, 1);
    EXPECT_EQ(window->Driver().phase, game::RunPhase::Recorded);
    EXPECT_EQ(window->Driver().recordTxid, kRecordTxid);
    EXPECT_EQ(calls->boardLoads, 1);
    EXPECT_TRUE(Enabled(app::kWeeklyButton));
    EXPECT_FALSE(Enabled(app::kRecordButton));
    EXPECT_EQ(Status(), "Weekly board loaded.");
    EXPECT_EQ(window->Board().board.message, "") << "rows take the place of the message";
}

}  // namespace
