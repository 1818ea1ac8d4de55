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
    const WalletView wallet = ctx_.services.readWallet ? ctx_.services.readWallet() : WalletView{};
    if (wallet.connected) StartBalanceWorker();
    labels_[kWalletLine]->setText(QString::fromStdString(WalletLineText(wallet)));
    labels_[kBalanceLine]->setText(QString::fromStdString(BalanceLineText(wallet)));
    PlaceWalletLines();
    buttons_[kConnectButton]->setText(wallet.connected ? text::kConnected : text::kConnect);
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
