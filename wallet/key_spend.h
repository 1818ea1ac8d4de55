// Spending the coins of one key of its own rather than the wallet's (the
// week's pot): the coins the explorer lists for the key's address as inputs,
// and every input signed with that key by the wallet's signer. Touches no
// wallet state.
#pragma once

#include <vector>

#include "base/hash.h"
#include "wallet/secret_key.h"
#include "wallet/transaction.h"
#include "wallet/wallet_state.h"

namespace wallet {

// The coins as inputs owned by `owner`. Coins of 1 satoshi are left out, as
// the wallet leaves them: they may carry an inscription.
std::vector<SpendInput> InputsOfCoins(const std::vector<Utxo>& coins, const base::Hash160& owner);

// Signs every input with `key` (the owner of every coin) for exactly
// `outputs`; false when one cannot be signed.
bool SignEveryInput(std::vector<SpendInput>& inputs, const std::vector<TxOutput>& outputs, const SecretKey& key);

}  // namespace wallet
