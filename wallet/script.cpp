#include "script.h"

#include <algorithm>

namespace qx {
namespace {

constexpr uint8_t kOpFalse = 0x00, kOpPushData1 = 0x4c, kOpPushData2 = 0x4d, kOpPushData4 = 0x4e;
constexpr uint8_t kOpReturn = 0x6a, kOpDup = 0x76, kOpHash160 = 0xa9, kOpEqualVerify = 0x88, kOpCheckSig = 0xac;

}  // namespace

void AppendPush(Bytes& script, const uint8_t* data, size_t size) {
    if (size < kOpPushData1) {
        script.push_back(static_cast<uint8_t>(size));
    } else if (size <= 0xff) {
        script.push_back(kOpPushData1);
        script.push_back(static_cast<uint8_t>(size));
    } else if (size <= 0xffff) {
        script.push_back(kOpPushData2);
        for (int i = 0; i < 2; ++i) script.push_back(static_cast<uint8_t>(size >> (8 * i)));
    } else {
        script.push_back(kOpPushData4);
        for (int i = 0; i < 4; ++i) script.push_back(static_cast<uint8_t>(uint64_t(size) >> (8 * i)));
    }
    script.insert(script.end(), data, data + size);
}

Bytes P2pkhLockingScript(const Hash160& hash) {
    Bytes script{kOpDup, kOpHash160, 20};
    script.insert(script.end(), hash.begin(), hash.end());
    script.push_back(kOpEqualVerify);
    script.push_back(kOpCheckSig);
    return script;
}

std::optional<Hash160> P2pkhHash(const Bytes& script) {
    if (script.size() != 25 || script[0] != kOpDup || script[1] != kOpHash160 || script[2] != 20 ||
        script[23] != kOpEqualVerify || script[24] != kOpCheckSig)
        return std::nullopt;
    Hash160 hash{};
    std::copy(script.begin() + 3, script.begin() + 23, hash.begin());
    return hash;
}

Bytes DataOutputScript(const Bytes& payload) {
    Bytes script{kOpFalse, kOpReturn};
    AppendPush(script, payload);
    return script;
}

Bytes P2pkhUnlockingScript(const Bytes& signatureWithType, const Bytes& publicKey) {
    Bytes script;
    AppendPush(script, signatureWithType);
    AppendPush(script, publicKey);
    return script;
}

}  // namespace qx
