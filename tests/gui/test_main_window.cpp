// The game's main window under the offscreen platform: controls where the
// layout puts them, the minimum size, the buttons through a run's phases and
// the working state, drawn buttons and frames, the run's keys, worker results
// and shut-down. The wallet and network are replaced by fixed answers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <cstdlib>

#include "arcade/update_check.h"
#include "game/renderer.h"
#include "game/simulation.h"
#include "platform/files.h"
#include "tests/gui/shell_fixture.h"

namespace {

using namespace shell_test;

// Saves a grab of `window` under the artifacts folder. The file name carries the screen size, so
// runs at different screen sizes keep separate pictures.
void SavePictureOf(QWidget* window, const QString& name) {
    const QString folder = WYRM_ARTIFACTS "/windows";
    QDir().mkpath(folder);
    const QSize screen = window->screen()->size();
    window->grab().save(QString("%1/%2-%3x%4.png").arg(folder, name).arg(screen.width()).arg(screen.height()));
}

// --- layout -------------------------------------------------------------------

TEST_F(MainWindowTest, EveryControlSitsWhereTheLayoutPutsItAtTwoSizes) {
    for (const QSize size : {QSize(1320, 1300), QSize(1500, 1100)}) {
        Open(size.width(), size.height());
        ASSERT_EQ(window->size(), size);
        // The layout depends on the wallet line's width in the label font. The test measures it
        // the same way so Relayout can give the expected rectangles.
        const int walletWidth = QFontMetrics(Fonts().labels).horizontalAdvance(window->Label(app::kWalletLine)->text());
        const app::ShellLayout layout = app::Relayout(size.width(), size.height(), walletWidth, {});
        ASSERT_EQ(layout.controls.size(), 17u);
        for (const auto& [id, r] : layout.controls) {
            // The playfield has its own id. Every other id is a button if the window has one,
            // otherwise a label.
            QWidget* control = id == app::kPlayfieldId ? window->Playfield()
                               : window->Button(id)    ? static_cast<QWidget*>(window->Button(id))
                                                       : window->Label(id);
            ASSERT_NE(control, nullptr) << id;
            EXPECT_EQ(control->geometry(), QRect(r.x, r.y, r.w, r.h)) << "control " << id << " at " << size.width();
        }
        // Close is centred 50 px above the bottom edge. At 1320×1300 this gives x = (1320 − 110) /
        // 2 = 605 and y = 1250.
        EXPECT_EQ(window->Button(app::kCloseButton)->geometry(),
                  QRect((size.width() - 110) / 2, size.height() - 50, 110, 34));
        EXPECT_EQ(window->FieldUnit(), app::FieldUnit(size.width(), size.height()));
    }
}

// Before a run, the minimum size including the frame is 1200×1040. During a run it grows to hold
// the whole field.
TEST_F(MainWindowTest, MinimumSizeHoldsTheRunsWholeField) {
    Open();
    EXPECT_EQ(window->minimumSize() + FrameOf(window.get()), QSize(1200, 1040)) << "the frame counts";
    StartRun();
    const int unit = window->FieldUnit();
    // At this window size the field unit is 45. The minimum becomes 45·22 + 322 = 1312 by 45·20 +
    // 322 = 1222.
    EXPECT_EQ(unit, 45);
    EXPECT_EQ(window->minimumSize(), QSize(unit * 22 + 322, unit * 20 + 322));
    // A resize below the minimum is clamped, and the playfield keeps at least its full width and
    // height.
    window->resize(1000, 800);
    Drain();
    EXPECT_GE(window->width(), unit * 22 + 322);
    EXPECT_GE(window->height(), unit * 20 + 322);
    const QRect field = window->Playfield()->geometry();
    EXPECT_GE(field.width(), unit * 22 + 290);
    EXPECT_GE(field.height(), unit * 20 + 66);
}

// Run once per screen size (the laptop screens too, by ctest): the window
// opens fitted to its screen, frame and all, with every control inside and
// the field above the status line, before and during a run; the smaller
// windows fit too, with the Weekly window's 20 rows and Close in reach.
TEST_F(MainWindowTest, EveryWindowFitsTheScreen) {
    // The window is built without Open, so placement is restored and then fitted to the screen as
    // at start-up. The screen comes from the offscreen config chosen when the program starts.
    window = std::make_unique<MainWindow>(Context());
    window->RestoreWindowPlacement();
    window->show();
    Drain();
    window->FitToScreen();
    Drain();
    const QRect work = window->WorkArea();
    // Every failure is labelled with the work area's size, since the same test runs once per
    // screen.
    SCOPED_TRACE(std::to_string(work.width()) + "x" + std::to_string(work.height()));
    auto checkMain = [&](const char* when) {
        EXPECT_TRUE(work.contains(window->frameGeometry())) << when;
        const QRect client = window->rect();
        for (const int id :
             {app::kConnectButton, app::kUnbindButton, app::kPlayButton, app::kRecordButton, app::kWeeklyButton,
              app::kHelpButton, app::kCloseButton, app::kGearButton, app::kReportButton})
            EXPECT_TRUE(client.contains(window->Button(id)->geometry())) << when << ": button " << id;
        EXPECT_TRUE(client.contains(window->Label(app::kStatusLine)->geometry())) << when;
        // The playfield must end above the status line, both before and during a run.
        EXPECT_LE(window->Playfield()->geometry().bottom(), window->Label(app::kStatusLine)->geometry().top()) << when;
    };
    checkMain("at start");
    StartRun();
    Drain();
    checkMain("during a run");
    const QImage frame = Frame();
    EXPECT_EQ(frame.size(), window->Playfield()->size());

    // A board with a best entry and 20 rows is handed straight to OnBoardDone. The weekly window
    // then opens with no worker involved.
    arcade::WeeklyBoard board;
    board.hasBest = true;
    board.best = BoardRow("ember", 9000);
    for (int i = 0; i < 20; ++i) board.entries.push_back(BoardRow("r" + std::to_string(i), 5000 - i));
    app::OnBoardDone(*window, app::BoardLoad{board, {}, {}});
    for (const int id : {app::kHelpButton, app::kGearButton, app::kReportButton}) window->Command(id);
    Drain();
    for (QWidget* popup : {window->helpWindow().data(), window->settingsWindow().data(), window->weeklyWindow().data(),
                           window->reportWindow().data()}) {
        ASSERT_NE(popup, nullptr);
        EXPECT_LE(popup->frameGeometry().width(), work.width()) << popup->objectName().toStdString();
        EXPECT_LE(popup->frameGeometry().height(), work.height()) << popup->objectName().toStdString();
    }
    // The Weekly window: Close stays in sight under the rows, and the rows scroll to the last.
    QWidget* weekly = window->weeklyWindow();
    // The weekly window's Close is found by its object name. It must lie inside the window, and
    // the scroll area must end above it.
    QWidget* close = weekly->findChild<QWidget*>("1102");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(weekly->rect().contains(QRect(close->mapTo(weekly, QPoint(0, 0)), close->size())));
    auto* scroll = weekly->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->geometry().bottom(), close->mapTo(weekly, QPoint(0, 0)).y()) << "no row under Close";
    // The rows sit below the best entry. 20 rows at 54 px under a 200 px head need 200 + 1080 =
    // 1280 px of content.
    EXPECT_GE(scroll->widget()->height(), 200 + 20 * 54) << "all 20 rows below the best ever";
    SavePictureOf(weekly, "OrbweaveWyrmstrikeWeek-20-rows");
}

