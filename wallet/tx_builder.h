// Paying from the wallet's coins: first-fit coin selection with the fee at
// the network's rate for the size the signed transaction will have, change
// back to the wallet, and the FORKID signature of each chosen input.
#pragma once

#include <string>
#include <vector>

#include "base/hash.h"
#include "base/result.h"
#include "wallet/secret_key.h"
#include "wallet/transaction.h"

namespace wallet {

inline constexpr size_t kP2pkhOutputSize = 34;  // 8 + 1 + 25: one change output
// The largest P2PKH unlocking script: a push of a low-S DER signature (at most
// 71 bytes) with its sighash byte, then a push of a 33-byte public key.
inline constexpr size_t kUnlockingScriptSize = 1 + 72 + 1 + 33;

// A fee rate as broadcasters publish it: `satoshis` for every `bytes`.
struct FeeRate {
    int64_t satoshis = 1000;
    int64_t bytes = 1000;
};

// size x rate, rounded up; at least 1.
int64_t FeeFor(size_t size, const FeeRate& rate);

// Chooses coins from `coins` (in the given order, replaced by the chosen ones)
// until they cover the requested outputs plus the fee of a transaction with a
// change output; `outputs` becomes the requested outputs and, when there is
// change, one P2PKH output of the change to `changeHash`. The fee is `rate`
// applied to SignedSizeBound. Answers the fee, or why the payment cannot be
// made (Invalid: nothing or a bad output to pay; Refused: the coins do not
// cover it).
base::Result<int64_t> BuildTransaction(std::vector<SpendInput>& coins, std::vector<TxOutput>& outputs,
                                       const base::Hash160& changeHash, const std::vector<TxOutput>& requested,
                                       const FeeRate& rate = {});

// The length of the estimate form (each unlocking script written as its
// length byte only), counted without building it; 0 when an input's txid is
// not 32 bytes of hex.
size_t EstimatedSize(const std::vector<SpendInput>& inputs, const std::vector<TxOutput>& outputs);
// The most the signed transaction can weigh: the estimate form with every
// unlocking script at its largest. 0 when EstimatedSize is.
size_t SignedSizeBound(const std::vector<SpendInput>& inputs, const std::vector<TxOutput>& outputs);

// Signs input `index` under SIGHASH_ALL|FORKID and writes its unlocking script
// (signature + 41, then the public key). The script code is the input's
// locking script, or the P2PKH script of `scriptHash` when that is unknown.
// Fails on an empty private key, a public key that is not 33 bytes of hex or
// a failed signature.
bool SignInput(std::vector<SpendInput>& inputs, size_t index, const std::vector<TxOutput>& outputs,
               const base::Hash160& scriptHash, const SecretKey& privateKey, const std::string& publicKeyHex);

}  // namespace wallet
