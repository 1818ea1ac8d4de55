// The game's one top-level window: the header with emblem, title and wallet
// buttons, the panel's lines and buttons, the playfield and the status line.
// A thin widget: the layout, texts, run driver and drawing live in their own
// modules; here they meet the window's events.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/layout.h"
#include "app/messages.h"
#include "app/panel_button.h"
#include "app/playfield_widget.h"
#include "app/shell_context.h"
#include "app/watching.h"
#include "app/weekly_board.h"
#include "base/result.h"
#include "game/renderer.h"
#include "game/run_driver.h"

namespace app {

class MainWindow : public QWidget {
public:
    explicit MainWindow(ShellContext context);
    ~MainWindow() override;

    // Places every control for the current size and recomputes the field unit.
    void Relayout();
    int FieldUnit() const { return fieldUnit_; }
    // The saved place of the window, when it is still on a monitor, fitted
    // to the work area of the screen it opens on.
    void RestoreWindowPlacement();
    // Shrinks and moves the window, frame and all, into its screen's work area.
    void FitToScreen();
    // The window manager's frame around this window (zero until it is known),
    // and the work area of the screen the window is on.
    QMargins FrameMargins() const;
    QRect WorkArea() const;
    // Restores a minimised window and brings it to the front (a second start asks for this).
    void BringForward();

    // The panel. The wallet lines show the window's copy of the wallet,
    // which a worker reads again at every refresh.
    void RefreshWalletLines();
    void OnWalletRead(uint64_t request, const WalletView& view);
    const WalletView& Wallet() const { return wallet_; }
    void RefreshPotLine();
    void StartPotLookup();
    void SetWorking(bool working);
    bool Working() const { return working_; }
    // The busy cursor, while a step of a flow runs on a worker.
    void SetBusy(bool busy);
    bool Busy() const { return busy_; }
    void SetStatus(const std::string& text);

    // The run.
    void StartRun();
    void TimerTick();
    void PauseRunningRun();
    game::RunDriver& Driver() { return driver_; }

    // Watching a recorded run (watching.h): the playfield shows it in place
    // of the player's own run, which stays as it was. A replay plays until
    // its end; an ended one stays on screen until Escape or the next run.
    void StartWatching(WatchSession session);
    void StopWatching();
    bool Watching() const { return watch_ != nullptr; }
    bool ReplayPlaying() const { return watch_ && !watch_->watch.ended; }
    const WatchSession* Watched() const { return watch_.get(); }
    // Who waits on how a watch ends (the command line); nobody by default.
    void SetWatchEndHandler(std::function<void(const WatchEnd&)> handler) { watchEnded_ = std::move(handler); }
    void ReportWatchEnd(const WatchEnd& end) {
        if (watchEnded_) watchEnded_(end);
    }

    // Worker results.
    void OnConnectDone(const base::Result<void>& result);
    void OnPaymentDone(PaymentKind kind, const wallet::PaymentResult& result);
    void OnPotDone(const std::optional<PotAnswer>& pot);
    void OnBalanceDone(BalanceAnswer balance);
    void OnUpdateDone(std::optional<int32_t> latestBuild);
    // Entries paid and not played (a closed window, a crash): the first paid
    // one is offered as a run; a pending one is named on the status line.
    void OnEntriesSettled(const std::vector<arcade::PaidEntry>& entries);
    // An entry payment is on its way: closing the window asks first.
    void SetPayingEntry(bool paying) { payingEntry_ = paying; }

    // The command of a control id, as a click on it gives.
    void Command(int id);

    // Secondary windows: their handles, and the place beside this window.
    QPointer<QWidget>& helpWindow() { return help_; }
    QPointer<QWidget>& settingsWindow() { return settings_; }
    QPointer<QWidget>& weeklyWindow() { return weekly_; }
    QPointer<QWidget>& reportWindow() { return report_; }
    bool AnySecondaryWindow() const { return help_ || settings_ || weekly_ || report_; }
    BoardView& Board() { return board_; }
    // Places a smaller window, by its frame, beside this one.
    void PositionBeside(QWidget* window);

    uint64_t Serial() const { return serial_; }
    ShellContext& Context() { return ctx_; }
    PanelButton* Button(int id) const;
    QLabel* Label(int id) const;
    PlayfieldWidget* Playfield() const { return playfield_; }
    const game::OverlayCache& overlayCache() const { return overlayCache_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    enum class VersionState { Unknown, Current, UpdateAvailable };

    void CreateControls();
    QLabel* AddLabel(int id, const char* text, const QFont& font, const QColor& colour);
    PanelButton* AddButton(int id, const char* text);
    void PlaceWalletLines();
    void ShowWalletLines();
    void Unbind();
    void OpenSecondary(QPointer<QWidget>& slot, QWidget* (*make)(MainWindow&));
    void ShowVersion(VersionState state);
    void StartBalanceWorker();
    void StartUpdateWorker();
    void StartEntryWorker();

    void HandleKeyEvent(QKeyEvent* e, bool down);
    void ReleaseHeldKeys();
    void AfterRunEvent(bool finished);
    void OnRunFinished();
    bool RecordFlashing() const;
    void TickWatch();
    void HandleWatchKey(QKeyEvent* e, bool down);
    void OnWatchEnded();
    // The run the playfield shows: the watched one, else the player's own.
    const game::RunDriver& ShownRun() const { return watch_ ? watch_->watch.run : driver_; }
    uint64_t Now() const { return ctx_.services.clockMs(); }

    void CheckFrame();
    void SaveWindowPlacement();
    void ShutDown();
    ScoreOwner ScoreOwnerNow() const { return {wallet_.paymail, wallet_.address}; }

    ShellContext ctx_;
    uint64_t serial_ = 0;
    std::map<int, PanelButton*> buttons_;
    std::map<int, QLabel*> labels_;
    PlayfieldWidget* playfield_ = nullptr;
    QPointer<QWidget> help_, settings_, weekly_, report_;
    bool payingEntry_ = false;
    // Entries: one not confirmed yet is asked about at every balance refresh
    // until it settles; each paid one is offered once a session.
    bool entryPending_ = false;
    bool entryWorkerBusy_ = false;
    bool entriesSeen_ = false;
    std::set<std::string> offeredEntries_;
    BoardView board_;
    QTimer runTimer_;
    QTimer placementTimer_;
    int fieldUnit_ = kMinFieldUnit;
    bool working_ = false;
    bool busy_ = false;
    WalletView wallet_;
    uint64_t walletReadsAsked_ = 0, walletReadsApplied_ = 0;
    int64_t potSats_ = -1;
    std::string potError_;
    VersionState version_ = VersionState::Unknown;
    game::RunDriver driver_;
    game::HeldKeys keys_;  // movement keys held, from this window's key events
    game::OverlayCache overlayCache_;
    std::unique_ptr<WatchSession> watch_;
    std::function<void(const WatchEnd&)> watchEnded_;
    bool shutDown_ = false;
    QMargins knownFrame_;
    QRect normalFrame_;  // the frame's place and size when last neither maximised nor minimised
};

}  // namespace app
