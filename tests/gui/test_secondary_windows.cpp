// Help, Settings, Weekly top scores and Report: one of each, closed by Close,
// Escape or the title bar; the report's text checks and sending; the volume
// acting at once and kept; the board's rows as drawn; and one board load at a
// time. Each window's picture is saved under artifacts/windows for review.
#include <QBuffer>
#include <QDir>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSlider>
#include <condition_variable>
#include <future>
#include <mutex>

#include "app/report_window.h"
#include "app/settings_window.h"
#include "app/weekly_board.h"
#include "base/result.h"
#include "tests/gui/shell_fixture.h"

namespace {

using namespace shell_test;

constexpr QColor kBack{4, 10, 22};
constexpr QColor kGold{232, 196, 72};
constexpr QColor kCyan{32, 168, 196};
constexpr QColor kMuted{88, 128, 168};
constexpr QColor kPlainRow{8, 18, 36};

// Writes a PNG of the widget's current look into the windows folder under the build's artifacts
// path, creating the folder first.
void SavePicture(QWidget* window, const char* name) {
    const QString folder = WYRM_ARTIFACTS "/windows";
    QDir().mkpath(folder);
    window->grab().save(folder + "/" + name + ".png");
}

// A press and a release in the middle of a drawn button; the click runs from the event loop.
void Click(QWidget* button) {
    // Both events carry the local centre and its screen position. The release has no buttons held,
    // as a real release would.
    const QPoint at = button->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    QCoreApplication::sendEvent(button, &release);
    // sendEvent delivers both events at once, and Drain then runs whatever they posted, so callers
    // see the click's effects when this returns.
    Drain();
}

// Widgets are found by an object name that is the decimal id, so 1201 finds the child named
// "1201". The result is null when no child has that name.
QWidget* Child(QWidget* window, int id) { return window->findChild<QWidget*>(QString::number(id)); }

// Bounds are inclusive because QRect's bottom and right are the last row and column, so QRect(0,
// 0, w, 16) scans rows 0 to 15. Each pixel the test accepts adds one.
int CountIf(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += test(image.pixelColor(x, y));
    return n;
}

class SecondaryWindowsTest : public MainWindowTest {
protected:
    // Counts top-level widgets that are visible and whose object name equals className, so two
    // open copies of one window give 2.
    int OpenCount(const char* className) {
        int n = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) n += top->objectName() == className && top->isVisible();
        return n;
    }

    // Command on the Report button opens the window or brings the open one forward, so repeated
    // calls return the same field.
    QPlainTextEdit* ReportField() {
        window->Command(app::kReportButton);
        return window->reportWindow()->findChild<QPlainTextEdit*>(QString::number(app::kReportField));
    }

    // Types `text` into the Report window and presses Send report; the
    // information box's text when one opens.
    QString ClickSendReport(const QString& text, QMessageBox::StandardButton answer = QMessageBox::Ok) {
        ReportField()->setPlainText(text);
        // The answerer is set up before the click, so it is ready when Send opens a box.
        auto box = AnswerNextBox(window.get(), answer);
        Click(Child(window->reportWindow(), app::kReportSendButton));
        EXPECT_TRUE(StepDone());
        box->Cancel();
        // An empty string means Send opened no box, as happens when the window is already working.
        return box->shown ? box->text : QString();
    }

    QImage BoardPicture(const arcade::WeeklyBoard& board, std::map<std::string, std::string> avatars = {},
                        std::vector<arcade::PayoutWinner> lastWeek = {}) {
        // Feeds the load's result straight to the handler a finished load goes to, so no loadBoard
        // service runs. Drain lets the window show and paint before it is grabbed.
        app::OnBoardDone(*window, app::BoardLoad{board, std::move(avatars), std::move(lastWeek)});
        Drain();
        EXPECT_TRUE(window->weeklyWindow());
        return window->weeklyWindow()->grab().toImage();
    }
};

