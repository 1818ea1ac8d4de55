// The main window under the offscreen platform for the window tests: fixed
// answers in place of the wallet and the network, a recording MIDI output, a
// temporary data folder, and helpers that drive the event loop, read pixels
// and answer message boxes.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/main_window.h"
#include "app/messages.h"
#include "app/panel_text.h"
#include "app/texts.h"
#include "base/result.h"
#include "platform/midi_output.h"
#include "tests/support/temp_data_folder.h"

namespace shell_test {

using app::MainWindow;
using testing_support::TempDataFolder;

inline const std::string kEntryTxid = "4a5e1e4baab89f3a32518a88c31bc87f618f76673e2cc77ab2127b7afdeda33b";
inline const std::string kRecordTxid(64, 'e');
inline const std::string kReportTxid(64, 'a');

inline const game::Sprites& Sprites() {
    static const game::Sprites sprites = game::LoadSprites();
    return sprites;
}

inline const game::UiFonts& Fonts() {
    static const game::UiFonts fonts = game::MakeUiFonts();
    return fonts;
}

// The sound of the whole test program, like the game's own: never freed, as
// an effect thread may still be finishing after its test.
inline audio::AudioState& Sound() {
    static audio::AudioState* const sound = new audio::AudioState;
    return *sound;
}

template <class Condition>
inline bool WaitUntil(Condition condition, int timeoutMs = 3000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline void Drain() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The room a window's frame takes around its client area.
inline QSize FrameOf(const QWidget* window) { return window->frameGeometry().size() - window->size(); }

inline QColor Pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
inline QColor Rgb(game::Rgb c) { return QColor(c.r, c.g, c.b); }

inline int CountColour(const QImage& image, const QRect& area, const QColor& colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += image.pixelColor(x, y) == colour;
    return n;
}

inline std::vector<int32_t> TapeCodes(const game::RunDriver& d) {
    std::vector<int32_t> codes;
    for (const game::TapeEntry& e : d.tape.entries) codes.push_back(e.code);
    return codes;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::LoadUiState(ui, arcade::UiStateFilePath());
        audio::AttachMidi(sound, platform::RecordingOutput(recording));
        sound.running = true;
        sound.musicOn = true;
        sound.soundOn = true;
    }

    void TearDown() override {
        window.reset();
        Drain();
    }

    app::ShellContext Context() {
        app::ShellContext c;
        c.ui = &ui;
        c.audio = &sound;
        c.sprites = &Sprites();
        c.fonts = &Fonts();
        // Workers hold copies or the shared answers, never the fixture: a
        // worker may outlive its test.
        c.services.readWallet = [a = answers] { return a->wallet; };
        c.services.refreshBalance = [b = balance] { return b; };
        c.services.lookUpPot = [p = pot] { return p; };
        c.services.fetchLatestBuild = [] { return std::optional<int32_t>(); };
        c.services.unbind = [a = answers] { ++a->unbinds; };
        c.services.clockMs = [this] { return now; };
        c.services.unixNow = [] { return int64_t{1718712000}; };
        c.services.isConnected = [a = answers] { return a->connected; };
        c.services.currentAlias = [a = answers] { return a->alias; };
        c.services.identityFrozen = [a = answers, calls = calls] {
            ++calls->identityChecks;
            return a->frozen;
        };
        c.services.connect = [calls = calls, reply = connectReply] {
            ++calls->connects;
            return reply;
        };
        c.services.payEntry = [calls = calls] {
            ++calls->entries;
            return wallet::PaidWith(kEntryTxid);
        };
        c.services.signScore = [a = answers, calls = calls](int64_t score, const std::string& entry,
                                                            const game::InputTape&) {
            ++calls->scoreSigns;
            a->signedScore = score;
            a->signedEntry = entry;
            return a->scoreRecord;
        };
        c.services.payScore = [calls = calls](const std::string&) {
            ++calls->scorePays;
            return wallet::PaidWith(kRecordTxid);
        };
        c.services.settleEntries = [unplayed = unplayed] { return unplayed; };
        c.services.forgetEntry = [calls = calls](const std::string& txid) {
            std::lock_guard<std::mutex> lock(calls->mutex);
            calls->forgotten.push_back(txid);
        };
        c.services.quoteScore = [a = answers](const std::string&) {
            return base::Result<wallet::PaymentQuote>(a->scoreQuote);
        };
        c.services.quoteReport = [a = answers](const std::string&) {
            return base::Result<wallet::PaymentQuote>(a->reportQuote);
        };
        c.services.signReport = [a = answers, calls = calls](const std::string& text) {
            ++calls->reportSigns;
            a->reportText = text;
            return a->reportRecord;
        };
        c.services.payReport = [calls = calls](const std::string&) {
            ++calls->reportPays;
            return wallet::PaidWith(kReportTxid);
        };
        c.services.loadBoard = [calls = calls, load = boardLoad](const arcade::BoardRunState&) {
            ++calls->boardLoads;
            return load;
        };
        c.services.fetchRecord = [calls = calls, record = watchRecord](const std::string&) {
            ++calls->recordFetches;
            return record;
        };
        return c;
    }

    MainWindow& Open(int width = 1320, int height = 1300) {
        window = std::make_unique<MainWindow>(Context());
        window->resize(width, height);
        window->show();
        Drain();
        return *window;
    }

    // Pays the entry: the run starts as the payment's answer arrives.
    void StartRun() {
        window->OnPaymentDone(app::PaymentKind::Enter, wallet::PaidWith(kEntryTxid));
        ASSERT_EQ(window->Driver().phase, game::RunPhase::Playing);
    }

    void Tick(uint64_t advanceMs) {
        now += advanceMs;
        window->TimerTick();
    }

    // Loses the last life on the next step.
    void EndRun() {
        game::RunState& s = window->Driver().state;
        s.lives = 0;
        s.dying = 1;
        s.respawnAt = 0;
        Tick(32);
        ASSERT_EQ(window->Driver().phase, game::RunPhase::Finished);
    }

    void Key(QEvent::Type type, int key, bool autoRepeat = false) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(window.get(), &event);
    }
    void Press(int key, bool autoRepeat = false) { Key(QEvent::KeyPress, key, autoRepeat); }
    void Release(int key, bool autoRepeat = false) { Key(QEvent::KeyRelease, key, autoRepeat); }

