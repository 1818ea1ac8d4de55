/*
 * Puts Satchel's wallets to work on the network. UseAsProcessWallet swaps a wallet file into the
 * process-wide wallet under the wallet mutex. ClaimWalletOnHost calls it first, copies the claim's
 * fields under the same mutex and releases the mutex before signing. FundFromFaucet stands apart:
 * it sends a JSON post to the platform's devnet funding path, and only in the devnet profile.
 */
#include "hosted_wallet.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "config/config.h"
#include "net/wallet_http.h"
#include "satchel/wallet_book.h"
#include "wallet/pairing/host_claim.h"
#include "wallet/pairing/paymail.h"
#include "wallet/wallet_file.h"

namespace satchel {

base::Result<void> UseAsProcessWallet(const std::string& id) {
    std::lock_guard<std::mutex> lock(wallet::WalletMutex());
    wallet::WalletState& wallet = wallet::ProcessWallet();
    // The previous wallet is unloaded and the new file read while the lock is held, so anyone
    // taking the wallet mutex sees one or the other.
    wallet::UnloadWallet(wallet);
    base::Result<void> loaded = wallet::LoadWalletFile(WalletPath(id), wallet, id);
    if (loaded) return {};
    return base::Fail(base::ErrorKind::Unavailable, "wallet " + id + " would not load: " + loaded.message());
}

base::Result<void> ClaimWalletOnHost(const std::string& id) {
    if (base::Result<void> used = UseAsProcessWallet(id); !used) return used;
    wallet::pairing::HostClaim claim;
    {
        // The fields are copied under the lock so they all come from one loaded wallet, and the
        // lock is free again before ClaimOnHost.
        std::lock_guard<std::mutex> lock(wallet::WalletMutex());
        const wallet::WalletState& w = wallet::ProcessWallet();
        claim = {wallet::pairing::NormalizeAlias(w.paymail), w.identityPublicKey, w.receiveAddress, w.ordAvatar,
                 w.ordinalsAddress};
    }
    if (claim.alias.empty())
        return base::Fail(base::ErrorKind::Invalid, "the wallet has no paymail name yet: give it one first");
    // Signing takes the wallet mutex itself.
    return wallet::pairing::ClaimOnHost(claim.alias, claim.pubkey, claim.address, claim.avatar, claim.ordAddress);
}

base::Result<std::string> FundFromFaucet(const std::string& address, int64_t sats) {
    using base::ErrorKind;
    if (config::GetConfig().profile != "devnet")
        return base::Fail(ErrorKind::NotFound, "the faucet exists only on the devnet; this satchel was built for " +
                                                   config::GetConfig().profile);
    const nlohmann::json body = {{"address", address}, {"sats", sats}};
    const net::HttpReply reply = net::HttpPostJson(config::PlatformUrl("/devnet/fund"), body.dump(), 25, 2);
    if (!reply.ok)
        return base::Fail(ErrorKind::Unavailable,
                          "the devnet faucet did not pay (" + reply.error + "); is orbweave-devnet running?");
    // Parsed without exceptions: a body that is not JSON, or that lacks a string txid, leaves txid
    // empty and fails below.
    const nlohmann::json answer = nlohmann::json::parse(reply.body, nullptr, false);
    const std::string txid = answer.is_object() && answer.value("txid", nlohmann::json()).is_string()
                                 ? answer["txid"].get<std::string>()
                                 : std::string();
    // A transaction id is 64 hex characters; any other length counts as no id.
    if (txid.size() != 64) return base::Fail(ErrorKind::Failed, "the devnet faucet answered without a transaction id");
    return txid;
}

}  // namespace satchel
