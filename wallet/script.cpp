/*
 * Writes and reads the byte layouts of the wallet's scripts; P2pkhHash accepts exactly what
 * P2pkhLockingScript writes and gives back its hash.
 */
#include "script.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/script_push.h"

namespace wallet {
namespace {

constexpr uint8_t kOpDup = 0x76, kOpHash160 = 0xa9, kOpEqualVerify = 0x88, kOpCheckSig = 0xac;

}  // namespace

base::Bytes P2pkhLockingScript(const base::Hash160& hash) {
    // The 20 is the push length of the hash, so the script is 3 + 20 + 2 = 25 bytes.
    base::Bytes script{kOpDup, kOpHash160, 20};
    script.insert(script.end(), hash.begin(), hash.end());
    script.push_back(kOpEqualVerify);
    script.push_back(kOpCheckSig);
    return script;
}

std::optional<base::Hash160> P2pkhHash(const base::Bytes& script) {
    // Every fixed byte is checked, so any other script type or push form is refused.
    if (script.size() != 25 || script[0] != kOpDup || script[1] != kOpHash160 || script[2] != 20 ||
        script[23] != kOpEqualVerify || script[24] != kOpCheckSig)
        return std::nullopt;
    base::Hash160 hash{};
    // Bytes 3 through 22 are the hash.
    std::copy(script.begin() + 3, script.begin() + 23, hash.begin());
    return hash;
}

base::Bytes DataOutputScript(const base::Bytes& payload) {
    base::Bytes script{base::kOpFalse, base::kOpReturn};
    // AppendPush chooses the push encoding for the payload's length.
    base::AppendPush(script, payload);
    return script;
}

base::Bytes P2pkhUnlockingScript(const base::Bytes& signatureWithType, const base::Bytes& publicKey) {
    base::Bytes script;
    base::AppendPush(script, signatureWithType);
    base::AppendPush(script, publicKey);
    return script;
}

}  // namespace wallet
