/*
 * Chooses coins, sets the fee and change of a payment, and signs its inputs. Sizes come from
 * counts: each input as 41 bytes plus kUnlockingScriptSize once signed, and outputs from their
 * scripts. BuildTransaction takes coins in the order given until they cover the outputs and the
 * fee of a signed transaction with one change output. It then adds change if at least one satoshi
 * is left after the fee is recomputed. SignInput signs one input over the final outputs, so it
 * runs after BuildTransaction.
 */
#include "tx_builder.h"

#include <algorithm>
#include <limits>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/result.h"
#include "wallet/keys.h"
#include "wallet/script.h"

namespace wallet {
namespace {

constexpr size_t kEstimatedInputSize = 32 + 4 + 1 + 4;  // the unlocking script counted as its length byte only
// Totals beyond this cannot be paid and would overflow the fee arithmetic.
constexpr int64_t kMaxTotal = std::numeric_limits<int64_t>::max() / 4;

// One output with a 25-byte script gives 1 + 8 + 1 + 25 = 35 bytes.
size_t OutputsSize(const std::vector<TxOutput>& outputs) {
    size_t size = CompactSizeLength(outputs.size());
    for (const TxOutput& o : outputs) size += 8 + CompactSizeLength(o.script.size()) + o.script.size();
    return size;
}

size_t SizeWithInputs(size_t inputCount, size_t outputsSize) {
    // Version, input count, inputs, outputs and lock time: 2 inputs with outputsSize 35 give 4 + 1
    // + 82 + 35 + 4 = 126.
    return 4 + CompactSizeLength(inputCount) + inputCount * kEstimatedInputSize + outputsSize + 4;
}

size_t SignedSize(size_t inputCount, size_t outputsSize) {
    return SizeWithInputs(inputCount, outputsSize) + inputCount * kUnlockingScriptSize;
}

}  // namespace

// rate.satoshis per rate.bytes bytes, with 1000 bytes when rate.bytes is not positive, rounded up,
// at least 1 and at most kMaxTotal: 226 bytes at 50 per 1000 gives (11300 + 999) / 1000 = 12.
int64_t FeeFor(size_t size, const FeeRate& rate) {
    const int64_t bytes = rate.bytes > 0 ? rate.bytes : 1000;
    // A 128-bit product keeps a large size times a large rate from overflowing, and a negative
    // rate counts as zero.
    const __int128 product = static_cast<__int128>(size) * std::max<int64_t>(rate.satoshis, 0);
    const __int128 fee = (product + bytes - 1) / bytes;
    return std::max<int64_t>(1, static_cast<int64_t>(std::min<__int128>(fee, kMaxTotal)));
}

size_t SignedSizeBound(const std::vector<SpendInput>& inputs, const std::vector<TxOutput>& outputs) {
    const size_t estimate = EstimatedSize(inputs, outputs);
    // 0 when any input txid is bad, so callers can treat 0 as failure.
    return estimate == 0 ? 0 : estimate + inputs.size() * kUnlockingScriptSize;
}

size_t EstimatedSize(const std::vector<SpendInput>& inputs, const std::vector<TxOutput>& outputs) {
    for (const SpendInput& in : inputs)
        if (base::HexDecode(in.txid).size() != 32) return 0;
    return SizeWithInputs(inputs.size(), OutputsSize(outputs));
}

base::Result<int64_t> BuildTransaction(std::vector<SpendInput>& coins, std::vector<TxOutput>& outputs,
                                       const base::Hash160& changeHash, const std::vector<TxOutput>& requested,
                                       const FeeRate& rate) {
    outputs = requested;
    if (outputs.empty()) return base::Fail(base::ErrorKind::Invalid, "nothing to pay.");
    int64_t total = 0;
    for (const TxOutput& o : outputs) {
        // Checking against kMaxTotal - total keeps the running sum from overflowing.
        if (o.amount < 0 || o.script.empty() || o.amount > kMaxTotal - total)
            return base::Fail(base::ErrorKind::Invalid, "invalid inscription output.");
        total += o.amount;
    }

    // Cover test: the chosen coins pay the outputs and the fee of the
    // transaction as it would be with one change output added.
    const size_t requestedSize = OutputsSize(outputs);
    std::vector<SpendInput> selection;
    int64_t sum = 0;
    auto covered = [&] {
        // The fee assumes every chosen coin is signed and one P2PKH change output is added.
        return sum >= FeeFor(SignedSize(selection.size(), requestedSize) + kP2pkhOutputSize, rate) + total;
    };
    if (!covered()) {
        for (SpendInput& coin : coins) {
            // Coins with a bad txid, or that would push the sum past kMaxTotal, are skipped.
            if (!base::IsHexTxid(coin.txid) || coin.value > kMaxTotal - sum) continue;
            sum += coin.value;
            selection.push_back(std::move(coin));
            if (covered()) break;
        }
    }
    // Unchosen coins are dropped from the caller's vector; if the coins never cover, all valid
    // ones are kept and the error below follows.
    coins = std::move(selection);

    const size_t size1 = SignedSizeBound(coins, outputs);
    if (size1 == 0) return base::Fail(base::ErrorKind::Failed, "failed to build transaction.");
    int64_t fee = FeeFor(size1, rate);
    // With sum 10000, total 5000 and fee 12, change is 4988; with the change output added the fee
    // is recomputed, say to 13, and change becomes 4987.
    int64_t change = sum - fee - total;
    if (change >= 1) {
        outputs.push_back({change, P2pkhLockingScript(changeHash)});
        fee = FeeFor(SignedSizeBound(coins, outputs), rate);
        change = sum - fee - total;
        // Without the change output the fee would be smaller, but the few
        // satoshis left then go to the miner as part of the larger fee.
        if (change >= 1)
            outputs.back().amount = change;
        else
            outputs.pop_back();
    }
    if (sum >= total + fee) return fee;
    return base::Fail(base::ErrorKind::Refused, "insufficient funds. Need " + std::to_string(total + fee) +
                                                    " sats, you have " + std::to_string(sum) +
                                                    " in your Satchel wallet.");
}

bool SignInput(std::vector<SpendInput>& inputs, size_t index, const std::vector<TxOutput>& outputs,
               const base::Hash160& scriptHash, const SecretKey& privateKey, const std::string& publicKeyHex) {
    if (index >= inputs.size()) return false;
    const base::Bytes publicKey = base::HexDecode(publicKeyHex);
    // The public key must decode to 33 bytes.
    if (privateKey.empty() || publicKey.size() != 33) return false;
    // The whole transaction is rebuilt so the digest commits to every input and output; outputs
    // must be final before signing.
    const std::optional<ParsedTransaction> tx = ToParsedTransaction(inputs, outputs);
    if (!tx) return false;

    SpendInput& input = inputs[index];
    // The funding output's script is signed when known, otherwise a P2PKH script of scriptHash.
    const base::Bytes scriptCode = input.lockingScript.empty() ? P2pkhLockingScript(scriptHash) : input.lockingScript;
    const base::Hash256 digest = ForkIdSignatureHash(*tx, index, scriptCode, input.value, kSighashAllForkId);
    base::Bytes signature = SignDigest(privateKey, digest);
    if (signature.empty()) return false;
    // The sighash type byte follows the signature in the unlocking script.
    signature.push_back(static_cast<uint8_t>(kSighashAllForkId));
    input.unlockingScript = P2pkhUnlockingScript(signature, publicKey);
    return true;
}

}  // namespace wallet
