#include "paymail_name.h"

#include "satchel/wallet_book.h"
#include "wallet/pairing/paymail.h"
#include "wallet/wallet_file.h"

namespace satchel {

std::string SetWalletPaymail(const std::string& walletId, const std::string& alias) {
    const std::string label = wallet::pairing::NormalizePaymailLabel(alias);
    if (label.empty()) return "need a paymail name (letters, numbers, _ - .)";
    LoadedWallet wallet;
    if (const base::Result<void> loaded = LoadWalletById(walletId, wallet, true); !loaded) return loaded.message();
    wallet::WalletState& w = wallet.state;
    w.paymail = label;
    const std::string error = wallet::pairing::ClaimPaymailName(w, w.identityPublicKey, w.receiveAddress);
    if (!error.empty()) return error;
    if (!wallet::SaveWalletFile(WalletPath(walletId), w))
        return "the name is claimed but " + WalletPath(walletId) + " could not be written: check that it is writable";
    return {};
}

}  // namespace satchel
