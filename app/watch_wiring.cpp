// A watched run on the main window: its frames on the run's 16 ms timer, its
// keys (P pause, 1 to 4 speed, End the final frame, Escape stop) and its end.
#include <QKeyEvent>
#include <algorithm>

#include "app/main_window.h"
#include "app/texts.h"

namespace app {

void MainWindow::StartWatching(WatchSession session) {
    // A field larger than the screen shows no part of the run whole.
    const QMargins m = FrameMargins();
    const QRect work = WorkArea();
    const int largest = LargestFieldUnit({work.width() - m.left() - m.right(), work.height() - m.top() - m.bottom()});
    const game::InputTape& tape = session.watch.tape;
    if (std::max<int>(tape.cols, tape.rows) > largest) {
        const std::string why = text::kFieldTooLargeBefore + std::to_string(std::max<int>(tape.cols, tape.rows)) +
                                text::kFieldTooLargeMiddle + std::to_string(largest) + text::kFieldTooLargeAfter;
        SetStatus(why);
        return ReportWatchEnd({WatchEnd::Kind::Refused, session.txid, 0, 0, why});
    }
    watch_ = std::make_unique<WatchSession>(std::move(session));
    watch_->lastTick = Now();
    Relayout();  // the window may have to grow to hold the watched field
    if (!runTimer_.isActive()) runTimer_.start();
    activateWindow();
    setFocus();
    SetStatus(text::kWatchingBefore + watch_->name + text::kWatchingMiddle + std::to_string(watch_->recorded) +
              text::kWatchingAfter);
    playfield_->update();
    if (watch_->watch.ended) OnWatchEnded();  // a tape with nothing to play
}

void MainWindow::StopWatching() {
    if (!watch_) return;
    watch_.reset();
    Relayout();
    playfield_->update();
}

void MainWindow::TickWatch() {
    const uint64_t now = Now();
    const uint64_t frame = now > watch_->lastTick ? now - watch_->lastTick : 0;
    watch_->lastTick = now;
    if (game::AdvanceWatch(watch_->watch, frame)) OnWatchEnded();
    playfield_->update();
}

void MainWindow::OnWatchEnded() {
    const int64_t replayed = watch_->watch.run.state.score;
    SetStatus(WatchEndStatus(replayed, watch_->recorded));
    playfield_->update();
    ReportWatchEnd({WatchEnd::Kind::Ended, watch_->txid, watch_->recorded, replayed, {}});
}

void MainWindow::HandleWatchKey(QKeyEvent* e, bool down) {
    // Every key is the replay's while it is on screen: none reaches the
    // player's own run.
    e->accept();
    if (!down) return;
    game::Watch& watch = watch_->watch;
    const int key = e->key();
    if (key == Qt::Key_Escape) {
        const WatchEnd stopped{WatchEnd::Kind::Stopped, watch_->txid, watch_->recorded, watch.run.state.score, {}};
        StopWatching();
        SetStatus(text::kStatusReplayStopped);
        return ReportWatchEnd(stopped);
    }
    if (watch.ended || e->isAutoRepeat()) return;
    if (key == Qt::Key_P) {
        watch.paused = !watch.paused;
        SetStatus(watch.paused ? text::kStatusPaused : text::kStatusBack);
    } else if (const int speed = WatchSpeedOfKey(key - Qt::Key_0); speed != 0) {
        watch.speed = speed;
        SetStatus(text::kStatusReplaySpeed + std::to_string(speed) + "x.");
    } else if (key == Qt::Key_End) {
        if (game::JumpToEnd(watch)) OnWatchEnded();
    }
    playfield_->update();
}

}  // namespace app
