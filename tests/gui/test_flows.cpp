// Connect, Play and Record score on the main window: each refusal in its
// order with its text, the entry's confirmation, the workers' replies, the
// window answering while a step waits on its worker, and the board that a
// recorded score brings up. The wallet answers are fixed.
#include <QCursor>
#include <QMessageBox>
#include <QMouseEvent>
#include <future>

#include "app/report_window.h"
#include "app/watching.h"

#include "app/flows.h"
#include "base/result.h"
#include "tests/gui/shell_fixture.h"

namespace {

using namespace shell_test;

// Adds two helpers to the window fixture. Each one drives a flow the way the panel would, so the
// refusal and reply tests can start from a finished run or a confirmation box.
class FlowsTest : public MainWindowTest {
protected:
    // A finished run with a score, ready to record.
    void FinishRun(int64_t score = 4200) {
        StartRun();
        // The score is set on the live state before the last life goes. EndRun then moves the run
        // to Finished, and the window keeps this value as the pending score that Record signs.
        window->Driver().state.score = score;
        EndRun();
    }
    // Clicks Play and answers the confirmation with `button` once the checks
    // have passed; what the box said.
    std::shared_ptr<BoxSeen> PlayAnswering(QMessageBox::StandardButton button) {
        // The answerer must be armed before the click. The confirmation runs its own event loop,
        // and only the timer firing inside that loop can close it. StepDone then waits out any
        // identity check still on its worker.
        auto seen = AnswerNextBox(window.get(), button);
        window->Command(app::kPlayButton);
        EXPECT_TRUE(StepDone());
        return seen;
    }
};

// Connect checks the working state first and the wallet's state second. Only a wallet that is not
// connected reaches the connect service, which then runs on a worker.
TEST_F(FlowsTest, ConnectRefusesWhileWorkingOrConnectedElseWaitsForSatchel) {
    wallet.connected = true;
    Open();
    ASSERT_TRUE(WalletCopied());
    // Working is forced on while the wallet is connected. The first click must therefore show the
    // working refusal, which proves it is checked before "already connected".
    window->SetWorking(true);
    window->Command(app::kConnectButton);
    EXPECT_EQ(Status(), "Already working...");
    window->SetWorking(false);
    window->Command(app::kConnectButton);
    EXPECT_EQ(Status(), "Already connected. Unbind to pick another wallet.");
    // Neither refusal reached the connect service.
    EXPECT_EQ(calls->connects, 0);

    // The fixture's answers are shared with the services. The window re-reads them only when
    // asked, so RefreshWalletLines is followed by a wait for its copy to match.
    wallet.connected = false;
    window->RefreshWalletLines();
    ASSERT_TRUE(WalletCopied());
    // The click returns at once. The service answers on a worker, and meanwhile the window is
    // working with Play disabled.
    window->Command(app::kConnectButton);
    EXPECT_TRUE(window->Working());
    EXPECT_FALSE(Enabled(app::kPlayButton));
    EXPECT_EQ(Status(), "Waiting for Satchel to approve...");
    // The default connectReply holds no failure, so the flow ends in the connected line.
    ASSERT_TRUE(WaitUntil([&] { return !window->Working(); }));
    EXPECT_EQ(calls->connects, 1);
    EXPECT_EQ(Status(), "Connected. Play when you are funded.");
}

TEST_F(FlowsTest, AConnectThatFailsShowsTheWalletsLine) {
    connected = false;
    // A failed connect puts the wallet's own message on the status line after "error: ".
    connectReply = base::Fail(base::ErrorKind::Refused, "connect denied in Satchel.");
    Open();
    window->Command(app::kConnectButton);
    ASSERT_TRUE(WaitUntil([&] { return !window->Working(); }));
    EXPECT_EQ(Status(), "error: connect denied in Satchel.");
}

// The refusals are checked in a fixed order. Each case clears the earlier conditions but leaves
// every later one failing. A status that names the earliest check therefore proves which check
// wins.
TEST_F(FlowsTest, PlayRefusalsComeInOrder) {
    Open();
    struct Case {
        const char* what;
        bool working, playing, connected;
        std::string alias;
        bool frozen;
        std::string status;
    };
    // In the first row, every later check would also refuse: not connected, no alias, frozen. Only
    // the order decides the text.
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
        // StepDone is also used for the refusals that answer at once. The last row waits on the
        // identity worker before the status is read.
        ASSERT_TRUE(StepDone());
        EXPECT_EQ(Status(), c.status) << c.what;
    }
    // Only the frozen row gets past the local checks. It is also refused, so no entry payment is
    // made.
    EXPECT_EQ(calls->identityChecks, 1) << "only the last case reaches the platform";
    EXPECT_EQ(calls->entries, 0);
}