// --- the panel ----------------------------------------------------------------

TEST_F(MainWindowTest, ButtonsFollowThePhasesAndTheWorkingState) {
    // The wallet buttons are the ones the working state turns off. Help and Gear stay on, and
    // Record depends on the run's phase.
    Open();
    const int wallet[] = {app::kConnectButton, app::kUnbindButton, app::kPlayButton, app::kWeeklyButton,
                          app::kReportButton};
    for (int id : wallet) EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(app::kRecordButton));

    window->SetWorking(true);
    for (int id : wallet) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(app::kHelpButton));
    EXPECT_TRUE(Enabled(app::kGearButton));
    window->SetWorking(false);
    for (int id : wallet) EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(app::kRecordButton)) << "nothing to record before a run";

    StartRun();
    EXPECT_FALSE(Enabled(app::kPlayButton));
    EXPECT_FALSE(Enabled(app::kRecordButton));
    EXPECT_EQ(Status(), "Entered. Blocks incoming.");

    EndRun();
    EXPECT_TRUE(Enabled(app::kPlayButton));
    EXPECT_TRUE(Enabled(app::kRecordButton));
    EXPECT_EQ(Status(), "Game over. Record this score on-chain (1 sat + network fee).");
    EXPECT_TRUE(window->Driver().recordPending);

    // Working is set first, as if a payment step were in flight. The answer then ends it, and
    // Record stays off once the score is recorded.
    window->SetWorking(true);
    window->OnPaymentDone(app::PaymentKind::ScoreRecord, wallet::PaidWith(kRecordTxid));
    EXPECT_EQ(window->Driver().phase, game::RunPhase::Recorded);
    EXPECT_EQ(window->Driver().recordTxid, kRecordTxid);
    EXPECT_EQ(Status(), "Loading this week's board...") << "a recorded score brings up the board";
    EXPECT_TRUE(Enabled(app::kPlayButton));
    EXPECT_FALSE(Enabled(app::kRecordButton));
    // Turning working on and off again re-enables the wallet buttons but must not bring Record
    // back.
    window->SetWorking(true);
    window->SetWorking(false);
    EXPECT_FALSE(Enabled(app::kRecordButton)) << "a recorded score stays recorded";
}

