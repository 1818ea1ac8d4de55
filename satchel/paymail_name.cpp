/*
 * Gives a wallet a paymail name. The alias is normalized, the wallet loaded and the name claimed,
 * and only then is the alias alone written into the wallet file.
 */
#include "paymail_name.h"

#include "satchel/wallet_book.h"
#include "wallet/pairing/paymail.h"
#include "wallet/wallet_file.h"

namespace satchel {

base::Result<void> SetWalletPaymail(const std::string& walletId, const std::string& alias) {
    const std::string label = wallet::pairing::NormalizePaymailLabel(alias);
    // An alias that normalizes to nothing fails before any wallet is loaded.
    if (label.empty()) return base::Fail(base::ErrorKind::Invalid, "need a paymail name (letters, numbers, _ - .)");
    LoadedWallet wallet;
    if (base::Result<void> loaded = LoadWalletById(walletId, wallet, true); !loaded) return loaded;
    wallet::WalletState& w = wallet.state;
    w.paymail = label;
    // The claim comes before the save, so a refused name is never stored in the wallet file.
    if (base::Result<void> claimed = wallet::pairing::ClaimPaymailName(w, w.identityPublicKey, w.receiveAddress);
        !claimed)
        return claimed;
    // Only the alias: the game may have changed other members since the load.
    if (base::Result<void> saved =
            wallet::UpdateWalletFile(WalletPath(walletId), [&](nlohmann::json& doc) { doc["paymail"] = label; });
        !saved)
        return base::Fail(saved.kind(), "the name is claimed but not stored in the wallet: " + saved.message());
    return {};
}

}  // namespace satchel
