#include "paymail_name.h"

#include "satchel/wallet_book.h"
#include "wallet/pairing/paymail.h"
#include "wallet/wallet_file.h"

namespace satchel {

base::Result<void> SetWalletPaymail(const std::string& walletId, const std::string& alias) {
    const std::string label = wallet::pairing::NormalizePaymailLabel(alias);
    if (label.empty()) return base::Fail(base::ErrorKind::Invalid, "need a paymail name (letters, numbers, _ - .)");
    LoadedWallet wallet;
    if (base::Result<void> loaded = LoadWalletById(walletId, wallet, true); !loaded) return loaded;
    wallet::WalletState& w = wallet.state;
    w.paymail = label;
    if (base::Result<void> claimed = wallet::pairing::ClaimPaymailName(w, w.identityPublicKey, w.receiveAddress);
        !claimed)
        return claimed;
    if (!wallet::SaveWalletFile(WalletPath(walletId), w))
        return base::Fail(base::ErrorKind::Failed, "the name is claimed but " + WalletPath(walletId) +
                                                       " could not be written: check that it is writable");
    return {};
}

}  // namespace satchel