TEST_F(MainWindowTest, GameOverKeepsTheScoreAndPlaysTheJingle) {
    Open();
    StartRun();
    window->Driver().state.score = 4200;
    EndRun();
    EXPECT_EQ(window->Driver().pendingScore, 4200);
    EXPECT_EQ(window->Driver().tape.entries.back().code, game::kCodeEndOfRun);
    // Game over writes the score into the UI state's week_scores straight away, with an empty txid
    // until it is recorded.
    ASSERT_TRUE(ui.doc["week_scores"].is_array());
    ASSERT_EQ(ui.doc["week_scores"].size(), 1u);
    EXPECT_EQ(ui.doc["week_scores"][0]["score"], 4200);
    EXPECT_EQ(ui.doc["week_scores"][0]["txid"], "");

    // The recording is read from the effect thread, so the test waits for the jingle's last
    // note-off: status 0x81 with note 57.
    ASSERT_TRUE(WaitUntil([&] {
        for (const platform::MidiEvent& e : recording->Snapshot())
            if (platform::MessageStatus(e.message) == 0x81 && platform::MessageData1(e.message) == 57) return true;
        return false;
    })) << "the jingle's last note on the effect channel, played out";

    // Recording the score fills the txid of the same week_scores entry rather than adding a second
    // one.
    window->OnPaymentDone(app::PaymentKind::ScoreRecord, wallet::PaidWith(kRecordTxid));
    ASSERT_EQ(ui.doc["week_scores"].size(), 1u) << "the record completes the game-over entry";
    EXPECT_EQ(ui.doc["week_scores"][0]["txid"], kRecordTxid);
}

// A failed payment with no text shows "Pay failed.". A refusal shows "error: " followed by its
// text. Neither starts the run.
TEST_F(MainWindowTest, PaymentAnswersWithoutSuccess) {
    Open();
    window->SetWorking(true);
    window->OnPaymentDone(app::PaymentKind::Enter, wallet::NotPaid(wallet::PaymentStatus::Failed, ""));
    EXPECT_EQ(Status(), "Pay failed.");
    EXPECT_EQ(window->Driver().phase, game::RunPhase::Idle);
    EXPECT_TRUE(Enabled(app::kPlayButton));
    window->OnPaymentDone(app::PaymentKind::Enter, wallet::NotPaid(wallet::PaymentStatus::Refused, "not enough coins"));
    EXPECT_EQ(Status(), "error: not enough coins");
    window->OnPaymentDone(app::PaymentKind::Enter, wallet::PaidWith(kEntryTxid));
    EXPECT_EQ(window->Driver().phase, game::RunPhase::Playing);
    EXPECT_EQ(window->Driver().enterTxid, kEntryTxid);
    // Unbinding is refused while the run is playing, and the unbind service is never called.
    window->Command(app::kUnbindButton);
    EXPECT_EQ(Status(), "Finish or close the run before unbinding.");
    EXPECT_EQ(unbinds, 0);
}

