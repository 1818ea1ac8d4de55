// The coins a payment may spend, in the order the builder takes them: each
// receive address by index, the identity address, then the pending change.
// Coins that are spent, may carry an inscription, or are reserved by a
// listing or an offer are held back. Caller holds the wallet mutex.
#pragma once

#include <string>
#include <vector>

#include "wallet/transaction.h"
#include "wallet/wallet_state.h"

namespace wallet {

// Whether a coin may carry an inscription and so must not be spent as money.
// Without a fresh snapshot of its address, every 1-satoshi coin is held back.
// `ownerAddress` empty: the owner is unknown.
bool IsPossibleInscription(const WalletState& wallet, const std::string& txid, uint32_t vout, int64_t value,
                           const std::string& ownerAddress, int64_t nowNs);

// The spendable coins with their key pairs (a pending change entry without a
// key is left to the current receive key). When nothing is found, the change
// of the wallet's last own transactions is learnt from the explorer first.
// The returned key texts are the caller's to wipe. When the list is empty,
// CoinListError may say why.
std::vector<SpendInput> GatherSpendableCoins(WalletState& wallet);

}  // namespace wallet
