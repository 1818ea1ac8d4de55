// enter and status: the game's paid entry and its wallet status refresh,
// through the game's own binding to a Satchel wallet.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "arcade/payments.h"
#include "args.h"
#include "commands.h"
#include "config/config.h"
#include "session.h"
#include "wallet/wallet_status.h"

namespace cli {

int CmdEnter(int argc, char**) {
    if (argc != 0) return UsageError("enter takes no arguments");
    StartWalletSession();
    const config::Config& config = config::GetConfig();
    const wallet::PaymentResult result = arcade::PayArcadeEntry(config.houseAddress, config.potAddress);
    std::printf("%s\n", wallet::PaymentLine(result).c_str());
    std::fflush(stdout);
    EndWalletSession();
    return result.paid() ? 0 : 1;
}

int CmdStatus(int argc, char**) {
    if (argc != 0) return UsageError("status takes no arguments");
    StartWalletSession();
    const wallet::WalletStatus status = wallet::RefreshWalletStatus();
    const nlohmann::json out = {{"loaded", status.loaded},
                                {"hd", status.hd},
                                {"data", status.data},
                                {"balance", status.balance},
                                {"address", status.address}};
    std::printf("%s\n", out.dump().c_str());
    EndWalletSession();
    return 0;
}

}  // namespace cli