TEST_F(SecondaryWindowsTest, OneOfEachComesForwardAndClosesEveryWay) {
    Open();
    struct Case {
        int button;
        // Pointer to a MainWindow accessor. It hands back a QPointer, which reads null once its
        // window is destroyed or the pointer is cleared, so the closing checks below test that the
        // window is gone.
        QPointer<QWidget>& (MainWindow::*slot)();
        const char* className;
        const char* title;
        QSize size;
        bool withFrame;  // the size counts the frame, else it is the client's
        // Object id of the window's Close button, found with Child.
        int close;
    };
    const Case cases[] = {
        {app::kHelpButton,
         &MainWindow::helpWindow,
         "OrbweaveWyrmstrikeHelp",
         "Wyrmstrike - Help",
         {760, 868},
         true,
         1201},
        {app::kGearButton,
         &MainWindow::settingsWindow,
         "OrbweaveWyrmstrikeSettings",
         "Settings",
         {540, 320},
         true,
         1307},
        {app::kReportButton, &MainWindow::reportWindow, "OrbweaveWyrmstrikeReport", "Report", {600, 640}, false, 1403},
    };
    for (const Case& c : cases) {
        window->Command(c.button);
        QPointer<QWidget> first = (window.get()->*c.slot)();
        ASSERT_TRUE(first) << c.className;
        // Pressing the same button again must not build a second window: the accessor still
        // returns the first one, and only one copy is visible.
        window->Command(c.button);
        Drain();
        EXPECT_EQ((window.get()->*c.slot)(), first) << c.className;
        EXPECT_EQ(OpenCount(c.className), 1) << c.className;
        EXPECT_EQ(first->windowTitle(), c.title);
        EXPECT_EQ(c.withFrame ? first->frameGeometry().size() : first->size(), c.size);
        EXPECT_EQ(first->parentWidget(), window.get()) << "owned by the main window";
        SavePicture(first, c.className);

        // Escape is sent straight to the window. The Drain lets its closing finish before the
        // accessor is read.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(first, &escape);
        Drain();
        EXPECT_FALSE((window.get()->*c.slot)()) << c.className << " closes on Escape";

        window->Command(c.button);
        // The window opened again is a new one, so it is fetched through the accessor again.
        Click(Child((window.get()->*c.slot)(), c.close));
        EXPECT_FALSE((window.get()->*c.slot)()) << c.className << " closes on Close";

        window->Command(c.button);
        (window.get()->*c.slot)()->close();
        Drain();
        EXPECT_FALSE((window.get()->*c.slot)()) << c.className << " closes from the title bar";
    }
}

TEST_F(SecondaryWindowsTest, TheReportFieldTakesAtMost2000Characters) {
    Open();
    QPlainTextEdit* field = ReportField();
    // 2500 characters are set, 500 over the limit, and the field holds 2000 afterwards, so the
    // excess is cut.
    field->setPlainText(QString(2500, 'r'));
    EXPECT_EQ(field->toPlainText().size(), 2000);
    // A character outside the basic plane is kept whole or not at all.
    field->setPlainText(QString(1999, 'r') + QString::fromUtf8("\xF0\x9F\x90\x89"));
    // With 1999 characters already there, the added one is dropped entirely, leaving 1999 rather
    // than 2000.
    EXPECT_EQ(field->toPlainText().size(), 1999);
}

TEST_F(SecondaryWindowsTest, AReportIsCheckedByItsBytesAfterTrimming) {
    Open();
    struct Case {
        const char* what;
        QString text;
        bool accepted;
    };
    // These are three bytes in UTF-8, so 666 of them make 1998 bytes, within 2000, while 667 would
    // make 2001. 1000 of them make 3000 bytes and are refused, even though the text is only 1000
    // characters long.
    const QString euro = QString::fromUtf8("\xE2\x82\xAC");
    const Case cases[] = {
        {"2000 ASCII characters", QString(2000, 'a'), true},
        {"blanks at both ends go", "  \n" + QString(1990, 'b') + " \t", true},
        {"1000 characters of three bytes", euro.repeated(1000), false},
        {"666 of them fit", euro.repeated(666), true},
        {"only spaces", QString(40, ' '), false},
        {"nothing", QString(), false},
    };
    // Running count of accepted cases: each accepted report must sign exactly once more, and each
    // refused one not at all.
    int signs = 0;
    for (const Case& c : cases) {
        const QString box = ClickSendReport(c.text, QMessageBox::Yes);
        if (c.accepted) {
            EXPECT_TRUE(box.startsWith("Sending this report costs")) << c.what;  // the price, and nothing wrong
            EXPECT_EQ(calls->reportSigns, ++signs) << c.what;
            EXPECT_EQ(QString::fromStdString(reportText), c.text.trimmed()) << c.what;
            // The next case's Send would be refused while this send is still running, so wait for
            // it to end.
            ASSERT_TRUE(WaitUntil([&] { return !window->Working(); }));
            Drain();  // the sent report's window goes
        } else {
            // Too long, blank-only and empty text are refused with this one message, and nothing
            // is signed.
            EXPECT_EQ(box.toStdString(), "Write a report (max 2000 characters).") << c.what;
            EXPECT_EQ(calls->reportSigns, signs) << c.what;
        }
    }
}

