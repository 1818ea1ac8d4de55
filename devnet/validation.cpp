#include "devnet/validation.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "devnet/signature.h"
#include "wallet/script.h"

namespace devnet {
namespace {

constexpr uint8_t kOpPushData1 = 0x4c;
constexpr uint8_t kOpPushData2 = 0x4d;
constexpr uint8_t kOpPushData4 = 0x4e;

// Splits a script made only of data pushes; nothing when any other opcode
// appears or a push runs past the end.
std::optional<std::vector<qx::Bytes>> SplitPushes(const qx::Bytes& script) {
    std::vector<qx::Bytes> pushes;
    size_t at = 0;
    while (at < script.size()) {
        const uint8_t op = script[at++];
        size_t length = 0;
        if (op <= 0x4b) {
            length = op;
        } else if (op == kOpPushData1 && at + 1 <= script.size()) {
            length = script[at];
            at += 1;
        } else if (op == kOpPushData2 && at + 2 <= script.size()) {
            length = script[at] | (script[at + 1] << 8);
            at += 2;
        } else if (op == kOpPushData4 && at + 4 <= script.size()) {
            length = static_cast<size_t>(script[at]) | (static_cast<size_t>(script[at + 1]) << 8) |
                     (static_cast<size_t>(script[at + 2]) << 16) | (static_cast<size_t>(script[at + 3]) << 24);
            at += 4;
        } else {
            return std::nullopt;
        }
        if (length > script.size() - at) return std::nullopt;
        pushes.emplace_back(script.begin() + at, script.begin() + at + length);
        at += length;
    }
    return pushes;
}

std::string OnInput(const std::string& what, size_t index) {
    return "mandatory-script-verify-flag-failed (" + what + " on input " + std::to_string(index) + ")";
}

}  // namespace

bool IsNullPrevout(const qx::ParsedInput& input) {
    return input.vout == 0xffffffffu &&
           std::all_of(input.prevTxid.begin(), input.prevTxid.end(), [](uint8_t b) { return b == 0; });
}

std::string CheckShape(const qx::ParsedTransaction& tx) {
    if (tx.inputs.empty()) return "bad-txns-vin-empty";
    if (tx.outputs.empty()) return "bad-txns-vout-empty";
    std::set<std::pair<qx::Hash256, uint32_t>> seen;
    for (const qx::ParsedInput& input : tx.inputs) {
        if (IsNullPrevout(input)) return "bad-txns-prevout-null";
        if (!seen.emplace(input.prevTxid, input.vout).second) return "bad-txns-inputs-duplicate";
    }
    int64_t total = 0;
    for (const qx::TxOutput& output : tx.outputs) {
        if (output.amount < 0) return "bad-txns-vout-negative";
        if (output.amount > kMaxMoney) return "bad-txns-vout-toolarge";
        total += output.amount;
        if (total > kMaxMoney) return "bad-txns-txouttotal-toolarge";
    }
    return "";
}

std::string CheckInputUnlock(const qx::ParsedTransaction& tx, size_t index, const SpentOutput& spent) {
    const std::optional<qx::Hash160> owner = qx::P2pkhHash(spent.script);
    if (!owner) {
        return "bad-txns-nonstandard-inputs (input " + std::to_string(index) +
               " spends a script other than P2PKH, which this ledger does not run)";
    }
    const std::optional<std::vector<qx::Bytes>> pushes = SplitPushes(tx.inputs[index].script);
    if (!pushes || pushes->size() != 2) return OnInput("unlocking script is not a signature and a public key", index);
    const qx::Bytes& signature = (*pushes)[0];
    const qx::Bytes& publicKey = (*pushes)[1];
    if (signature.empty() || signature.back() != qx::kSighashAllForkId) {
        return OnInput("signature hash type is not ALL|FORKID", index);
    }
    if (qx::Hash160Of(publicKey.data(), publicKey.size()) != *owner) {
        return OnInput("public key does not match the spent address", index);
    }
    const qx::Hash256 digest = qx::ForkIdSignatureHash(tx, index, spent.script, spent.value);
    switch (CheckDerSignature(publicKey, signature.data(), signature.size() - 1, digest)) {
        case SignatureCheck::Valid:
            return "";
        case SignatureCheck::BadPublicKey:
            return OnInput("public key is not a valid point", index);
        case SignatureCheck::BadEncoding:
            return OnInput("non-canonical DER signature", index);
        case SignatureCheck::HighS:
            return "non-mandatory-script-verify-flag (Non-canonical signature: S value is unnecessarily high on "
                   "input " +
                   std::to_string(index) + ")";
        case SignatureCheck::Invalid:
            break;
    }
    return OnInput("signature does not verify", index);
}

int64_t MinimumFee(size_t size, int64_t feePerKb) {
    if (feePerKb <= 0) return 0;
    return (static_cast<int64_t>(size) * feePerKb + 999) / 1000;
}

}  // namespace devnet