// The wallet answer is set before Open, so the start-up worker reads it. A balance answer of
// {false, 0} stands for a failed lookup.
TEST_F(MainWindowTest, WalletBalanceAndPotLinesComeFromTheirWorkers) {
    wallet = {true, "1Wyrm", "wyrm@arcade.orbweave.test", std::nullopt};
    balance = {false, 0};
    Open();
    ASSERT_TRUE(WalletCopied());
    EXPECT_EQ(window->Label(app::kWalletLine)->text().toStdString(), "Wallet: wyrm@arcade.orbweave.test");
    EXPECT_EQ(window->Button(app::kConnectButton)->text(), "Connected");
    auto text = [&](int id) { return window->Label(id)->text().toStdString(); };
    ASSERT_TRUE(WaitUntil([&] { return text(app::kBalanceLine) == "Satchel balance:  (WhatsOnChain miss)"; }));
    // The pot answer is in satoshis: 123456789 is shown as 1.23456789 BSV.
    ASSERT_TRUE(WaitUntil([&] { return text(app::kPotLine) == "Current weekly pot:  1.23456789 BSV"; }));
    // The balance line follows the wallet line, whatever its width.
    const QRect walletLine = window->Label(app::kWalletLine)->geometry();
    // The balance line starts 36 px after the wallet line's width, whatever that width is.
    EXPECT_EQ(window->Label(app::kBalanceLine)->x(), walletLine.width() + 36);

    // A pot answer of −1 with a message shows the lookup miss, and a later balance of 5000 sats
    // shows 0.00005000 BSV.
    window->OnPotDone(app::PotAnswer{-1, "address looks wrong."});
    EXPECT_EQ(text(app::kPotLine), "Current weekly pot:  (lookup miss)");
    window->OnBalanceDone({true, 5000});
    EXPECT_EQ(text(app::kBalanceLine), "Satchel balance:  0.00005000 BSV");

    // The wallet answer is emptied before unbinding, so the re-read after the unbind service finds
    // no wallet.
    wallet = {};
    window->Command(app::kUnbindButton);
    ASSERT_TRUE(WaitUntil([&] { return Status() == "Unbound. Connect again to pick a wallet in Satchel."; }));
    ASSERT_TRUE(WalletCopied());
    EXPECT_EQ(unbinds, 1);
    EXPECT_EQ(text(app::kWalletLine), "Wallet: not connected");
    EXPECT_EQ(text(app::kBalanceLine), "Satchel balance:  -");
    EXPECT_EQ(window->Button(app::kConnectButton)->text(), "Connect");
    EXPECT_EQ(Status(), "Unbound. Connect again to pick a wallet in Satchel.");
}

// Posted results are addressed to a window by its serial. A result for a destroyed or newer window
// is dropped, and its captures are freed with it.
TEST_F(MainWindowTest, ResultsForAWindowThatIsGoneAreDropped) {
    Open();
    const uint64_t first = window->Serial();
    auto payload = std::make_shared<int>(1);
    std::weak_ptr<int> watch = payload;
    bool ran = false;
    // Only the posted function holds the payload once the local pointer is reset. The weak pointer
    // expiring proves the dropped message was destroyed.
    app::PostToMainWindow(first, [payload, &ran](MainWindow&) { ran = true; });
    payload.reset();
    window.reset();
    Drain();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired()) << "the payload is freed with the dropped message";

    Open();
    app::PostToMainWindow(first, [&ran](MainWindow&) { ran = true; });  // meant for the earlier window
    // Log text posted from another thread reaches the current window's status line without its
    // trailing newline.
    std::thread([] { app::PostLogText("[QX-SATCHEL] coins listed\n"); }).join();
    Drain();
    EXPECT_FALSE(ran);
    EXPECT_EQ(Status(), "[QX-SATCHEL] coins listed");
}

// --- drawn buttons ------------------------------------------------------------