TEST_F(SecondaryWindowsTest, SendReportRefusesBeforeEncryptingAndShowsWhatWentWrong) {
    Open();
    // While Working is set, Send opens no box at all, and only the status line says why.
    window->SetWorking(true);  // a score record is being paid
    EXPECT_EQ(ClickSendReport("The laser sticks.").toStdString(), "");
    EXPECT_EQ(Status(), "Already working...");
    window->SetWorking(false);

    // An empty alias and a disconnected Satchel each get the same box. Each is restored before the
    // next step, so only one condition fails at a time.
    alias = "";
    EXPECT_EQ(ClickSendReport("The laser sticks.").toStdString(),
              "Connect Satchel and publish a @arcade.orbweave.test name first.");
    alias = "wyrm";
    connected = false;
    EXPECT_EQ(ClickSendReport("The laser sticks.").toStdString(),
              "Connect Satchel and publish a @arcade.orbweave.test name first.");
    connected = true;
    // None of the refusals so far reached signing.
    EXPECT_EQ(calls->reportSigns, 0);

    // With reportRecord failing, Send must show the error's own text in a warning box titled
    // Report, stop working, and pay nothing.
    reportRecord = base::Fail(base::ErrorKind::NotFound, "no encryption key on file for @ferrowick.");
    ReportField()->setPlainText("The laser sticks.");
    auto box = AnswerNextBox(window.get(), QMessageBox::Ok);
    Click(Child(window->reportWindow(), app::kReportSendButton));
    ASSERT_TRUE(StepDone());
    ASSERT_TRUE(box->shown);
    EXPECT_EQ(box->title, "Report");
    EXPECT_EQ(box->icon, QMessageBox::Warning);
    EXPECT_EQ(box->text, "no encryption key on file for @ferrowick.");
    EXPECT_FALSE(window->Working());
    Drain();
    EXPECT_EQ(calls->reportPays, 0) << "no fee without an encrypted report";
    EXPECT_EQ(ReportField()->toPlainText(), "The laser sticks.") << "the text stays for another try";

    // From here building the report succeeds, and payReport is replaced so the payment blocks
    // until the test sets the promise.
    reportRecord = std::string("{}");
    auto paid = std::make_shared<std::promise<wallet::PaymentResult>>();
    // The future is shared so the lambda can be copied into the std::function. The shared_ptr
    // keeps the promise alive after this statement.
    window->Context().services.payReport = [reply = paid->get_future().share()](const std::string&) {
        return reply.get();
    };
    // The price comes first: declined, nothing is paid and the text stays.
    EXPECT_EQ(ClickSendReport("The laser sticks.", QMessageBox::No).toStdString(),
              "Sending this report costs 1027 sats, of which 26 is the network's fee for its size.\n\nPay it?");
    EXPECT_FALSE(window->Working());
    EXPECT_EQ(calls->reportPays, 0);
    // Once accepted, the payment starts and waits on the promise, so Working stays set and the
    // status can be read mid-send.
    ClickSendReport("The laser sticks.", QMessageBox::Yes);
    EXPECT_TRUE(window->Working());
    EXPECT_EQ(Status(), "Sending report in Satchel...");
    // A QPointer is used because the report window may be deleted once sending ends; a null field
    // counts as emptied below.
    QPointer<QPlainTextEdit> field = window->reportWindow()->findChild<QPlainTextEdit*>();
    // Setting the promise lets the blocked payReport return a paid result with kReportTxid, which
    // the status line then shows.
    paid->set_value(wallet::PaidWith(kReportTxid));
    ASSERT_TRUE(WaitUntil([&] { return !window->Working(); }));
    EXPECT_EQ(Status(), "Report sent. " + kReportTxid);
    EXPECT_TRUE(!field || field->toPlainText().isEmpty()) << "a sent report is not there to send again";
    Drain();
    EXPECT_FALSE(window->reportWindow()) << "the window closes once the report is sent";
}