// Cancelling at the confirmation must undo nothing and start nothing. The status keeps its earlier
// text, and the panel stays usable.
TEST_F(FlowsTest, CancellingTheEntryLeavesThePanelAsItWas) {
    Open();
    window->SetStatus("before");
    const std::shared_ptr<BoxSeen> box = PlayAnswering(QMessageBox::Cancel);
    ASSERT_TRUE(box->shown);
    EXPECT_EQ(box->title, "Wyrmstrike");
    // In the expected text, the 5000 sats entry splits into 2000 for the house and 3000 for the
    // pot.
    EXPECT_EQ(box->text.toStdString(),
              "Enter Wyrmstrike for 5000 sats?\n\n2000 to the house\n3000 to this week's pot\n\nSatchel will prompt. "
              "Three lives. No continues.");
    EXPECT_EQ(box->icon, QMessageBox::Question);
    EXPECT_EQ(Status(), "before");
    EXPECT_FALSE(window->Working());
    EXPECT_TRUE(Enabled(app::kPlayButton));
    // Events are drained so that a payment posted late would show in the count.
    Drain();
    EXPECT_EQ(calls->entries, 0);
}

// The pointer rests on Play while the modal box covers the panel. When the box closes, the button
// must be hot again without a mouse move, so that one click works.
TEST_F(FlowsTest, TheButtonUnderAPointerLeftRestingOnItAnswersOnceTheBoxOverItCloses) {
    Open();
    app::PanelButton* play = window->Button(app::kPlayButton);
    const QPoint middle = play->rect().center();
    QCursor::setPos(play->mapToGlobal(middle));
    Drain();
    // The hover property is set through the event loop once the cursor is placed, hence the wait.
    ASSERT_TRUE(WaitUntil([&] { return play->property(app::PanelButton::kHoverProperty).toBool(); }));

    // The box takes the pointer from the panel; closing it gives it back.
    ASSERT_TRUE(PlayAnswering(QMessageBox::Cancel)->shown);
    Drain();
    EXPECT_TRUE(play->property(app::PanelButton::kHoverProperty).toBool()) << "the button beneath is hot again";

    // One click, without a move first, asks again.
    const std::shared_ptr<BoxSeen> again = AnswerNextBox(window.get(), QMessageBox::Cancel);
    // The press carries LeftButton in its button state and the release carries none, as a real
    // click does.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, middle, play->mapToGlobal(middle), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(play, &event);
    }
    EXPECT_TRUE(WaitUntil([&] { return again->shown; }));
    // Cancel deletes the timer only if no box came, so a stray answerer cannot close a later box.
    again->Cancel();
}

