// What the panel reads from the wallet and the network: the wallet lines, the
// balance refresh, the week's pot and the update check. ShellServices bundles
// them so that tests can give the window answers of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/panel_text.h"
#include "app/ui_state.h"

namespace app {

struct BalanceAnswer {
    bool ok = false;  // false: the wallet could not be listed
    int64_t satoshis = 0;
};

struct PotAnswer {
    int64_t satoshis = -1;  // -1 when the lookup failed
    std::string error;
};

struct ShellServices {
    std::function<WalletView()> readWallet;         // UI thread
    std::function<BalanceAnswer()> refreshBalance;  // balance worker
    std::function<PotAnswer()> lookUpPot;           // pot worker
    std::function<int32_t()> checkUpdate;           // update worker: latest build + 1, 0 when unknown
    std::function<ScoreOwner()> scoreOwner;         // UI thread
    std::function<void()> unbind;                   // UI thread
    std::function<uint64_t()> clockMs;              // a monotonic millisecond clock
    std::function<int64_t()> unixNow;               // seconds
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
