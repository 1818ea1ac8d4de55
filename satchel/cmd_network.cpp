// fund and balance: a wallet's coins on the network, for scripts and tests.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "satchel/args.h"
#include "satchel/commands.h"
#include "satchel/hosted_wallet.h"
#include "satchel/wallet_book.h"
#include "wallet/wallet_status.h"

namespace satchel {

int CmdFund(int argc, char** argv) {
    std::string error;
    std::optional<Args> args = platform::ParseCommandLine(argc, argv, {"wallet"}, {}, &error);
    if (!args) return Complain(error, kUsageExit);
    if (args->positional.size() != 1) return Complain("fund takes one amount: satchel fund SATS", kUsageExit);
    // At most the 21 million coins there will ever be.
    const std::optional<uint64_t> sats = platform::ParseUnsignedWord(args->positional[0], 1, 2100000000000000);
    if (!sats) return Complain("SATS must be a whole number of satoshis", kUsageExit);
    const std::string id = ChooseWallet(args->Option("wallet"), &error);
    if (id.empty()) return Complain(error, kFailExit);
    LoadedWallet wallet;
    if (!LoadWalletById(id, wallet, false, &error)) return Complain(error, kFailExit);
    const std::string txid = FundFromFaucet(wallet.state.receiveAddress, static_cast<int64_t>(*sats), &error);
    if (txid.empty()) return Complain(error, kFailExit);
    std::printf("%s\n", txid.c_str());
    return 0;
}

int CmdBalance(int argc, char** argv) {
    std::string error;
    std::optional<Args> args = platform::ParseCommandLine(argc, argv, {"wallet"}, {}, &error);
    if (!args) return Complain(error, kUsageExit);
    if (!args->positional.empty()) return Complain("balance takes only --wallet ID", kUsageExit);
    const std::string id = ChooseWallet(args->Option("wallet"), &error);
    if (id.empty()) return Complain(error, kFailExit);
    if (!UseAsProcessWallet(id, &error)) return Complain(error, kFailExit);
    const wallet::WalletStatus status = wallet::RefreshWalletStatus();
    if (!status.data)
        return Complain("no coin list could be had from the explorer; is the network reachable?", kFailExit);
    const nlohmann::json out = {{"address", status.address}, {"sats", status.balance}};
    std::printf("%s\n", out.dump().c_str());
    return 0;
}

}  // namespace satchel