TEST_F(SecondaryWindowsTest, VolumeActsAtOnceAndSurvivesARestart) {
    Open();
    window->Command(app::kGearButton);
    QWidget* settings = window->settingsWindow();
    auto* music = settings->findChild<QSlider*>(QString::number(app::kSettingsMusicSlider));
    auto* effects = settings->findChild<QSlider*>(QString::number(app::kSettingsSoundSlider));
    ASSERT_TRUE(music && effects);
    // The slider starts from the volume the sound state already holds.
    EXPECT_EQ(music->value(), sound.musicVolume.load());

    // Only events recorded after this index are searched, so earlier messages cannot satisfy the
    // checks.
    const size_t before = recording->Snapshot().size();
    music->setValue(40);
    effects->setValue(25);
    const auto events = recording->Snapshot();
    for (uint32_t channel : {0u, 2u}) {
        // A MIDI control change, controller 7, on each of channels 0 and 2, carrying 40% of the 0
        // to 127 range: 40 * 127 / 100 = 5080 / 100 = 50 in integer arithmetic.
        const uint32_t volume = platform::ShortMessage(0xB0 | channel, 7, 40 * 127 / 100);
        EXPECT_TRUE(std::any_of(events.begin() + before, events.end(),
                                [&](const platform::MidiEvent& e) { return e.message == volume; }))
            << "channel " << channel << " takes the new volume before its next note";
    }

    // Clicking the music button turns music off and leaves the sound button as it was.
    Click(Child(settings, app::kSettingsMusicButton));
    EXPECT_EQ(static_cast<app::PanelButton*>(Child(settings, app::kSettingsMusicButton))->text(), "Music  Off");
    EXPECT_EQ(static_cast<app::PanelButton*>(Child(settings, app::kSettingsSoundButton))->text(), "Sound  On");
    const auto after = recording->Snapshot();
    EXPECT_TRUE(std::any_of(after.begin() + before, after.end(), [](const platform::MidiEvent& e) {
        // Status 0xB0 with controller 123 and value 0 is the MIDI all-notes-off message on channel
        // 0.
        return e.message == platform::ShortMessage(0xB0, 123, 0);
    })) << "music off silences the melody at once";

    // What the next start reads.
    app::UiStateFile again;
    // A fresh UiStateFile loads from the state file's path, so this shows what was saved rather
    // than what is held in memory.
    const app::AudioSettings saved = app::LoadUiState(again, arcade::UiStateFilePath());
    EXPECT_EQ(saved.musicVolume, 40);
    EXPECT_EQ(saved.sfxVolume, 25);
    EXPECT_FALSE(saved.music);
    EXPECT_TRUE(saved.sfx);
    SavePicture(settings, "OrbweaveWyrmstrikeSettings-changed");
    Click(Child(settings, app::kSettingsMusicButton));
    EXPECT_TRUE(sound.musicOn);

    // A drag is heard at every step but written once, when it is let go.
    auto onDisk = [] {
        app::UiStateFile file;
        return app::LoadUiState(file, arcade::UiStateFilePath()).musicVolume;
    };
    // setSliderDown(true) puts the slider in the held state a drag gives, without sending any
    // mouse events.
    music->setSliderDown(true);
    for (int value : {45, 55, 65}) music->setValue(value);
    EXPECT_EQ(sound.musicVolume.load(), 65);
    // 40 is the value saved earlier in this test, so the file is untouched by 45, 55 and 65.
    EXPECT_EQ(onDisk(), 40) << "nothing written while the slider is held";
    music->setSliderDown(false);
    // Releasing the slider saves the last value reached, 65.
    EXPECT_EQ(onDisk(), 65);
}