    bool Enabled(int id) { return window->Button(id)->isEnabled(); }
    // Until a flow's step on its worker has answered.
    bool StepDone() {
        return WaitUntil([&] { return !window->Busy(); });
    }
    // Until the window's copy of the wallet is the fixture's.
    bool WalletCopied() {
        return WaitUntil([&] {
            return window->Wallet().connected == wallet.connected && window->Wallet().paymail == wallet.paymail;
        });
    }
    std::string Status() { return window->Label(app::kStatusLine)->text().toStdString(); }

    QImage Frame() {
        window->Playfield()->compose();
        return window->Playfield()->lastFrame();
    }

    TempDataFolder temp;
    app::UiStateFile ui;
    audio::AudioState& sound = Sound();
    std::shared_ptr<platform::MidiRecording> recording = std::make_shared<platform::MidiRecording>();

    // What the services read and write on their workers. Workers may outlive
    // a test, so it lives apart from the fixture; the fixture's names below
    // refer into it.
    struct Answers {
        app::WalletView wallet;
        int unbinds = 0;
        bool connected = true;
        std::string alias = "wyrm";
        bool frozen = false;
        base::Result<std::string> scoreRecord = std::string("{\"type\":\"arcade_score\"}");
        // A record of a short run at 50 sat/kB; a report always costs more
        // than 1000 sats, so sending one asks first.
        wallet::PaymentQuote scoreQuote{28, 29};
        wallet::PaymentQuote reportQuote{26, 1027};
        base::Result<std::string> reportRecord = std::string("{\"type\":\"report\"}");
        int64_t signedScore = -1;
        std::string signedEntry;
        std::string reportText;
    };
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
    app::WalletView& wallet = answers->wallet;
    int& unbinds = answers->unbinds;
    bool& connected = answers->connected;
    std::string& alias = answers->alias;
    bool& frozen = answers->frozen;
    base::Result<std::string>& scoreRecord = answers->scoreRecord;
    wallet::PaymentQuote& scoreQuote = answers->scoreQuote;
    wallet::PaymentQuote& reportQuote = answers->reportQuote;
    base::Result<std::string>& reportRecord = answers->reportRecord;
    int64_t& signedScore = answers->signedScore;
    std::string& signedEntry = answers->signedEntry;
    std::string& reportText = answers->reportText;

    // Answers copied into the services when the window opens.
    app::BalanceAnswer balance{true, 5000};
    app::PotAnswer pot{123456789, ""};
    base::Result<void> connectReply;
    std::vector<arcade::PaidEntry> unplayed;  // what the start-up worker finds
    app::BoardLoad boardLoad;
    base::Result<arcade::WatchRecord> watchRecord =
        base::Fail(base::ErrorKind::NotFound, "No service knows this transaction.");
    uint64_t now = 1000;  // the window's clock, read on the UI thread only
    std::unique_ptr<MainWindow> window;
    // What the flows asked for, counted apart from the fixture too.
    struct Calls {
        std::atomic<int> identityChecks{0}, connects{0}, entries{0}, scoreSigns{0}, scorePays{0}, reportSigns{0},
            reportPays{0}, boardLoads{0}, recordFetches{0};
        std::mutex mutex;
        std::vector<std::string> forgotten;  // entries whose run was played

        std::vector<std::string> Forgotten() {
            std::lock_guard<std::mutex> lock(mutex);
            return forgotten;
        }
    };
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
};

// A board row of `handle` with `score`.
inline arcade::BoardEntry BoardRow(const std::string& handle, int64_t score, const std::string& txid = "") {
    arcade::BoardEntry row;
    row.handle = handle;
    row.score = score;
    row.txid = txid;
    return row;
}

// What a message box said, once it has been answered.
struct BoxSeen {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QPointer<QTimer> waiting;  // until a box has been answered
    // Stops waiting when no box came.
    void Cancel() {
        if (waiting) waiting->deleteLater();
    }
};

// Answers the next message box that opens with `button` (from inside its own
// event loop) and notes what it said. The timer stops with its owner.
inline std::shared_ptr<BoxSeen> AnswerNextBox(QObject* owner, QMessageBox::StandardButton button) {
    auto seen = std::make_shared<BoxSeen>();
    auto* timer = new QTimer(owner);
    seen->waiting = timer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen, button] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible()) continue;
            seen->shown = true;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            if (QAbstractButton* answer = box->button(button))
                answer->click();
            else
                box->reject();
            timer->stop();
            timer->deleteLater();
            return;
        }
    });
    timer->start();
    return seen;
}

}  // namespace shell_test
