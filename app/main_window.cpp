/*
 * Builds the main window's controls, keeps them laid out for the window's size and frame, turns
 * clicks into commands and takes the results that worker threads post back. The constructor must
 * create every control before the first relayout, since later code looks labels up with operator[]
 * and uses them at once. Workers are detached threads that carry the window's serial rather than a
 * pointer, and their answers arrive through the OnXxxDone handlers. The window's place is saved
 * after moves and resizes settle and once more in ShutDown, which runs at most once.
 */
#include "main_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <thread>

#include "app/click_label.h"
#include "app/flows.h"
#include "app/help_window.h"
#include "app/panel_text.h"
#include "app/report_window.h"
#include "app/settings_window.h"
#include "app/texts.h"
#include "arcade/update_check.h"
#include "base/result.h"
#include "config/config.h"

namespace app {
namespace {

// kMuted marks an unknown version, kOrange a current one and the pot line, and kAlert an available
// update (see ShowVersion).
constexpr QColor kWindowBack{4, 10, 22};
constexpr QColor kHeaderBack{6, 14, 28};
constexpr QColor kPale{220, 236, 248};
constexpr QColor kMuted{88, 128, 168};
constexpr QColor kOrange{255, 120, 40};
constexpr QColor kAlert{220, 64, 48};

// Saving the place on every step of a drag would write the file dozens of
// times; it is written once the window has stood still this long.
constexpr int kPlacementSettleMs = 400;

// Puts the frame's corner at `corner`. Once the window exists, a move by
// the widget would be turned into a client position with the frame known
// then, which some window managers shift by the frame once more.
void MoveFrameTo(QWidget* window, QPoint corner) {
    // Before the native window exists there is no handle and no frame, so a plain widget move is
    // all that can be done.
    if (QWindow* handle = window->windowHandle())
        handle->setFramePosition(corner);
    else
        window->move(corner);
}

// The palette is copied, changed in its WindowText role only and set back, so the label's other
// colours stay as they were.
void SetTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}  // namespace

// Workers capture this serial instead of `this`, and their results are posted to the window by
// that number.
MainWindow::MainWindow(ShellContext context) : ctx_(std::move(context)) {
    serial_ = RegisterMainWindow(this);
    setWindowTitle(text::kWindowTitle);
    setObjectName("OrbweaveWyrmstrikeShell");
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The emblem is scaled to 32 and 16 pixels, ignoring its aspect ratio, for the title bar and
    // task bar icon sizes.
    if (!ctx_.sprites->emblem.isNull()) {
        QIcon icon;
        for (int size : {32, 16})
            icon.addPixmap(QPixmap::fromImage(
                ctx_.sprites->emblem.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        setWindowIcon(icon);
    }
    // A precise 16 ms timer gives about 60 ticks a second to TimerTick; it is only set up here,
    // not started.
    runTimer_.setTimerType(Qt::PreciseTimer);
    runTimer_.setInterval(16);
    connect(&runTimer_, &QTimer::timeout, this, [this] { TimerTick(); });
    // Every move or resize restarts this single-shot timer, so it fires only once the window has
    // been still for kPlacementSettleMs.
    placementTimer_.setSingleShot(true);
    placementTimer_.setInterval(kPlacementSettleMs);
    connect(&placementTimer_, &QTimer::timeout, this, [this] {
        CheckFrame();
        SaveWindowPlacement();
    });

    // This must come before RefreshWalletLines and Relayout, both of which index labels_ and
    // dereference the result.
    CreateControls();
    resize(kDefaultWindowWidth, kDefaultWindowHeight);
    RefreshWalletLines();
    RefreshPotLine();
    StartPotLookup();
    // Until the update worker answers, the version label shows the muted, no-update text.
    ShowVersion(VersionState::Unknown);
    // Each of these workers returns at once when its service is unset, so a context without
    // services starts no threads.
    StartUpdateWorker();
    StartEntryWorker();
    Relayout();
}

// Qt's override cursors form a stack, so a window destroyed while busy must pop its own cursor.
MainWindow::~MainWindow() {
    SetBusy(false);
    UnregisterMainWindow(this);
}

// The early return keeps every setOverrideCursor paired with exactly one restoreOverrideCursor.
void MainWindow::SetBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

QLabel* MainWindow::AddLabel(int id, const char* text, const QFont& font, const QColor& colour) {
    // Only the version label is a ClickLabel; the static_cast in CreateControls depends on this.
    QLabel* label = id == kVersionLabel ? new ClickLabel(this) : new QLabel(this);
    label->setObjectName(QString::number(id));
    // Status texts come from wallets and servers: never read them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromUtf8(text));
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFocusPolicy(Qt::NoFocus);
    SetTextColour(label, colour);
    // Adding the same id twice replaces the map entry, but the earlier label stays alive as a
    // child of the window.
    labels_[id] = label;
    return label;
}

PanelButton* MainWindow::AddButton(int id, const char* text) {
    auto* button = new PanelButton(id, QString::fromUtf8(text), ctx_.fonts->buttons, this, true);
    // Each button reports its own id, so every click goes through Command's switch.
    button->setOnClick([this](int clicked) { Command(clicked); });
    buttons_[id] = button;
    return button;
}

void MainWindow::CreateControls() {
    const game::UiFonts& f = *ctx_.fonts;
    playfield_ = new PlayfieldWidget(this, [this](QPainter& p) {
        // Replay marks are built only while watching; otherwise a null pointer is passed so the
        // renderer draws none.
        const game::ReplayMarks marks = watch_ ? ReplayMarksOf(*watch_) : game::ReplayMarks{};
        game::PaintPlayfield(p, ShownRun(), fieldUnit_, Now(), *ctx_.sprites, *ctx_.fonts, overlayCache_,
                             watch_ ? &marks : nullptr);
    });
    AddButton(kConnectButton, text::kConnect);
    AddButton(kUnbindButton, text::kUnbind);
    AddLabel(kWalletLine, text::kWalletNotConnected, f.labels, kPale);
    AddLabel(kBalanceLine, text::kBalanceNone, f.labels, kMuted);
    AddButton(kPlayButton, text::kPlay);
    // Record score starts disabled; whether it flashes is asked again through RecordFlashing each
    // time.
    AddButton(kRecordButton, text::kRecordScore)->setEnabled(false);
    buttons_[kRecordButton]->setFlashing([this] { return RecordFlashing(); });
    AddLabel(kStatusLine, text::kStatusStart, f.labels, kMuted);
    AddLabel(kTitleLabel, text::kWindowTitle, f.title, kPale);
    AddLabel(kSubtitleLabel, text::kSubtitle, f.labels, kMuted);
    AddLabel(kPotLine, text::kPotNone, f.labels, kOrange);
    AddButton(kWeeklyButton, text::kWeeklyTopScores);
    AddButton(kHelpButton, text::kHelp);
    AddButton(kCloseButton, text::kClose);
    AddButton(kGearButton, "")->setGear(true);
    AddLabel(kVersionLabel, "", f.labels, kMuted);
    // A click does something only while an update is available; in every other state it is
    // ignored.
    static_cast<ClickLabel*>(labels_[kVersionLabel])->onClick = [this] {
        if (version_ == VersionState::UpdateAvailable)
            QDesktopServices::openUrl(QUrl(QString::fromStdString(config::GetConfig().downloadPage)));
    };
    AddButton(kReportButton, text::kReport);
}

PanelButton* MainWindow::Button(int id) const {
    // find is used instead of operator[], so an unknown id gives null and adds no empty entry.
    const auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

QLabel* MainWindow::Label(int id) const {
    const auto it = labels_.find(id);
    return it == labels_.end() ? nullptr : it->second;
}

// --- layout and painting ----------------------------------------------------

void MainWindow::Relayout() {
    const game::RunDriver& shown = ShownRun();
    // The field counts as in use once the shown run has left Idle, and its columns and rows come
    // from the watched replay when there is one.
    const RunField run{shown.phase != game::RunPhase::Idle, static_cast<int>(shown.state.cols),
                       static_cast<int>(shown.state.rows)};
    const QFontMetrics metrics(ctx_.fonts->labels);
    // The wallet line's text width, measured in the labels' font, lets the layout leave room for
    // it in the header.
    const int walletWidth = metrics.horizontalAdvance(labels_[kWalletLine]->text());
    const ShellLayout layout = app::Relayout(width(), height(), walletWidth, run);
    for (const auto& [id, r] : layout.controls) {
        // Every id in the layout must be the playfield, a button or a label; any other id would
        // make labels_[id] insert a null pointer.
        QWidget* control = id == kPlayfieldId   ? static_cast<QWidget*>(playfield_)
                           : buttons_.count(id) ? static_cast<QWidget*>(buttons_[id])
                                                : static_cast<QWidget*>(labels_[id]);
        control->setGeometry(r.x, r.y, r.w, r.h);
    }
    // The window may not shrink below a run's whole field, nor grow past
    // its screen: a run started in a window that fills the screen takes a
    // unit whose field fits it.
    const QMargins m = FrameMargins();
    const FrameRoom frame{m.left() + m.right(), m.top() + m.bottom()};
    const QRect work = WorkArea();
    // This is the largest client area the screen can hold, e.g. a 1920x1040 work area with a frame
    // of 4x32 leaves 1916x1008.
    const Size most{work.width() - frame.w, work.height() - frame.h};
    // The unit is capped so that a run's whole field still fits on the screen, even when the
    // layout would allow a larger one.
    fieldUnit_ = std::min(layout.fieldUnit, LargestFieldUnit(most));
    const Size minimum = MinimumClientSize(run, frame, most);
    setMinimumSize(minimum.w, minimum.h);
}

QMargins MainWindow::FrameMargins() const {
    // Before the window manager adds a frame, frame and client geometry are the same, so every
    // margin comes out as zero.
    const QRect frame = frameGeometry(), client = geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

QRect MainWindow::WorkArea() const {
    // If the window has no screen, the primary screen is used, and 1920x1080 at the origin only
    // when there is no screen at all.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

void MainWindow::FitToScreen() {
    // A maximised, full-screen or minimised window has its geometry set by that state, so it is
    // left alone.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    const QRect frame = frameGeometry();
    const QRect work = WorkArea();
    const Rect fit = FitInside({frame.x(), frame.y(), frame.width(), frame.height()},
                               {work.x(), work.y(), work.width(), work.height()});
    // Returning when nothing changes stops an endless resize, resizeEvent, CheckFrame cycle.
    if (fit == Rect{frame.x(), frame.y(), frame.width(), frame.height()}) return;
    const QMargins m = FrameMargins();
    Relayout();  // the minimum first, so the window may shrink to the screen
    // resize takes the client size, e.g. a fit of 1000x700 with margins 2, 30, 2, 2 gives a client
    // of 996x668.
    resize(fit.w - m.left() - m.right(), fit.h - m.top() - m.bottom());
    MoveFrameTo(this, QPoint(fit.x, fit.y));
}

// The frame becomes known some time after the window is first shown (the
// window manager adds it), and changes when the window is maximised: the
// minimum and the fit to the screen follow it.
void MainWindow::CheckFrame() {
    // Resize and move events call this often; only a real change of the frame leads to a relayout
    // and a new fit.
    const QMargins margins = FrameMargins();
    if (margins == knownFrame_) return;
    knownFrame_ = margins;
    Relayout();
    FitToScreen();
}

void MainWindow::PlaceWalletLines() {
    Rect wallet, balance;
    // The width of the wallet text decides where the wallet line and balance line go; only these
    // two labels are moved.
    app::PlaceWalletLines(QFontMetrics(ctx_.fonts->labels).horizontalAdvance(labels_[kWalletLine]->text()), wallet,
                          balance);
    labels_[kWalletLine]->setGeometry(wallet.x, wallet.y, wallet.w, wallet.h);
    labels_[kBalanceLine]->setGeometry(balance.x, balance.y, balance.w, balance.h);
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // WA_OpaquePaintEvent is set, so this paint has to cover the whole window: first the
    // background, then the header band.
    p.fillRect(rect(), kWindowBack);
    p.fillRect(0, 0, width(), kHeaderBandHeight, kHeaderBack);
    if (!ctx_.sprites->emblem.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRect(12, 8, 68, 68), ctx_.sprites->emblem);
    }
}

void MainWindow::resizeEvent(QResizeEvent*) {
    // The layout and field unit are redone first, then the playfield is repainted at the new size.
    Relayout();
    playfield_->update();
    placementTimer_.start();
    CheckFrame();
}

void MainWindow::moveEvent(QMoveEvent*) {
    // A move changes no layout; it only restarts the save timer and checks whether the frame
    // changed.
    placementTimer_.start();
    CheckFrame();
}

// --- commands ---------------------------------------------------------------

void MainWindow::Command(int id) {
    switch (id) {
        case kConnectButton:
            ConnectClicked(*this);
            break;
        case kUnbindButton:
            // Unbinding is refused while a run is being played or a flow is working; the status
            // line says which.
            if (driver_.phase == game::RunPhase::Playing) {
                SetStatus(text::kStatusUnbindDuringRun);
                break;
            }
            if (working_) {
                SetStatus(text::kStatusAlreadyWorking);
                break;
            }
            Unbind();
            break;
        case kPlayButton:
            PlayClicked(*this);
            break;
        case kRecordButton:
            RecordClicked(*this);
            break;
        case kWeeklyButton:
            // Each window that takes the player's attention pauses a running run first.
            PauseRunningRun();
            LoadWeeklyBoard(*this);
            break;
        case kHelpButton:
            PauseRunningRun();
            OpenSecondary(help_, MakeHelpWindow);
            break;
        case kGearButton:
            PauseRunningRun();
            OpenSecondary(settings_, MakeSettingsWindow);
            break;
        case kReportButton:
            PauseRunningRun();
            OpenSecondary(report_, MakeReportWindow);
            break;
        case kCloseButton:
            // This goes through closeEvent, which may ask the player before shutting down.
            close();
            break;
        default:
            break;
    }
}

void MainWindow::OpenSecondary(QPointer<QWidget>& slot, QWidget* (*make)(MainWindow&)) {
    // A QPointer becomes null once its window is deleted, so a window that was closed and
    // destroyed is built again.
    if (!slot) slot = make(*this);
    if (slot->isMinimized()) slot->showNormal();
    slot->show();
    slot->raise();
    slot->activateWindow();
}

void MainWindow::PositionBeside(QWidget* window) {
    const QRect frame = frameGeometry();
    const QRect work = WorkArea();
    // The smaller window's frame is taken to be like this one's.
    const QMargins m = FrameMargins();
    // Only the popup's client size is known, so this window's margins are added to it to estimate
    // its frame.
    const Size popup{window->width() + m.left() + m.right(), window->height() + m.top() + m.bottom()};
    const Rect place = app::PositionBeside({frame.x(), frame.y(), frame.width(), frame.height()}, popup,
                                           {work.x(), work.y(), work.width(), work.height()});
    MoveFrameTo(window, QPoint(place.x, place.y));
}

void MainWindow::BringForward() {
    // A minimised window must first be restored, or raise and activate would have no visible
    // effect.
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

// --- worker results ---------------------------------------------------------

void MainWindow::SetStatus(const std::string& text) { labels_[kStatusLine]->setText(QString::fromStdString(text)); }

void MainWindow::OnConnectDone(const base::Result<void>& result) {
    // Whatever the result, the working state ends and the wallet lines are read again.
    SetWorking(false);
    RefreshWalletLines();
    if (result.ok()) {
        SetStatus(text::kStatusConnected);
        StartPotLookup();
        return;
    }
    // An error without a message gets the generic failed text; otherwise the message is shown
    // after "error: ".
    SetStatus(result.message().empty() ? text::kStatusConnectFailed : "error: " + result.message());
}

void MainWindow::OnPaymentDone(PaymentKind kind, const wallet::PaymentResult& result) {
    SetWorking(false);
    if (kind == PaymentKind::Enter) {
        payingEntry_ = false;
        // It may still go through: the balance refreshes ask until it settles.
        entryPending_ = entryPending_ || result.status == wallet::PaymentStatus::Pending;
    }
    RefreshWalletLines();
    if (result.paid()) {
        const std::string& txid = result.txid;
        // Enter starts the run under the entry's txid, Report closes the sent report, and any
        // other kind records the pending score.
        if (kind == PaymentKind::Enter) {
            driver_.enterTxid = txid;
            StartRun();
            SetStatus(text::kStatusEntered);
        } else if (kind == PaymentKind::Report) {
            SetStatus(text::kStatusReportSent + txid);
            CloseSentReport(report_);
        } else {
            driver_.recordTxid = txid;
            driver_.phase = game::RunPhase::Recorded;
            // The score is recorded locally under the current wallet's owner and audio settings,
            // then the weekly board is loaded again.
            driver_.recordPending = 0;
            RecordLocalScore(*ctx_.ui, driver_.pendingScore, txid, ScoreOwnerNow(), ctx_.services.unixNow(),
                             CurrentAudioSettings(*ctx_.audio));
            SetWorking(false);  // Record score stays off once recorded; Play comes back
            SetStatus(text::kStatusScoreRecorded + txid);
            playfield_->update();
            LoadWeeklyBoard(*this);
        }
    } else {
        // A failure without detail gets the generic text; otherwise the wallet's own payment line
        // is shown.
        SetStatus(result.detail.empty() ? text::kStatusPayFailed : wallet::PaymentLine(result));
    }
    // The pot is looked up again after every payment, paid or not, since it may have changed.
    StartPotLookup();
}

void MainWindow::OnUpdateDone(std::optional<int32_t> latestBuild) {
    if (!latestBuild) return;  // unknown: the label keeps its first text
    // With no update the label turns to current and nothing is asked.
    const bool available = arcade::IsUpdateAvailable(*latestBuild);
    ShowVersion(available ? VersionState::UpdateAvailable : VersionState::Current);
    if (!available) return;
    PauseRunningRun();  // the box takes the keys; the run must not go on unseen
    const std::string page = config::GetConfig().downloadPage;
    // The question shows both build numbers and the download page from the config, which is opened
    // only on Yes.
    const std::string question =
        "A newer Wyrmstrike is available.\n\nThis build:  " + arcade::BuildText(arcade::kThisBuild) +
        "\nLatest:      " + arcade::BuildText(*latestBuild) + "\n\nOpen " + page + " to download it?";
    if (QMessageBox::warning(this, text::kUpdateBoxTitle, QString::fromStdString(question),
                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        QDesktopServices::openUrl(QUrl(QString::fromStdString(page)));
}

void MainWindow::ShowVersion(VersionState state) {
    version_ = state;
    QLabel* label = labels_[kVersionLabel];
    label->setText(QString::fromStdString(arcade::VersionLabelText(state == VersionState::UpdateAvailable)));
    // Unknown shows muted, current shows orange and an available update shows in the alert colour
    // with a pointing cursor.
    SetTextColour(label, state == VersionState::Unknown ? kMuted : state == VersionState::Current ? kOrange : kAlert);
    label->setCursor(state == VersionState::UpdateAvailable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void MainWindow::StartUpdateWorker() {
    if (!ctx_.services.fetchLatestBuild) return;
    // The thread captures a copy of the fetch function and the serial, never this window, and is
    // never joined.
    std::thread([serial = serial_, fetch = ctx_.services.fetchLatestBuild] {
        PostUpdateDone(serial, fetch());
    }).detach();
}

// --- placement and shut-down ------------------------------------------------

void MainWindow::RestoreWindowPlacement() {
    std::vector<WindowRect> monitors;
    // Whole screen geometries, not work areas, tell the planner whether a saved place is still on
    // a monitor.
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        monitors.push_back({g.x(), g.y(), g.width(), g.height()});
    }
    const PlannedPlacement plan = PlanWindowPlacement(ctx_.ui->doc, monitors);
    // The plan is the frame's; the frame is not known before the first show,
    // so the fit is made again once it is.
    QScreen* screen = plan.positionValid ? QGuiApplication::screenAt(QPoint(plan.x, plan.y)) : nullptr;
    if (!screen) screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // Without a valid position the planned size is still used, placed at the work area's corner
    // for fitting.
    const Rect planned{plan.positionValid ? plan.x : work.x(), plan.positionValid ? plan.y : work.y(), plan.w, plan.h};
    const Rect fit = FitInside(planned, {work.x(), work.y(), work.width(), work.height()});
    const QMargins m = FrameMargins();
    resize(fit.w - m.left() - m.right(), fit.h - m.top() - m.bottom());
    // With no valid position the window is not moved, so the window manager chooses where it goes.
    if (plan.positionValid) MoveFrameTo(this, QPoint(fit.x, fit.y));
    // What a session that stays maximised saves again: the place it restored.
    normalFrame_ = QRect(plan.x, plan.y, plan.w, plan.h);
    // A null rect means nothing is saved until the window has been seen in its normal state.
    if (!plan.positionValid) normalFrame_ = QRect();
}

void MainWindow::SaveWindowPlacement() {
    if (isMinimized()) return;
    // Maximised, the window's own geometry is the screen's: the normal place
    // is the one last seen, kept by its frame so that a restore puts the
    // window back exactly there.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) normalFrame_ = frameGeometry();
    // For example, a window opened maximised with no saved place has no normal frame yet, so
    // nothing is written.
    if (!normalFrame_.isValid()) return;
    // The audio settings are written together with the placement into the UI state.
    app::SaveWindowPlacement(*ctx_.ui,
                             {normalFrame_.x(), normalFrame_.y(), normalFrame_.width(), normalFrame_.height()},
                             isMaximized(), CurrentAudioSettings(*ctx_.audio));
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // The question is only asked while an entry payment is on its way; after ShutDown it is never
    // asked again.
    if (payingEntry_ && !shutDown_) {
        // The entry is kept in the UI state file before it is sent, so
        // closing loses nothing; waiting shows how it ends.
        const auto answer = QMessageBox::question(this, text::kWindowTitle, QString::fromUtf8(text::kCloseWhilePaying),
                                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // Yes is the default answer and keeps the window open.
        if (answer == QMessageBox::Yes) return e->ignore();
    }
    ShutDown();
    e->accept();
}

void MainWindow::StartEntryWorker() {
    // Only one settle worker runs at a time; OnEntriesSettled clears the flag.
    if (!ctx_.services.settleEntries || entryWorkerBusy_) return;
    entryWorkerBusy_ = true;
    std::thread([serial = serial_, settle = ctx_.services.settleEntries] {
        // settle() runs on the worker, and its result is moved into the lambda posted to the
        // window.
        PostToMainWindow(serial, [entries = settle()](MainWindow& w) { w.OnEntriesSettled(entries); });
    }).detach();
}

void MainWindow::OnEntriesSettled(const std::vector<arcade::PaidEntry>& entries) {
    entryWorkerBusy_ = false;
    const bool first = !entriesSeen_;
    entriesSeen_ = true;
    // Pending is worked out again from this answer alone, so it ends once no entry is pending any
    // longer.
    entryPending_ = std::any_of(entries.begin(), entries.end(),
                                [](const arcade::PaidEntry& e) { return e.state == arcade::EntryState::Pending; });
    // While busy, playing or watching, nothing is offered and no txid is marked as offered, so a
    // later settle can still offer it.
    if (working_ || driver_.phase == game::RunPhase::Playing || ReplayPlaying()) return;
    for (const arcade::PaidEntry& entry : entries) {
        // insert fails for a txid already offered this session, so each paid entry is offered at
        // most once.
        if (entry.state != arcade::EntryState::Paid || !offeredEntries_.insert(entry.txid).second) continue;
        const std::string question = text::kUnplayedEntryBefore + entry.txid + text::kUnplayedEntryAfter;
        if (QMessageBox::question(this, text::kWindowTitle, QString::fromStdString(question),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
            return;  // offered again at the next start
        driver_.enterTxid = entry.txid;
        StartRun();
        SetStatus(text::kStatusEntered);
        return;
    }
    // A pending entry is named only after the first settle of a session, not on every refresh.
    if (!first) return;
    for (const arcade::PaidEntry& entry : entries)
        if (entry.state == arcade::EntryState::Pending)
            return SetStatus(text::kPendingEntryBefore + entry.txid + text::kPendingEntryAfter);
}

void MainWindow::ShutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    // The timer is stopped first so that no later save runs after the one below; the run timer
    // stops after it.
    placementTimer_.stop();
    SaveWindowPlacement();
    runTimer_.stop();
    // Silence every channel before the synthesizer closes, so no note hangs.
    audio::ShutDownAudio(*ctx_.audio);
}

}  // namespace app
