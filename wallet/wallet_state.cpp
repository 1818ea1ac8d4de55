/*
 * Keeps the process's one wallet and its mutex as function-local statics, created on first use.
 */
#include "wallet_state.h"

#include <openssl/crypto.h>

namespace wallet {

std::mutex& WalletMutex() {
    static std::mutex mutex;
    return mutex;
}

WalletState& ProcessWallet() {
    static WalletState wallet;
    return wallet;
}

void WipeKeyCaches(WalletState& wallet) {
    OPENSSL_cleanse(wallet.seed.data(), wallet.seed.size());
    wallet.seedReady = false;
    wallet.master.Wipe();
    wallet.masterReady = false;
    wallet.chain.Wipe();
    wallet.chainPublicKey = {};
    wallet.chainReady = false;
    // Clearing the list makes ReceiveAddresses derive every address again from the next master.
    wallet.receiveAddresses.clear();
}

}  // namespace wallet