// The entry payment is held on a promise, so the step stays pending while the test looks at the
// window. The service holds a shared future, and any number of calls may wait on it.
TEST_F(FlowsTest, AConfirmedEntryPaysAndStartsTheRun) {
    Open();
    auto paid = std::make_shared<std::promise<wallet::PaymentResult>>();
    window->Context().services.payEntry = [reply = paid->get_future().share()] { return reply.get(); };
    ASSERT_TRUE(PlayAnswering(QMessageBox::Ok)->shown);
    EXPECT_TRUE(window->Working());
    EXPECT_EQ(Status(), "Paying enter fee in Satchel...");
    // Closing now asks first; waiting keeps the window.
    const std::shared_ptr<BoxSeen> ask = AnswerNextBox(window.get(), QMessageBox::Yes);
    // While the entry payment is waiting, close() asks first. With Yes as the answer, close()
    // still returns false and the window stays open.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(ask->shown);
    EXPECT_NE(ask->text.toStdString().find("the paid run is offered the next time the game starts"), std::string::npos);
    // Releasing the promise lets the worker return the paid entry. The result reaches the window
    // through the event loop, so the test waits while pumping events.
    paid->set_value(wallet::PaidWith(kEntryTxid));
    ASSERT_TRUE(WaitUntil([&] { return window->Driver().phase == game::RunPhase::Playing; }));
    EXPECT_EQ(window->Driver().enterTxid, kEntryTxid);
    EXPECT_FALSE(window->Working());
    EXPECT_EQ(Status(), "Entered. Blocks incoming.");
    // With the run now playing, a second Play is refused on the spot.
    window->Command(app::kPlayButton);
    EXPECT_EQ(Status(), "Finish this run first.");
}

// At start-up, settleEntries lists one entry that is still pending and one that is paid. Only the
// paid one is offered in a box. A pending one alone is reported on the status line.
TEST_F(FlowsTest, AnEntryPaidAndNotPlayedIsOfferedAtStartAndForgottenOncePlayed) {
    const std::string pending(64, 'c');
    unplayed = {{pending, arcade::EntryState::Pending, 0}, {kEntryTxid, arcade::EntryState::Paid, 0}};
    // Declined: no run, and the pending one is named.
    std::shared_ptr<BoxSeen> box = AnswerNextBox(qApp, QMessageBox::No);
    Open();
    ASSERT_TRUE(WaitUntil([&] { return box->shown; }));
    EXPECT_EQ(box->text.toStdString(),
              "You paid for a run that was not played (entry " + kEntryTxid + ").\n\nPlay it now?");
    Drain();
    EXPECT_NE(window->Driver().phase, game::RunPhase::Playing);

    // Accepted: the run is the entry's.
    window.reset();
    box = AnswerNextBox(qApp, QMessageBox::Yes);
    Open();
    ASSERT_TRUE(WaitUntil([&] { return window->Driver().phase == game::RunPhase::Playing; }));
    EXPECT_EQ(window->Driver().enterTxid, kEntryTxid);
    // The paid entry is forgotten only after its run ends. The forgetEntry call arrives from a
    // worker, hence the wait after EndRun.
    EXPECT_TRUE(calls->Forgotten().empty()) << "kept until its run has been played";
    EndRun();
    ASSERT_TRUE(WaitUntil([&] { return !calls->Forgotten().empty(); }));
    EXPECT_EQ(calls->Forgotten(), std::vector<std::string>{kEntryTxid});

    // Only a pending one: the status line says so.
    window.reset();
    unplayed = {{pending, arcade::EntryState::Pending, 0}};
    Open();
    ASSERT_TRUE(WaitUntil([&] { return Status().find(pending) != std::string::npos; }));
    EXPECT_EQ(Status(),
              "Entry payment " + pending + " is not confirmed yet. Its run is offered here once the network has it.");
    // The next balance refresh finds it on the network: its run is offered.
    window->Context().services.settleEntries = [pending] {
        return std::vector<arcade::PaidEntry>{{pending, arcade::EntryState::Paid, 0}};
    };
    box = AnswerNextBox(qApp, QMessageBox::Yes);
    window->OnBalanceDone({});
    ASSERT_TRUE(WaitUntil([&] { return window->Driver().phase == game::RunPhase::Playing; }));
    EXPECT_EQ(window->Driver().enterTxid, pending);
}

// Record refuses in this order: working, a run not finished, the entry id, the wallet and its
// name.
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
    // A Recorded run counts as "not finished", even with the wallet and entry in order. Dropping
    // one character from the 64-character id gives 63 characters, which is refused like an empty
    // id. A wallet without an alias is refused like no wallet at all.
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
        ASSERT_TRUE(StepDone());
        EXPECT_EQ(Status(), c.status) << c.what;
    }
    // No row reached signing, and after a drain no payment went out either.
    EXPECT_EQ(calls->scoreSigns, 0);
    Drain();
    EXPECT_EQ(calls->scorePays, 0);
}

