// The rules a submitted transaction must meet besides what the ledger knows
// of its inputs: its shape and amounts, each input's P2PKH unlock checked
// under the FORKID signature hash, and the minimum fee.
#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "base/result.h"
#include "wallet/transaction.h"

namespace devnet {

// 21 million coins: no amount, and no sum of amounts, may exceed it.
inline constexpr int64_t kMaxMoney = 21'000'000LL * 100'000'000LL;

// The prevout of a minted (coinbase-style) input: all-zero txid, index ffffffff.
bool IsNullPrevout(const wallet::ParsedInput& input);

// Shape rules that need no ledger: at least one input and one output, no
// null or repeated prevout, every amount and the total within range.
// Refused with the node's reason when a rule is broken.
base::Result<void> CheckShape(const wallet::ParsedTransaction& tx);

// The output an input spends, as the ledger holds it.
struct SpentOutput {
    int64_t value = 0;
    base::Bytes script;
};

// Input `index` unlocks `spent`: `spent` is a P2PKH script; the input's
// script is exactly a push of a DER signature ending in the sighash byte 41
// and a push of a public key whose HASH160 is the script's owner; and the
// signature verifies over the FORKID digest with the spent script and value.
// Refused with the node's reason when it does not.
base::Result<void> CheckInputUnlock(const wallet::ParsedTransaction& tx, size_t index, const SpentOutput& spent);

// The fee a transaction of `size` bytes must pay at `feePerKb` satoshis per
// 1000 bytes, rounded up.
int64_t MinimumFee(size_t size, int64_t feePerKb);

}  // namespace devnet
