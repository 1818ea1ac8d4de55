// What the window asks of the wallet and the network: the wallet lines, the
// balance refresh, the week's pot, the update check, the steps of the wallet
// flows and the weekly board. ShellServices bundles them so that tests can
// give the window answers of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/panel_text.h"
#include "app/ui_state.h"
#include "arcade/board.h"
#include "arcade/paid_entries.h"
#include "arcade/payout_rule.h"
#include "arcade/report.h"
#include "arcade/score_record.h"
#include "arcade/watch_record.h"
#include "base/result.h"
#include "wallet/pay.h"

namespace app {

struct BalanceAnswer {
    bool ok = false;  // false: the wallet could not be listed
    int64_t satoshis = 0;
};

struct PotAnswer {
    int64_t satoshis = -1;  // -1 when the lookup failed
    std::string error;
};

// A board load as the board worker hands it over: the board, and the avatar
// images' bytes by name, downloaded during the same load.
struct BoardLoad {
    arcade::WeeklyBoard board;
    std::map<std::string, std::string> avatars;
    std::vector<arcade::PayoutWinner> lastWeek;  // last week's payout, when one is on the chain
};

// Every service may wait on the network or on the wallet mutex (which a
// payment holds through its broadcast), so the window calls them only from
// workers; the clocks are the exception.
struct ShellServices {
    std::function<WalletView()> readWallet;                    // the wallet lines' copy
    std::function<BalanceAnswer()> refreshBalance;             // balance worker
    std::function<PotAnswer()> lookUpPot;                      // pot worker
    std::function<std::optional<int32_t>()> fetchLatestBuild;  // update worker: nothing when unknown
    std::function<void()> unbind;                              // unbind worker
    std::function<uint64_t()> clockMs;                         // UI thread: a monotonic millisecond clock
    std::function<int64_t()> unixNow;                          // UI thread: seconds

    // The wallet flows, each step on a worker.
    std::function<bool()> isConnected;                // a bound wallet that loads
    std::function<std::string()> currentAlias;        // the paymail alias, brought up to date
    std::function<bool()> identityFrozen;             // the platform's word on the identity
    std::function<base::Result<void>()> connect;      // connect worker: the handshake
    std::function<wallet::PaymentResult()> payEntry;  // enter worker: the entry payment, kept until played
    // Start-up worker: the entries paid and not played, pending ones settled first.
    std::function<std::vector<arcade::PaidEntry>()> settleEntries;
    std::function<void(const std::string& txid)> forgetEntry;  // the entry's run has been played
    // The finished run's score record, signed and checked.
    std::function<base::Result<std::string>(int64_t score, const std::string& enterTxid, const game::InputTape& tape)>
        signScore;
    std::function<wallet::PaymentResult(const std::string& payload)> payScore;  // record worker
    // What paying the record or the report would cost now (sign worker).
    std::function<base::Result<wallet::PaymentQuote>(const std::string& payload)> quoteScore;
    std::function<base::Result<wallet::PaymentQuote>(const std::string& payload)> quoteReport;
    // The report's record, encrypted to the operator and signed.
    std::function<base::Result<std::string>(const std::string& text)> signReport;
    std::function<wallet::PaymentResult(const std::string& payload)> payReport;  // report worker
    std::function<BoardLoad(const arcade::BoardRunState& run)> loadBoard;        // board worker
    // Watch worker: a score record by its id, read for watching.
    std::function<base::Result<arcade::WatchRecord>(const std::string& txid)> fetchRecord;
};

// The bound wallet for the panel: its address and paymail, and the balance
// it last showed (or its face file's figure for the same address).
WalletView ReadWalletView();
// The wallet's status refresh; ok when a loaded wallet gave a figure.
BalanceAnswer RefreshBalance();
// The unspent total of the week's pot address.
PotAnswer LookUpPot(const std::string& potAddress);
// The bound wallet's paymail and address for a local score entry.
ScoreOwner ReadScoreOwner();

// The services of the real program: the wallet, the explorer and the clock.
ShellServices ProgramServices();

}  // namespace app