TEST_F(SecondaryWindowsTest, AnEmptyWeekShowsOnlyTheHeadingsAndTheNoScoresText) {
    Open();
    arcade::WeeklyBoard board;
    // No entries and no best row are set; only the message is.
    board.message = "No scores posted yet.";
    const QImage picture = BoardPicture(board);
    SavePicture(window->weeklyWindow(), "OrbweaveWyrmstrikeWeek-empty");
    ASSERT_EQ(window->weeklyWindow()->frameGeometry().size(), QSize(540, 878));
    EXPECT_EQ(window->weeklyWindow()->windowTitle(), "Weekly top scores");
    auto notBack = [](QColor c) { return c != kBack; };
    // QRect(0, 0, w, 16) scans rows 0 to 15, and any pixel there other than the background fails
    // the check.
    EXPECT_EQ(CountIf(picture, QRect(0, 0, picture.width(), 16), notBack), 0) << "no best-ever section above";
    EXPECT_GT(CountIf(picture, QRect(28, 16, 484, 24), [](QColor c) { return c == kMuted; }), 20) << "the pot note";
    EXPECT_GT(CountIf(picture, QRect(28, 42, 484, 36), notBack), 100) << "the week's heading";
    EXPECT_EQ(picture.pixelColor(270, 82), kCyan) << "the rule under it";
    EXPECT_GT(CountIf(picture, QRect(28, 96, 484, 40), [](QColor c) { return c == kMuted; }), 20)
        << "No scores posted yet.";
    const QRect close = Child(window->weeklyWindow(), 1102)->geometry();
    // The region runs from row 140 to 66 rows above the bottom, so the band holding the 110 by 34
    // Close button is left out.
    EXPECT_EQ(CountIf(picture, QRect(0, 140, picture.width(), picture.height() - 140 - 66), notBack), 0)
        << "and nothing else down to the band that holds Close";
    EXPECT_EQ(close.size(), QSize(110, 34));
    // The board's message is also shown on the status line.
    EXPECT_EQ(Status(), "No scores posted yet.");
}

TEST_F(SecondaryWindowsTest, LastWeeksPayoutIsALineInGoldAboveThePotNote) {
    Open();
    arcade::WeeklyBoard board;
    board.message = "No scores posted yet.";
    std::vector<arcade::PayoutWinner> paid(3);
    // Comma expressions set both fields of one winner in a single statement.
    paid[0].handle = "alice", paid[0].amount = 9000;
    paid[1].handle = "bob", paid[1].amount = 5400;
    paid[2].handle = "carol", paid[2].amount = 3600;
    const QImage picture = BoardPicture(board, {}, paid);
    SavePicture(window->weeklyWindow(), "OrbweaveWyrmstrikeWeek-last-week");
    auto count = [&](const QRect& area, QColor colour) {
        return CountIf(picture, area, [&](QColor c) { return c == colour; });
    };
    // The payout line takes the band at rows 16 to 40, where the empty week had its muted pot
    // note, and that band now has no muted pixels.
    EXPECT_GT(count(QRect(28, 16, 484, 24), kGold), 20) << "Last week: alice 9,000 ...";
    EXPECT_EQ(count(QRect(28, 16, 484, 24), kMuted), 0);
    EXPECT_GT(count(QRect(28, 42, 484, 24), kMuted), 20) << "the pot note, one line lower";
    // The rule moved from row 82 to row 108, the same 26 rows the pot note moved, from 16 to 42.
    EXPECT_EQ(picture.pixelColor(270, 108), kCyan) << "the rule under the week's heading";

    // A load that finds no payout takes the line away again.
    const QImage without = BoardPicture(board);
    // This second load passes no winners, so the gold line must go and the rule returns to row 82.
    EXPECT_EQ(CountIf(without, QRect(28, 16, 484, 24), [](QColor c) { return c == kGold; }), 0);
    EXPECT_EQ(without.pixelColor(270, 82), kCyan);
}

