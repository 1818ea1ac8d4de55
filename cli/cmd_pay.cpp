// enter and status: the game's paid entry and its wallet status refresh,
// through the game's own binding to a Satchel wallet. Paid entries are kept
// for the game to play; status lists those not played yet.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "arcade/paid_entries.h"
#include "args.h"
#include "commands.h"
#include "session.h"
#include "wallet/outpoint.h"
#include "wallet/wallet_status.h"

namespace cli {

int CmdEnter(int argc, char**) {
    if (argc != 0) return UsageError("enter takes no arguments");
    StartWalletSession();
    // Kept in the game's UI state file: the game offers the paid run.
    const wallet::PaymentResult result = arcade::EnterArcade(arcade::UiStateFilePath());
    std::printf("%s\n", wallet::PaymentLine(result).c_str());
    std::fflush(stdout);
    EndWalletSession();
    return result.paid() ? 0 : 1;
}

int CmdStatus(int argc, char**) {
    if (argc != 0) return UsageError("status takes no arguments");
    StartWalletSession();
    const wallet::WalletStatus status = wallet::RefreshWalletStatus();
    nlohmann::json entries = nlohmann::json::array();
    for (const arcade::PaidEntry& e : arcade::SettlePaidEntries(arcade::UiStateFilePath(), wallet::UnixSeconds()))
        entries.push_back({{"txid", e.txid}, {"state", arcade::EntryStateName(e.state)}, {"at", e.at}});
    const nlohmann::json out = {{"loaded", status.loaded},   {"hd", status.hd},           {"data", status.data},
                                {"balance", status.balance}, {"address", status.address}, {"entries", entries}};
    std::printf("%s\n", out.dump().c_str());
    EndWalletSession();
    return 0;
}

}  // namespace cli
