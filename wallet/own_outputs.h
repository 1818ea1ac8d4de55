// What the wallet learns from its own transactions before any explorer lists
// them: the coins a payment spent and the change it sent back, and the
// wallet's outputs of a transaction looked up by txid. Caller holds the
// wallet mutex.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/hash.h"
#include "wallet/transaction.h"
#include "wallet/wallet_state.h"

namespace wallet {

// After a broadcast of `txid`: its inputs enter the spent set (saved) and
// leave the cache and the pending change; each output to one of the wallet's
// addresses (or `changeHash`) becomes pending change and a cached coin of
// that address.
void RecordSpend(WalletState& wallet, const std::vector<SpendInput>& inputs, const std::vector<TxOutput>& outputs,
                 const std::string& txid, const base::Hash160& changeHash);

// One output of a decoded explorer transaction.
struct DecodedOutput {
    uint32_t index = 0;
    int64_t amount = 0;  // satoshis
    std::string address;
};

// The outputs of a decoded transaction ("vout"): the index is the position
// unless "n" says otherwise; the amount is "satoshis", else "value" (above
// 1000 taken as satoshis, else as BSV); outputs of no positive amount are left out.
std::vector<DecodedOutput> DecodedOutputs(const nlohmann::json& tx);

// Looks `txid` up on the explorer and adds the wallet's unspent outputs of it
// to the pending change; returns how many were added.
size_t LearnOwnOutputs(WalletState& wallet, const std::string& txid);

}  // namespace wallet
