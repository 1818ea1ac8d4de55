// enter and status: the game's paid entry and its wallet status refresh,
// through the game's own binding to a Satchel wallet.
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "arcade/payments.h"
#include "args.h"
#include "commands.h"
#include "config/config.h"
#include "net/http_global.h"
#include "platform/process.h"
#include "platform/sinks.h"
#include "wallet/background_post.h"
#include "wallet/pairing/binding.h"
#include "wallet/wallet_status.h"

namespace cli {
namespace {

constexpr const char* kAppName = "Wyrmstrike";
// The explorer relay after the platform took a payment is cut short by an
// exiting process; it gets this long to finish.
constexpr std::chrono::seconds kRelayWait{16};

// The wallet's progress lines go to stderr; results to stdout.
void StartWalletSession() {
    platform::SetLogSink([](const std::string& line) { std::fputs(line.c_str(), stderr); });
    net::InitHttpClient();
    wallet::pairing::InitAppBinding(platform::ExecutableFolder(), kAppName);
}

void EndWalletSession() {
    // libcurl may only be cleaned up once no background request is left.
    if (wallet::WaitForBackgroundPosts(kRelayWait)) net::CleanupHttpClient();
}

}  // namespace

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
