/*
 * Supplies the real program's answers behind the window's service bundle: the wallet lines, the
 * balance refresh, the pot total and the score owner, plus ProgramServices, which fills every
 * ShellServices slot with one of these, a library call or a small lambda. Reads of the process
 * wallet hold wallet::WalletMutex for their whole span, so they wait behind any payment that holds
 * it. The pot address, the oracle address and the ui-state path are looked up each time a service
 * runs, not when the bundle is built.
 */
#include "wallet_bridge.h"

#include <chrono>
#include <ctime>
#include <mutex>

#include "arcade/avatars.h"
#include "arcade/identity_check.h"
#include "arcade/payments.h"
#include "arcade/payout_history.h"
#include "arcade/update_check.h"
#include "config/config.h"
#include "platform/sinks.h"
#include "relay/record.h"
#include "wallet/balance.h"
#include "wallet/pairing/connect.h"
#include "wallet/utxo_fetch.h"
#include "wallet/wallet_file.h"
#include "wallet/wallet_state.h"
#include "wallet/wallet_status.h"

namespace app {

WalletView ReadWalletView() {
    WalletView view;
    view.connected = wallet::pairing::IsSatchelConnected();
    // An unbound wallet returns at once with only connected set false; the mutex is never taken
    // and address, paymail and balance keep WalletView's defaults.
    if (!view.connected) return view;
    // One lock over every read, so address, paymail and figure all come from the same wallet
    // state.
    std::lock_guard<std::mutex> hold(wallet::WalletMutex());
    wallet::WalletState& wallet = wallet::ProcessWallet();
    const wallet::WalletSummary info = wallet::WalletInfo(wallet);
    view.address = info.address;
    view.paymail = info.paymail;
    // The figure shown last, smoothed after payments; else the one a
    // previous run left for the same receive address.
    int64_t figure = wallet.Loaded() ? wallet.shownBalance : -1;
    // -1 means no figure. A wallet that is not loaded skips the face file as well, so view.balance
    // keeps its default.
    if (figure < 0 && wallet.Loaded()) figure = wallet::ReadFaceBalance(wallet);
    // A negative result from the face file also leaves the balance unset.
    if (figure >= 0) view.balance = figure;
    return view;
}

BalanceAnswer RefreshBalance() {
    const wallet::WalletStatus status = wallet::RefreshWalletStatus();
    // An unloaded wallet or a negative balance gives the default answer: ok false, 0 satoshis.
    if (!status.loaded || status.balance < 0) return {};
    return {true, status.balance};
}

PotAnswer LookUpPot(const std::string& potAddress) {
    // A length outside 25..35 characters is refused before any network call; a 24-character string
    // stops here with -1.
    if (potAddress.size() < 25 || potAddress.size() > 35) return {-1, "address looks wrong."};
    const wallet::UtxoFetch listed = wallet::FetchUtxos(potAddress);
    if (!listed.ok) return {-1, listed.error};
    int64_t total = 0;
    // The pot is the sum of every listed output's value; an address with no outputs gives 0, which
    // counts as a success, not as -1.
    for (const wallet::Utxo& coin : listed.utxos) total += coin.value;
    return {total, ""};
}

ScoreOwner ReadScoreOwner() {
    // Unlike ReadWalletView, this does not check the pairing first; it reads whatever the process
    // wallet holds.
    std::lock_guard<std::mutex> hold(wallet::WalletMutex());
    const wallet::WalletSummary info = wallet::WalletInfo(wallet::ProcessWallet());
    return {info.paymail, info.address};
}

ShellServices ProgramServices() {
    ShellServices s;
    s.readWallet = ReadWalletView;
    s.refreshBalance = RefreshBalance;
    s.lookUpPot = [] { return LookUpPot(config::GetConfig().potAddress); };
    s.fetchLatestBuild = arcade::FetchLatestBuild;
    s.unbind = [] { wallet::pairing::UnbindSatchel(); };
    // The steady clock only gives differences between readings; its value is not a date.
    s.clockMs = [] {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    };
    // Wall-clock seconds since the Unix epoch, unlike the monotonic clockMs.
    s.unixNow = [] {
        return static_cast<int64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
    s.isConnected = wallet::pairing::IsSatchelConnected;
    s.currentAlias = relay::CurrentAlias;
    s.identityFrozen = [] {
        std::string note;  // the platform's note is not shown to the player
        return arcade::CheckIdentityFrozen(&note);
    };
    s.connect = [] { return wallet::pairing::ConnectSatchel(); };
    // Paying, settling and forgetting an entry all name the ui-state file; settling also passes
    // the current wall-clock time.
    s.payEntry = [] { return arcade::EnterArcade(arcade::UiStateFilePath()); };
    s.settleEntries = [] { return arcade::SettlePaidEntries(arcade::UiStateFilePath(), std::time(nullptr)); };
    // ForgetPaidEntry's result is discarded, so a failed forget is not reported.
    s.forgetEntry = [](const std::string& txid) { (void)arcade::ForgetPaidEntry(arcade::UiStateFilePath(), txid); };
    s.signScore = [](int64_t score, const std::string& enterTxid, const game::InputTape& tape) {
        return arcade::PrepareScoreRecord(score, enterTxid, tape, arcade::CurrentRecordWriter());
    };
    s.payScore = [](const std::string& payload) {
        return arcade::PayScoreRecord(config::GetConfig().oracleAddress, payload);
    };
    s.quoteScore = [](const std::string& payload) {
        return arcade::QuoteScoreRecord(config::GetConfig().oracleAddress, payload);
    };
    s.quoteReport = arcade::QuoteReportFee;
    s.signReport = [](const std::string& text) {
        return arcade::EncryptAndSignReport(text, arcade::CurrentRecordWriter());
    };
    s.payReport = arcade::PayReportFee;
    // The run state is copied so that the player's paymail and address can be added.
    // ReadScoreOwner takes the wallet mutex here, on the board worker.
    s.loadBoard = [](const arcade::BoardRunState& run) {
        arcade::BoardRunState withPlayer = run;
        const ScoreOwner player = ReadScoreOwner();
        withPlayer.playerPaymail = player.paymail;
        withPlayer.playerAddress = player.address;
        BoardLoad load;
        arcade::BoardLoadOptions options{.now = static_cast<int64_t>(std::time(nullptr))};
        // Each progress step goes to the log as CheckingText of the counts, not to the window.
        options.progress = [](size_t checked, size_t total) {
            platform::LogLine(arcade::CheckingText(checked, total));
        };
        load.board = arcade::BuildWeeklyBoard(withPlayer, options);
        // Loads never overlap, so the bytes taken here are this load's.
        load.avatars = arcade::AvatarBytes();
        // When no payout is found for options.now, lastWeek stays empty.
        if (const std::optional<arcade::PayoutRecord> paid = arcade::LastWeekPayout(options.now))
            load.lastWeek = paid->winners;
        return load;
    };
    s.fetchRecord = arcade::FetchWatchRecord;
    return s;
}

}  // namespace app