TEST_F(MainWindowTest, AClickNeedsThePressAndTheReleaseOnTheButton) {
    // A click needs both press and release inside the button. Releasing at x = 200, outside it,
    // opens nothing, and a Leave event clears the hover.
    Open();
    app::PanelButton* help = window->Button(app::kHelpButton);
    auto mouse = [&](QEvent::Type type, QPoint at) {
        QMouseEvent event(type, at, help->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(help, &event);
    };
    mouse(QEvent::MouseButtonPress, {10, 10});
    EXPECT_TRUE(help->property(app::PanelButton::kHoverProperty).toBool());
    mouse(QEvent::MouseButtonRelease, {200, 10});  // let go beside it
    Drain();
    EXPECT_FALSE(window->helpWindow());

    mouse(QEvent::MouseButtonPress, {10, 10});
    mouse(QEvent::MouseButtonRelease, {20, 12});
    Drain();
    EXPECT_TRUE(window->helpWindow());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(help, &leave);
    EXPECT_FALSE(help->property(app::PanelButton::kHoverProperty).toBool());
}

// Opening a secondary window during a run pauses it, and the status says so.
TEST_F(MainWindowTest, OpeningAnotherWindowPausesTheRun) {
    Open();
    StartRun();
    window->Command(app::kHelpButton);
    EXPECT_TRUE(window->Driver().state.paused);
    EXPECT_EQ(Status(), "Paused.");
    ASSERT_TRUE(window->AnySecondaryWindow());
}

// The update box, shown for a build newer than this one, also pauses the run while it holds the
// keys.
TEST_F(MainWindowTest, TheUpdateBoxPausesARunningRun) {
    Open();
    StartRun();
    const std::shared_ptr<BoxSeen> box = AnswerNextBox(window.get(), QMessageBox::No);
    window->OnUpdateDone(arcade::kThisBuild + 1);
    ASSERT_TRUE(box->shown);
    EXPECT_TRUE(box->text.startsWith("A newer Wyrmstrike is available."));
    EXPECT_TRUE(window->Driver().state.paused) << "the box takes the keys: the run waits for the player";
}

// A button row's gradient weight is 255·y / (rows − 1). For example, with 35 rows, row 17 gets
// 255·17 / 34 = 127. A disabled button first blends both ends toward the background by 120, then
// applies the gradient.
TEST_F(MainWindowTest, DisabledAndFlashingButtonsAreDrawnAsSuch) {
    Open();
    const game::Rgb back{4, 10, 22}, top{20, 100, 140}, bottom{2, 8, 16};
    const QImage play = window->Button(app::kRecordButton)->grab().toImage();  // disabled before a run
    const int rows = play.height();
    const int t = 255 * 17 / (rows - 1);
    const game::Rgb fadedTop = app::BlendColour(top, back, 120), fadedBottom = app::BlendColour(bottom, back, 120);
    EXPECT_EQ(Pixel(play, 4, 17), Rgb(app::BlendColour(fadedTop, fadedBottom, t)));
    const QImage weekly = window->Button(app::kWeeklyButton)->grab().toImage();
    EXPECT_EQ(Pixel(weekly, 4, 17), Rgb(app::BlendColour(top, bottom, t)));

    StartRun();
    EndRun();
    // 3080 ms is 11 whole 280 ms periods. Record flashes on odd periods and draws plain on even
    // ones, as 3360 = 12 periods shows.
    now = 280 * 11;  // an odd 280 ms period: the bright half of the flash
    const QImage bright = window->Button(app::kRecordButton)->grab().toImage();
    const game::Rgb flashTop = app::BlendColour({255, 120, 40}, {255, 244, 200}, 80);
    const game::Rgb flashBottom = app::BlendColour({2, 8, 16}, {255, 120, 40}, 80);
    EXPECT_EQ(Pixel(bright, 20, 2), Rgb(app::BlendColour(flashTop, flashBottom, 255 * 2 / (rows - 1))));
    now = 280 * 12;
    const QImage plain = window->Button(app::kRecordButton)->grab().toImage();
    EXPECT_EQ(Pixel(plain, 20, 2), Rgb(app::BlendColour(top, bottom, 255 * 2 / (rows - 1))));
}

// --- frames -------------------------------------------------------------------

TEST_F(MainWindowTest, AttractScreenShowsTheFrameTheDragonAndTheInvitation) {
    // The field starts at (18, 14) and measures 22 by 20 units. The bevel colours are read across
    // the row through its middle.
    Open();
    const QImage frame = Frame();
    const int unit = window->FieldUnit();
    const int W = unit * 22, H = unit * 20;
    const int midY = 14 + H / 2;
    const struct {
        int x;
        QColor colour;
    } edge[] = {
        {8, {2, 8, 16}},      {9, {8, 28, 48}},      {10, {200, 244, 255}},
        {11, {32, 168, 196}}, {13, {72, 196, 220}},  {15, {32, 168, 196}},
        {16, {16, 64, 96}},   {17, {200, 244, 255}}, {18 + W + 7, {8, 28, 48}},  // the dark side of the outer bevel
    };
    for (const auto& e : edge) EXPECT_EQ(Pixel(frame, e.x, midY), e.colour) << "x " << e.x;
    EXPECT_EQ(Pixel(frame, 18 + W / 2, 20), QColor(2, 6, 16)) << "the empty field";
    const QRect band(18, midY - 20, W, 40);
    // The invitation line is counted as orange pixels in a 40 px band across the middle of the
    // field.
    EXPECT_GT(CountColour(frame, band, QColor(255, 120, 40)), 200) << "INSERT 5000 SATS";
    // The dragon's box is 3 units or 70 px, whichever is larger. At unit 45 that is 135 px.
    const int dragon = std::max(3 * unit, 70);
    EXPECT_GT(CountColour(frame, QRect(18 + W / 2 - dragon / 2, H - dragon + 10, dragon, dragon), QColor(36, 140, 72)),
              50)
        << "the dragon at the centre";
    EXPECT_GT(CountColour(frame, QRect(W + 70, 66, 56, 56), Rgb(game::kCoinTable[0].colour)), 50)
        << "the first coin's raider in the HUD";
}

// After 160 ms of play, the raiders fill the top of the field in the first coin's colour, and the
// invitation band holds no orange.
TEST_F(MainWindowTest, AFrameDuringARunShowsRaidersAndNoInvitation) {
    Open();
    StartRun();
    Tick(160);
    const QImage frame = Frame();
    const int unit = window->FieldUnit();
    const QRect field(18, 14, unit * 22, unit * 20);
    EXPECT_GT(CountColour(frame, QRect(18, 14, unit * 22, 300), Rgb(game::kCoinTable[0].colour)), 1000);
    EXPECT_EQ(CountColour(frame, field.adjusted(0, field.height() / 2 - 20, 0, -field.height() / 2 + 20),
                          QColor(255, 120, 40)),
              0);
    EXPECT_GT(CountColour(frame, field, QColor(32, 128, 120)), 100) << "the bases";

    // Help pauses the run, and the PAUSED text brings orange back into the field.
    window->Command(app::kHelpButton);  // pauses
    EXPECT_GT(CountColour(Frame(), field, QColor(255, 120, 40)), 100) << "PAUSED";
}

// Before a run, the HUD shows five lines. Once a wave starts, a hull line is added. When the run
// has finished, the lines show the pending score and the hull line is gone.
TEST(Hud, LinesFollowThePhase) {
    game::RunDriver d;
    EXPECT_EQ(game::HudLines(d), (QStringList{"Score   0", "Wave    1", "Kills   0", "Lives   3", "Laser   1 / 3"}));
    game::BeginRun(d, 1, 20, 20, 0);
    d.state.score = 777;
    d.state.wave = 5;
    d.state.kills = 40;
    d.state.lives = 2;
    game::StartWave(d.state, 0);
    d.state.stationHp = 9;
    EXPECT_EQ(game::HudLines(d),
              (QStringList{"Score   777", "Wave    5", "Kills   40", "Lives   2", "Laser   1 / 3", "Hull    9 / 18"}));
    d.phase = game::RunPhase::Finished;
    d.pendingScore = 1234;
    EXPECT_EQ(game::HudLines(d).front(), "Score   1234");
    EXPECT_EQ(game::HudLines(d).size(), 5) << "no hull line after the run";
}

// --- the run's keys -----------------------------------------------------------

TEST_F(MainWindowTest, HeldArrowGivesOnePressAndOneRelease) {
    // Auto-repeat arrives as release-and-press pairs marked as repeats. The tape must record only
    // the real press and the final real release.
    Open();
    StartRun();
    Press(Qt::Key_Left);
    for (int i = 0; i < 20; ++i) {
        Tick(33);
        Release(Qt::Key_Left, true);  // auto-repeat arrives as release and press pairs
        Press(Qt::Key_Left, true);
    }
    Release(Qt::Key_Left);
    Tick(16);
    EXPECT_EQ(TapeCodes(window->Driver()), (std::vector<int32_t>{game::kCodeLeftDown, game::kCodeLeftUp}));
}

// Losing focus while a key is held writes a release at the next tick. Here 32 + 48 = 80 ms, and
// the real release that arrives later is then ignored.
TEST_F(MainWindowTest, ReleaseWhileAnotherWindowHasTheKeysIsDelivered) {
    Open();
    StartRun();
    Press(Qt::Key_Right);
    Tick(32);
    EXPECT_TRUE(window->Driver().state.rightHeld);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(window.get(), &out);
    Tick(48);
    const auto& entries = window->Driver().tape.entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].code, game::kCodeRightUp);
    EXPECT_EQ(entries[1].time, 80u);
    EXPECT_FALSE(window->Driver().state.rightHeld);
    Release(Qt::Key_Right);  // the real release, once the keys come back
    EXPECT_EQ(entries.size(), 2u);

    // Still held when the keys come back: the repeats start it again, once.
    Press(Qt::Key_Left);
    QCoreApplication::sendEvent(window.get(), &out);
    Tick(16);
    for (int i = 0; i < 5; ++i) {
        Press(Qt::Key_Left, true);
        Tick(33);
        Release(Qt::Key_Left, true);
    }
    EXPECT_EQ(TapeCodes(window->Driver()),
              (std::vector<int32_t>{game::kCodeRightDown, game::kCodeRightUp, game::kCodeLeftDown, game::kCodeLeftUp,
                                    game::kCodeLeftDown}));
    EXPECT_TRUE(window->Driver().state.leftHeld);
}