TEST_F(SecondaryWindowsTest, TheBestRowComesFirstInGoldAndThePlayersRowIsPickedOut) {
    // Set before Open, so the paymail's name wyrm matches the second entry, which is drawn as the
    // player's own row.
    wallet.paymail = "wyrm@arcade.orbweave.test";
    Open();
    arcade::WeeklyBoard board;
    board.hasBest = true;
    board.best = BoardRow("ember", 9000, std::string(64, '1'));
    board.entries = {BoardRow("ember", 7000), BoardRow("wyrm", 5000)};

    // A solid 64 by 64 image, encoded to PNG bytes, gives ember a valid avatar whose colour can be
    // looked for in the picture.
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(QColor(200, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    red.save(&buffer, "PNG");
    const QImage picture = BoardPicture(
        board, {{"ember", png.toStdString()}, {"wyrm", std::string(40, 'x')}});  // the second is no picture
    SavePicture(window->weeklyWindow(), "OrbweaveWyrmstrikeWeek-rows");
    // Bytes that decode as an image are kept as an avatar; the 40 bytes of x are not, so wyrm has
    // no entry.
    EXPECT_EQ(window->Board().avatars.count("ember"), 1u);
    EXPECT_EQ(window->Board().avatars.count("wyrm"), 0u);

    EXPECT_GT(CountIf(picture, QRect(28, 16, 300, 26), [](QColor c) { return c == kGold; }), 20)
        << "Highest Score Ever";
    EXPECT_EQ(picture.pixelColor(270, 46), kGold) << "the best row's wide border";
    // This border pixel must be the colour BlendColour makes from the plain row colour and gold
    // with 28.
    EXPECT_EQ(picture.pixelColor(25, 71), Rgb(app::BlendColour({8, 18, 36}, {232, 196, 72}, 28)));
    EXPECT_EQ(picture.pixelColor(270, 106), kCyan) << "the rule under the best row";
    // This week's rows start at 200: first in gold, then the rest in cyan.
    EXPECT_EQ(picture.pixelColor(270, 200), kGold);
    // The second row's background here is the plain row colour, while the player's row below is
    // blended with an orange.
    EXPECT_EQ(picture.pixelColor(25, 225), kPlainRow);
    EXPECT_EQ(picture.pixelColor(270, 254), kCyan);
    EXPECT_EQ(picture.pixelColor(25, 279), Rgb(app::BlendColour({8, 18, 36}, {255, 120, 40}, 40)))
        << "the player's own row";
    // Avatars: ember's picture in the circle, wyrm's initial on the dark disc.
    EXPECT_EQ(picture.pixelColor(68 + 19, 200 + 4 + 19), QColor(200, 0, 0));
    // wyrm has no avatar, so this point shows the dark disc colour instead.
    EXPECT_EQ(picture.pixelColor(68 + 19, 254 + 4 + 4), QColor(36, 26, 10));
    EXPECT_EQ(Status(), "Weekly board loaded.");
}

TEST_F(SecondaryWindowsTest, ASecondLoadWaitsForTheFirst) {
    Open();
    // Shared state for the fake loadBoard: open counts releases not yet used, running counts loads
    // inside the call, and most is the highest running ever seen.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        int open = 0, running = 0, most = 0;
    };
    auto gate = std::make_shared<Gate>();
    // Each call blocks until release adds one to open, then uses it up, so the test decides when
    // each load ends.
    window->Context().services.loadBoard = [gate](const arcade::BoardRunState&) {
        std::unique_lock<std::mutex> hold(gate->mutex);
        // Updated under the mutex, so two loads inside at once would raise most to 2.
        gate->most = std::max(gate->most, ++gate->running);
        // wait rechecks the predicate under the lock, so a release made before a load reaches this
        // line is not lost.
        gate->opened.wait(hold, [&] { return gate->open > 0; });
        --gate->open;
        --gate->running;
        return app::BoardLoad{};
    };
    auto release = [&] {
        std::lock_guard<std::mutex> hold(gate->mutex);
        ++gate->open;
        gate->opened.notify_all();
    };

    window->Command(app::kWeeklyButton);
    EXPECT_EQ(Status(), "Loading this week's board...");
    // The Weekly button stays disabled while a load runs.
    EXPECT_FALSE(Enabled(app::kWeeklyButton));
    app::LoadWeeklyBoard(*window);  // asked for again meanwhile
    app::LoadWeeklyBoard(*window);
    // Lets the first load finish; its board must be shown before the next load starts.
    release();
    ASSERT_TRUE(WaitUntil([&] { return window->weeklyWindow() != nullptr; }));
    EXPECT_TRUE(window->Board().loading) << "the second load starts once the first is shown";
    // Ends the one extra load. Had the two calls made two loads, the last would wait forever and
    // loading would stay set.
    release();
    ASSERT_TRUE(WaitUntil([&] { return !window->Board().loading; }));
    Drain();
    EXPECT_FALSE(window->Board().loading) << "two requests during a load make one more load";
    // most of 1 shows that no two loads ever ran the fake service at the same time.
    EXPECT_EQ(gate->most, 1);
    EXPECT_TRUE(Enabled(app::kWeeklyButton));
}

}  // namespace
