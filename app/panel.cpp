// The panel of the main window: the wallet, balance and pot lines with their
// workers, and the working state that keeps wallet actions from overlapping.
#include <atomic>
#include <thread>

#include "app/main_window.h"
#include "app/panel_text.h"
#include "app/texts.h"

namespace app {
namespace {

// At most one balance worker at a time, whichever window started it.
std::atomic<bool> g_balanceInFlight{false};

}  // namespace

void MainWindow::RefreshWalletLines() {
    ShowWalletLines();
    if (!ctx_.services.readWallet) return;
    // The wallet is read under its mutex, which a payment may hold through a
    // broadcast of minutes: on a worker. Reads may overtake one another; the
    // newest request's answer is the one kept.
    const uint64_t request = ++walletReadsAsked_;
    std::thread([serial = serial_, read = ctx_.services.readWallet, request] {
        PostToMainWindow(serial, [view = read(), request](MainWindow& w) { w.OnWalletRead(request, view); });
    }).detach();
}

void MainWindow::OnWalletRead(uint64_t request, const WalletView& view) {
    if (request < walletReadsApplied_) return;
    walletReadsApplied_ = request;
    wallet_ = view;
    ShowWalletLines();
    if (wallet_.connected) StartBalanceWorker();
}

void MainWindow::ShowWalletLines() {
    labels_[kWalletLine]->setText(QString::fromStdString(WalletLineText(wallet_)));
    labels_[kBalanceLine]->setText(QString::fromStdString(BalanceLineText(wallet_)));
    PlaceWalletLines();
    buttons_[kConnectButton]->setText(wallet_.connected ? text::kConnected : text::kConnect);
}

void MainWindow::Unbind() {
    SetWorking(true);
    std::thread([serial = serial_, unbind = ctx_.services.unbind] {
        if (unbind) unbind();
        PostToMainWindow(serial, [](MainWindow& w) {
            w.SetWorking(false);
            w.RefreshWalletLines();
            w.SetStatus(text::kStatusUnbound);
        });
    }).detach();
}

void MainWindow::StartBalanceWorker() {
    if (!ctx_.services.refreshBalance || g_balanceInFlight.exchange(true)) return;
    std::thread([serial = serial_, refresh = ctx_.services.refreshBalance] {
        PostBalanceDone(serial, refresh());
        g_balanceInFlight = false;
    }).detach();
}

void MainWindow::OnBalanceDone(BalanceAnswer balance) {
    labels_[kBalanceLine]->setText(QString::fromStdString(BalanceAnswerText(balance.ok, balance.satoshis)));
    PlaceWalletLines();
    if (entryPending_) StartEntryWorker();
}

void MainWindow::StartPotLookup() {
    if (!ctx_.services.lookUpPot) return;
    // Not guarded: two lookups may overlap, and the later answer wins.
    std::thread([serial = serial_, lookUp = ctx_.services.lookUpPot] { PostPotDone(serial, lookUp()); }).detach();
}

void MainWindow::OnPotDone(const std::optional<PotAnswer>& pot) {
    if (pot) {
        potSats_ = pot->satoshis;
        potError_ = pot->error;
    }
    RefreshPotLine();
}

void MainWindow::RefreshPotLine() {
    labels_[kPotLine]->setText(QString::fromStdString(PotLineText(potSats_, potError_)));
}

void MainWindow::SetWorking(bool working) {
    working_ = working;
    const game::RunPhase phase = driver_.phase;
    for (int id : {kConnectButton, kUnbindButton, kWeeklyButton, kReportButton}) buttons_[id]->setEnabled(!working);
    // Play waits for the run to end; Record score is for a finished run that
    // is not recorded yet.
    buttons_[kPlayButton]->setEnabled(!working && phase != game::RunPhase::Playing);
    buttons_[kRecordButton]->setEnabled(!working && phase == game::RunPhase::Finished);
}

}  // namespace app
