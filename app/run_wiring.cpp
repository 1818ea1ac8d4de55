// The run driver on the main window: the 16 ms timer, the keys, pause, and
// the hand-over at game over.
#include <QKeyEvent>
#include <thread>

#include "app/main_window.h"
#include "app/texts.h"
#include "audio/music.h"

namespace app {
namespace {

game::GameKey GameKeyOf(int key) {
    switch (key) {
        case Qt::Key_Left:
            return game::GameKey::Left;
        case Qt::Key_Right:
            return game::GameKey::Right;
        case Qt::Key_Space:
            return game::GameKey::Fire;
        case Qt::Key_X:
        case Qt::Key_L:
            return game::GameKey::Laser;
        case Qt::Key_P:
            return game::GameKey::Pause;
        default:
            return game::GameKey::Other;
    }
}

}  // namespace

void MainWindow::StartRun() {
    if (watch_) StopWatching();  // an ended replay; a playing one refuses Play
    game::StartRun(driver_, fieldUnit_, Now());
    Relayout();  // the window may have to grow to hold the run's field
    runTimer_.start();
    buttons_[kRecordButton]->setEnabled(false);
    buttons_[kPlayButton]->setEnabled(false);
    activateWindow();
    setFocus();
    SetStatus(text::kStatusRunKeys);
    playfield_->update();
}

void MainWindow::TimerTick() {
    if (watch_) TickWatch();
    switch (driver_.phase) {
        case game::RunPhase::Playing:
            if (driver_.state.paused) return;
            // A click on a button takes nothing (buttons never hold the focus), but
            // keep the keys coming here while no other window of the game is open.
            if (!AnySecondaryWindow() && isActiveWindow() && !hasFocus()) setFocus();
            AfterRunEvent(game::TimerTick(driver_, keys_, Now()));
            playfield_->update();
            return;
        case game::RunPhase::Finished:
            playfield_->update();
            buttons_[kRecordButton]->update();
            return;
        default:
            return;
    }
}

void MainWindow::PauseRunningRun() {
    if (driver_.phase != game::RunPhase::Playing || driver_.state.paused) return;
    game::PauseRun(driver_, Now());
    SetStatus(text::kStatusPaused);
    playfield_->update();
}

void MainWindow::keyPressEvent(QKeyEvent* e) { HandleKeyEvent(e, true); }

void MainWindow::keyReleaseEvent(QKeyEvent* e) {
    // A held key repeats as release-and-press pairs; only the last release counts.
    if (e->isAutoRepeat()) return;
    HandleKeyEvent(e, false);
}

void MainWindow::HandleKeyEvent(QKeyEvent* e, bool down) {
    if (watch_) return HandleWatchKey(e, down);
    const game::GameKey key = GameKeyOf(e->key());
    if (key == game::GameKey::Other) {
        if (down)
            QWidget::keyPressEvent(e);
        else
            QWidget::keyReleaseEvent(e);
        return;
    }
    // There is no asking the keyboard which keys are down: this window's own
    // view of the two movement keys stands in for it. Any press, repeated or
    // not, means the key is down (it may have been held since before the
    // window got the keys back); repeated releases never get here.
    if (key == game::GameKey::Left) keys_.left = down;
    if (key == game::GameKey::Right) keys_.right = down;
    const game::KeyOutcome out = game::HandleKey(driver_, key, down, keys_, Now());
    if (out.paused) SetStatus(text::kStatusPaused);
    if (out.resumed) SetStatus(text::kStatusBack);
    AfterRunEvent(out.finished);
    playfield_->update();
    e->accept();
}

// Keys released while another window has the keyboard never report here:
// count them as released, and the next tick of the run sends the releases.
void MainWindow::ReleaseHeldKeys() { keys_ = {}; }

void MainWindow::focusOutEvent(QFocusEvent* e) {
    ReleaseHeldKeys();
    QWidget::focusOutEvent(e);
}

void MainWindow::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && !isActiveWindow()) ReleaseHeldKeys();
    QWidget::changeEvent(e);
}

void MainWindow::AfterRunEvent(bool finished) {
    if (finished) OnRunFinished();
}

void MainWindow::OnRunFinished() {
    // The entry has given its run: it is no longer offered at start-up.
    if (ctx_.services.forgetEntry)
        std::thread([forget = ctx_.services.forgetEntry, txid = driver_.enterTxid] { forget(txid); }).detach();
    RecordLocalScore(*ctx_.ui, driver_.pendingScore, "", ScoreOwnerNow(), ctx_.services.unixNow(),
                     CurrentAudioSettings(*ctx_.audio));
    buttons_[kRecordButton]->setEnabled(!working_);
    buttons_[kPlayButton]->setEnabled(!working_);
    audio::PlayGameOverJingle(*ctx_.audio);
    SetStatus(text::kStatusGameOver);
    playfield_->update();
}

bool MainWindow::RecordFlashing() const {
    return driver_.recordPending && driver_.phase == game::RunPhase::Finished && (Now() / 280) % 2 == 1;
}

}  // namespace app
