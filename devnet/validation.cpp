/*
 * Holds the transaction rules that need no ledger lookups. CheckShape looks only at inputs and
 * amounts. CheckInputUnlock checks one input against the output it spends, which the caller
 * supplies. MinimumFee gives the fee floor. Every broken rule becomes a Refused error whose text
 * is the node's reject reason.
 */
#include "devnet/validation.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/script_push.h"
#include "devnet/signature.h"
#include "wallet/script.h"

namespace devnet {
namespace {

// Splits a script made only of data pushes; nothing when any other opcode
// appears or a push runs past the end.
std::optional<std::vector<base::Bytes>> SplitPushes(const base::Bytes& script) {
    std::vector<base::Bytes> pushes;
    size_t at = 0;
    while (at < script.size()) {
        // The loop relies on ReadPush advancing `at` past each push, and on it failing for any
        // opcode that is not a push.
        const std::optional<base::PushSpan> push = base::ReadPush(script, at);
        if (!push) return std::nullopt;
        const auto begin = script.begin() + static_cast<std::ptrdiff_t>(push->offset);
        pushes.emplace_back(begin, begin + static_cast<std::ptrdiff_t>(push->size));
    }
    // An empty script gives an empty list, which CheckInputUnlock refuses as not two pushes.
    return pushes;
}

// A rule of the network says no; the reason is the node's own text.
base::Error BreaksRule(std::string reason) { return base::Fail(base::ErrorKind::Refused, std::move(reason)); }

base::Error OnInput(const std::string& what, size_t index) {
    return BreaksRule("mandatory-script-verify-flag-failed (" + what + " on input " + std::to_string(index) + ")");
}

}  // namespace

bool IsNullPrevout(const wallet::ParsedInput& input) {
    // Both parts must match: a zero txid with any other index counts as an ordinary input.
    return input.vout == 0xffffffffu &&
           std::all_of(input.prevTxid.begin(), input.prevTxid.end(), [](uint8_t b) { return b == 0; });
}

base::Result<void> CheckShape(const wallet::ParsedTransaction& tx) {
    if (tx.inputs.empty()) return BreaksRule("bad-txns-vin-empty");
    if (tx.outputs.empty()) return BreaksRule("bad-txns-vout-empty");
    // The set of (txid, index) pairs catches the same prevout spent twice within this one
    // transaction.
    std::set<std::pair<base::Hash256, uint32_t>> seen;
    for (const wallet::ParsedInput& input : tx.inputs) {
        if (IsNullPrevout(input)) return BreaksRule("bad-txns-prevout-null");
        if (!seen.emplace(input.prevTxid, input.vout).second) return BreaksRule("bad-txns-inputs-duplicate");
    }
    int64_t total = 0;
    for (const wallet::TxOutput& output : tx.outputs) {
        if (output.amount < 0) return BreaksRule("bad-txns-vout-negative");
        if (output.amount > kMaxMoney) return BreaksRule("bad-txns-vout-toolarge");
        // Each amount is at most kMaxMoney and the total is checked after every addition, so it
        // never exceeds twice kMaxMoney, far from int64 overflow.
        total += output.amount;
        if (total > kMaxMoney) return BreaksRule("bad-txns-txouttotal-toolarge");
    }
    return {};
}

base::Result<void> CheckInputUnlock(const wallet::ParsedTransaction& tx, size_t index, const SpentOutput& spent) {
    // Only P2PKH outputs can be spent here, and any other script is refused before the input's
    // script is read.
    const std::optional<base::Hash160> owner = wallet::P2pkhHash(spent.script);
    if (!owner) {
        return BreaksRule("bad-txns-nonstandard-inputs (input " + std::to_string(index) +
                          " spends a script other than P2PKH, which this ledger does not run)");
    }
    const std::optional<std::vector<base::Bytes>> pushes = SplitPushes(tx.inputs[index].script);
    if (!pushes || pushes->size() != 2) return OnInput("unlocking script is not a signature and a public key", index);
    const base::Bytes& signature = (*pushes)[0];
    const base::Bytes& publicKey = (*pushes)[1];
    // The last byte of the signature push is the sighash type, and only ALL|FORKID is taken.
    if (signature.empty() || signature.back() != wallet::kSighashAllForkId) {
        return OnInput("signature hash type is not ALL|FORKID", index);
    }
    // Because hashes are compared, the key must be in the same compressed or uncompressed form the
    // address was made from.
    if (base::Hash160Of(publicKey.data(), publicKey.size()) != *owner) {
        return OnInput("public key does not match the spent address", index);
    }
    const base::Hash256 digest = wallet::ForkIdSignatureHash(tx, index, spent.script, spent.value);
    // The sighash byte is cut off before DER parsing. The signature is non-empty here, so size - 1
    // cannot wrap.
    switch (CheckDerSignature(publicKey, signature.data(), signature.size() - 1, digest)) {
        case SignatureCheck::Valid:
            return {};
        case SignatureCheck::BadPublicKey:
            return OnInput("public key is not a valid point", index);
        case SignatureCheck::BadEncoding:
            return OnInput("non-canonical DER signature", index);
        // High S is reported with a non-mandatory reason, unlike the mandatory reason every other
        // failure gets.
        case SignatureCheck::HighS:
            return BreaksRule(
                "non-mandatory-script-verify-flag (Non-canonical signature: S value is unnecessarily high "
                "on input " +
                std::to_string(index) + ")");
        case SignatureCheck::Invalid:
            break;
    }
    return OnInput("signature does not verify", index);
}

int64_t MinimumFee(size_t size, int64_t feePerKb) {
    // A zero or negative rate means no minimum.
    if (feePerKb <= 0) return 0;
    // Rounds up: 226 bytes at 50 satoshis per 1000 bytes is 11300, and (11300 + 999) / 1000 gives
    // 12 satoshis.
    return (static_cast<int64_t>(size) * feePerKb + 999) / 1000;
}

}  // namespace devnet
