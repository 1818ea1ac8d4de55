// fund and balance: a wallet's coins on the network, for scripts and tests.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "satchel/args.h"
#include "satchel/commands.h"
#include "satchel/hosted_wallet.h"
#include "satchel/wallet_book.h"
#include "wallet/wallet_status.h"

namespace satchel {

// Funds the chosen wallet's receive address from the devnet faucet. The wallet is loaded only to
// read that address, and only the transaction id is printed on stdout.
int CmdFund(int argc, char** argv) {
    const base::Result<Args> args = platform::ParseCommandLine(argc, argv, {"wallet"}, {});
    if (!args) return Complain(args.message(), kUsageExit);
    if (args->positional.size() != 1) return Complain("fund takes one amount: satchel fund SATS", kUsageExit);
    // At most the 21 million coins there will ever be.
    const std::optional<uint64_t> sats = platform::ParseUnsignedWord(args->positional[0], 1, 2100000000000000);
    // The bounds are 1 and 2,100,000,000,000,000, which is 21,000,000 coins of 100,000,000
    // satoshis each; zero, a larger number or a non-number all end here with the usage code.
    if (!sats) return Complain("SATS must be a whole number of satoshis", kUsageExit);
    const base::Result<std::string> id = ChooseWallet(args->Option("wallet"));
    if (!id) return Complain(id.message(), kFailExit);
    LoadedWallet wallet;
    if (const base::Result<void> loaded = LoadWalletById(*id, wallet, false); !loaded)
        return Complain(loaded.message(), kFailExit);
    // The upper bound keeps the amount far below the int64_t limit, so the cast keeps its value.
    const base::Result<std::string> txid = FundFromFaucet(wallet.state.receiveAddress, static_cast<int64_t>(*sats));
    if (!txid) return Complain(txid.message(), kFailExit);
    std::printf("%s\n", txid->c_str());
    return 0;
}

// Unlike fund, this makes the wallet the process's wallet, because RefreshWalletStatus works on
// that shared wallet rather than on a local copy.
int CmdBalance(int argc, char** argv) {
    const base::Result<Args> args = platform::ParseCommandLine(argc, argv, {"wallet"}, {});
    if (!args) return Complain(args.message(), kUsageExit);
    if (!args->positional.empty()) return Complain("balance takes only --wallet ID", kUsageExit);
    const base::Result<std::string> id = ChooseWallet(args->Option("wallet"));
    if (!id) return Complain(id.message(), kFailExit);
    if (const base::Result<void> used = UseAsProcessWallet(*id); !used) return Complain(used.message(), kFailExit);
    const wallet::WalletStatus status = wallet::RefreshWalletStatus();
    if (!status.data)
        return Complain("no coin list could be had from the explorer; is the network reachable?", kFailExit);
    // One JSON line, e.g. {"address":"…","sats":1500}; a missing coin list fails above rather than
    // printing a zero balance.
    const nlohmann::json out = {{"address", status.address}, {"sats", status.balance}};
    std::printf("%s\n", out.dump().c_str());
    return 0;
}

}  // namespace satchel