// While paused, ticks do not advance the simulation, even across an hour. After resuming, time
// goes on from 160 to 192.
TEST_F(MainWindowTest, PauseOfAnyLengthKeepsTheRunClock) {
    Open();
    StartRun();
    Tick(160);
    Press(Qt::Key_P);
    EXPECT_EQ(Status(), "Paused.");
    Press(Qt::Key_Left);  // ignored while paused
    Tick(3600 * 1000);
    EXPECT_EQ(window->Driver().simTime, 160u);
    Press(Qt::Key_P);
    EXPECT_EQ(Status(), "Back.");
    Tick(32);
    EXPECT_EQ(window->Driver().simTime, 192u);
}

// Input first brings the run up to the window's clock. 4992 is 312 steps of 16 ms, the most that
// fit in the 5000 ms stall.
TEST_F(MainWindowTest, AfterAStallTheRunCatchesUpBeforeTheKey) {
    Open();
    StartRun();
    now += 5000;  // the window did not tick for five seconds
    Press(Qt::Key_Left);
    const auto& entries = window->Driver().tape.entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].time, 4992u);
    EXPECT_EQ(window->Driver().simTime, 4992u);
}

// While the ship is dying, fire keys are dropped rather than recorded. Once it is back, a shot is
// recorded.
TEST_F(MainWindowTest, ShotsWhileDyingAreNeitherFiredNorRecorded) {
    Open();
    StartRun();
    Tick(16);
    window->Driver().state.dying = 1;
    window->Driver().state.respawnAt = 100000;
    Press(Qt::Key_Space);
    Press(Qt::Key_X);
    EXPECT_TRUE(window->Driver().tape.entries.empty());
    window->Driver().state.dying = 0;
    Press(Qt::Key_Space);
    EXPECT_EQ(TapeCodes(window->Driver()), (std::vector<int32_t>{game::kCodeShot}));
}