// A signing failure shows its message without a prefix. An empty message falls back to a fixed
// line. Either way, the run stays Finished with Record enabled for another try.
TEST_F(FlowsTest, ASigningFailureIsShownAndNothingIsPaid) {
    scoreRecord =
        base::Fail(base::ErrorKind::Refused, "identity signature did not verify against arcade.orbweave.test PKI");
    Open();
    FinishRun();
    window->Command(app::kRecordButton);
    ASSERT_TRUE(StepDone());
    EXPECT_EQ(Status(), "identity signature did not verify against arcade.orbweave.test PKI");
    scoreRecord = base::Fail(base::ErrorKind::Failed, "");
    window->Command(app::kRecordButton);
    ASSERT_TRUE(StepDone());
    EXPECT_EQ(Status(), "Could not sign the score.");
    EXPECT_FALSE(window->Working());
    EXPECT_TRUE(Enabled(app::kRecordButton)) << "the player may try again";
    Drain();
    EXPECT_EQ(calls->scorePays, 0);
    EXPECT_EQ(window->Driver().phase, game::RunPhase::Finished);
}

// Recording signs, pays and then loads the board exactly once. The loaded rows replace the board's
// "no scores" message.
TEST_F(FlowsTest, ARecordedScoreReloadsTheBoardOnce) {
    // The chain had nothing yet; the player's own score was merged in.
    boardLoad.board.message = "No scores posted yet.";
    boardLoad.board.entries.push_back(BoardRow("wyrm", 4200, kRecordTxid));
    Open();
    FinishRun(4200);
    window->Command(app::kRecordButton);
    // The first click has already set the working state before returning, so the second click is
    // refused and nothing is signed twice.
    window->Command(app::kRecordButton);  // a fast second click finds the first at work
    EXPECT_EQ(Status(), "Already working...");
    // The weekly window opens only after signing, paying and the board load, so the counts below
    // are final by then.
    ASSERT_TRUE(WaitUntil([&] { return window->weeklyWindow() != nullptr; }));
    EXPECT_EQ(signedScore, 4200);
    EXPECT_EQ(signedEntry, kEntryTxid);
    EXPECT_EQ(calls->scoreSigns, 1);
    EXPECT_EQ(calls->scorePays, 1);
    EXPECT_EQ(window->Driver().phase, game::RunPhase::Recorded);
    EXPECT_EQ(window->Driver().recordTxid, kRecordTxid);
    EXPECT_EQ(calls->boardLoads, 1);
    EXPECT_TRUE(Enabled(app::kWeeklyButton));
    EXPECT_FALSE(Enabled(app::kRecordButton));
    EXPECT_EQ(Status(), "Weekly board loaded.");
    EXPECT_EQ(window->Board().board.message, "") << "rows take the place of the message";
    // The recorded line is looked up by its object name in the weekly window.
    auto* recorded = window->weeklyWindow()->findChild<QLabel*>("1103");
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->text().toStdString(), "Score recorded. " + kRecordTxid) << "the id stays readable";
}

