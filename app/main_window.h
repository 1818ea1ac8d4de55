// The game's one top-level window: the header with emblem, title and wallet
// buttons, the panel's lines and buttons, the playfield and the status line.
// A thin widget: the layout, texts, run driver and drawing live in their own
// modules; here they meet the window's events.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <map>
#include <optional>
#include <string>

#include "app/layout.h"
#include "app/messages.h"
#include "app/panel_button.h"
#include "app/playfield_widget.h"
#include "app/shell_context.h"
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
    // The saved place of the window, when it is still on a monitor.
    void RestoreWindowPlacement();
    // Restores a minimised window and brings it to the front (a second start asks for this).
    void BringForward();

    // The panel.
    void RefreshWalletLines();
    void RefreshPotLine();
    void StartPotLookup();
    void SetWorking(bool working);
    bool Working() const { return working_; }
    void SetStatus(const std::string& text);

    // The run.
    void StartRun();
    void TimerTick();
    void PauseRunningRun();
    game::RunDriver& Driver() { return driver_; }

    // Worker results.
    void OnConnectDone(const base::Result<void>& result);
    void OnPaymentDone(PaymentKind kind, const wallet::PaymentResult& result);
    void OnPotDone(const std::optional<PotAnswer>& pot);
    void OnBalanceDone(BalanceAnswer balance);
    void OnUpdateDone(std::optional<int32_t> latestBuild);

    // The command of a control id, as a click on it gives.
    void Command(int id);

    // Secondary windows: their handles, and the place beside this window.
    QPointer<QWidget>& helpWindow() { return help_; }
    QPointer<QWidget>& settingsWindow() { return settings_; }
    QPointer<QWidget>& weeklyWindow() { return weekly_; }
    QPointer<QWidget>& reportWindow() { return report_; }
    bool AnySecondaryWindow() const { return help_ || settings_ || weekly_ || report_; }
    BoardView& Board() { return board_; }
    void PositionBeside(QWidget* window, int width, int height);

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
    void OpenSecondary(QPointer<QWidget>& slot, QWidget* (*make)(MainWindow&));
    void ShowVersion(VersionState state);
    void StartBalanceWorker();
    void StartUpdateWorker();

    void HandleKeyEvent(QKeyEvent* e, bool down);
    void ReleaseHeldKeys();
    void AfterRunEvent(bool finished);
    void OnRunFinished();
    bool RecordFlashing() const;
    uint64_t Now() const { return ctx_.services.clockMs(); }

    void SaveWindowPlacement();
    void ShutDown();

    ShellContext ctx_;
    uint64_t serial_ = 0;
    std::map<int, PanelButton*> buttons_;
    std::map<int, QLabel*> labels_;
    PlayfieldWidget* playfield_ = nullptr;
    QPointer<QWidget> help_, settings_, weekly_, report_;
    BoardView board_;
    QTimer runTimer_;
    QTimer placementTimer_;
    int fieldUnit_ = kMinFieldUnit;
    bool working_ = false;
    int64_t potSats_ = -1;
    std::string potError_;
    VersionState version_ = VersionState::Unknown;
    game::RunDriver driver_;
    game::HeldKeys keys_;  // movement keys held, from this window's key events
    game::OverlayCache overlayCache_;
    bool shutDown_ = false;
};

}  // namespace app