// --- shut-down ----------------------------------------------------------------

TEST_F(MainWindowTest, ClosingSilencesTheMusicBeforeTheOutputClosesAndSavesThePlace) {
    // On close, MIDI controller 123 is sent on channels 0 to 2 before the output is reset and
    // closed. The window's frame place and size are also written to the UI state file.
    Open();
    window->move(40, 30);
    const size_t before = recording->Snapshot().size();
    window->close();
    const auto events = recording->Snapshot();
    ASSERT_GE(events.size(), before + 5);
    EXPECT_EQ(events.back().kind, platform::MidiEvent::Close);
    EXPECT_EQ(events[events.size() - 2].kind, platform::MidiEvent::Reset);
    for (uint32_t channel = 0; channel < 3; ++channel) {
        const auto silenced = std::find_if(
            events.begin() + before, events.end() - 2,
            [&](const platform::MidiEvent& e) { return e.message == platform::ShortMessage(0xB0 | channel, 123, 0); });
        EXPECT_NE(silenced, events.end() - 2) << "channel " << channel << " silenced before the output closes";
    }
    EXPECT_FALSE(sound.running);
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(arcade::UiStateFilePath(), &text));
    const nlohmann::json saved = nlohmann::json::parse(text);
    EXPECT_EQ(saved["x"], 40) << "the frame's place";
    // The saved width is the frame's, so the client width 1320 plus the frame's width.
    EXPECT_EQ(saved["w"], 1320 + FrameOf(window.get()).width()) << "the frame's size";
    EXPECT_EQ(saved["max"], false);
}

}  // namespace

// setenv does not replace a platform the environment already gives. It must run before
// QApplication is built, which reads the variable to pick the offscreen screens.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen:configfile=" WYRM_GUI_SCREENS "/desk.json", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