// A step that waits (the platform slow to answer, the wallet held by a
// payment) leaves the window painting and answering: the working state with
// its buttons, the status saying what is happening, a busy cursor, and
// another window opening meanwhile. Its answer then carries the flow on.
TEST_F(FlowsTest, TheWindowAnswersWhileAStepWaitsOnItsWorker) {
    // Each case's service waits on the gate's future on its worker thread. The UI thread stays
    // free until the test opens the gate.
    struct Gate {
        std::promise<void> open;
        std::shared_future<void> opened = open.get_future().share();
    };
    struct Case {
        const char* what;
        std::function<void(std::shared_future<void>)> hold;  // makes the step wait for the gate
        std::function<void()> click;
        const char* waiting;
        std::function<bool()> wentOn;  // once the step has answered, the flow goes on
    };
    // Each case has a wentOn check. It proves the gated answer carried the flow on rather than
    // being dropped.
    const Case cases[] = {
        {"Play's identity check",
         [this](std::shared_future<void> gate) {
             window->Context().services.identityFrozen = [gate] {
                 gate.wait();
                 return false;
             };
         },
         [this] {
             // The Cancel answer is armed for the entry confirmation that follows a passed
             // identity check. Cancelling brings the status back to "before".
             AnswerNextBox(window.get(), QMessageBox::Cancel);
             window->Command(app::kPlayButton);
         },
         "Checking this identity with the platform...", [this] { return Status() == "before"; }},
        {"Record score's signing",
         [this](std::shared_future<void> gate) {
             window->Context().services.signScore = [gate](int64_t, const std::string&, const game::InputTape&) {
                 gate.wait();
                 return base::Result<std::string>(std::string("{}"));
             };
         },
         [this] {
             // FinishRun runs inside the click, after hold has already swapped signScore. The
             // finished run then reaches the gated signer.
             FinishRun();
             window->SetStatus("before");
             window->Command(app::kRecordButton);
         },
         "Signing the score record...", [this] { return window->Driver().phase == game::RunPhase::Recorded; }},
        {"the report's encryption and signing",
         [this](std::shared_future<void> gate) {
             window->Context().services.signReport = [gate](const std::string&) {
                 gate.wait();
                 return base::Result<std::string>(std::string("{}"));
             };
         },
         [this] {
             window->Command(app::kReportButton);
             // The fixture's report quote is 1027 sats, so sending asks for the price first. The
             // answerer is armed after the Report window opens but before the send that raises the
             // box.
             AnswerNextBox(window.get(), QMessageBox::Yes);  // the price
             app::SendReportClicked(*window, window->reportWindow(), "The laser sticks.");
         },
         "Encrypting and signing the report...", [this] { return Status() == "Report sent. " + kReportTxid; }},
        {"a record fetched to watch",
         [this](std::shared_future<void> gate) {
             window->Context().services.fetchRecord = [gate](const std::string& txid) {
                 gate.wait();
                 game::InputTape tape;
                 game::ResetTape(tape, 18, 18);
                 return base::Result<arcade::WatchRecord>(arcade::WatchRecord{txid, kEntryTxid, "ember", 0, tape});
             };
         },
         [this] { app::WatchRecordById(*window, kRecordTxid); }, "Fetching the record to watch...",
         [this] { return window->Watching(); }},
    };
    // Each case opens a fresh window. The hold is installed on that window's context, so the
    // previous case's gate cannot leak in.
    for (const Case& c : cases) {
        Open();
        window->SetStatus("before");
        Gate gate;
        c.hold(gate.opened);
        c.click();
        EXPECT_TRUE(window->Working()) << c.what;
        EXPECT_TRUE(window->Busy()) << c.what;
        // The busy cursor is an application override, checked while the step is held and gone once
        // it answers.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr) << c.what;
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor) << c.what;
        EXPECT_EQ(Status(), c.waiting) << c.what;
        for (int id : {app::kConnectButton, app::kPlayButton, app::kRecordButton, app::kReportButton})
            EXPECT_FALSE(Enabled(id)) << c.what << ": button " << id;
        // Help stays available while waiting. Play goes through the working check and is refused.
        window->Command(app::kPlayButton);
        EXPECT_EQ(Status(), "Already working...") << c.what;

        // The window goes on: it paints, and another window opens.
        now += 500;
        EXPECT_FALSE(Frame().isNull()) << c.what;
        window->Command(app::kHelpButton);
        Drain();
        EXPECT_TRUE(window->helpWindow()) << c.what;
        EXPECT_TRUE(window->Busy()) << c.what << ": still waiting";

        // Opening the gate frees the held worker. Its reply then runs the rest of the flow on the
        // UI thread.
        gate.open.set_value();
        ASSERT_TRUE(StepDone()) << c.what;
        ASSERT_TRUE(WaitUntil([&] { return !window->Working(); })) << c.what;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.what;
        EXPECT_TRUE(c.wentOn()) << c.what << ": " << Status();
        // The window is destroyed and events drained, so nothing posted by this case reaches the
        // next window.
        window.reset();
        Drain();
    }
}

}  // namespace
