#include "hd_key.h"
#include "wallet/hash.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "wallet/keys.h"
#include "wallet/openssl_util.h"

namespace wallet {
namespace {

constexpr char kMasterHmacKey[] = "Bitcoin seed";

void Split(const Hash512& i, ExtendedKey& out) {
    std::copy(i.begin(), i.begin() + 32, out.key.begin());
    std::copy(i.begin() + 32, i.end(), out.chainCode.begin());
}

// child = (tweak + parent) mod n; fails when tweak >= n or the sum is zero.
bool AddModOrder(const uint8_t tweak[32], const std::array<uint8_t, 32>& parent, std::array<uint8_t, 32>& child) {
    ossl::Group group = ossl::Secp256k1();
    ossl::BnCtx ctx(BN_CTX_secure_new());
    ossl::Bn t = ossl::SecretBn(), k = ossl::SecretBn(), sum = ossl::SecretBn();
    if (!group || !ctx || !t || !k || !sum) return false;
    const BIGNUM* n = EC_GROUP_get0_order(group.get());
    if (!BN_bin2bn(tweak, 32, t.get()) || !BN_bin2bn(parent.data(), 32, k.get())) return false;
    if (BN_cmp(t.get(), n) >= 0) return false;
    if (!BN_mod_add(sum.get(), t.get(), k.get(), n, ctx.get()) || BN_is_zero(sum.get())) return false;
    return BN_bn2binpad(sum.get(), child.data(), 32) == 32;
}

}  // namespace

ExtendedKey::~ExtendedKey() { Wipe(); }

void ExtendedKey::Wipe() {
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(chainCode.data(), chainCode.size());
}

bool MasterKeyFromSeed(const uint8_t* seed, size_t size, ExtendedKey& master) {
    Hash512 i{};
    const bool ok =
        HmacSha512(reinterpret_cast<const uint8_t*>(kMasterHmacKey), sizeof kMasterHmacKey - 1, seed, size, i);
    if (ok) Split(i, master);
    OPENSSL_cleanse(i.data(), i.size());
    return ok;
}

bool DeriveChild(const ExtendedKey& parent, uint32_t index, ExtendedKey& child) {
    std::array<uint8_t, 37> data{};
    size_t size = 0;
    if (index >= kHardened) {
        data[0] = 0;
        std::copy(parent.key.begin(), parent.key.end(), data.begin() + 1);
        size = 33;
    } else {
        const std::optional<PublicKeyBytes> pub = PublicKeyOf(parent.key.data());
        if (!pub) return false;
        std::copy(pub->begin(), pub->end(), data.begin());
        size = 33;
    }
    for (int b = 0; b < 4; ++b) data[size++] = static_cast<uint8_t>(index >> (24 - 8 * b));

    Hash512 i{};
    bool ok = HmacSha512(parent.chainCode.data(), parent.chainCode.size(), data.data(), size, i);
    ExtendedKey next;
    ok = ok && AddModOrder(i.data(), parent.key, next.key);
    if (ok) {
        std::copy(i.begin() + 32, i.end(), next.chainCode.begin());
        child = next;
    }
    OPENSSL_cleanse(i.data(), i.size());
    OPENSSL_cleanse(data.data(), data.size());
    return ok;
}

bool DerivePath(const ExtendedKey& master, std::span<const uint32_t> path, ExtendedKey& out) {
    ExtendedKey at = master;
    for (const uint32_t index : path)
        if (!DeriveChild(at, index, at)) return false;
    out = at;
    return true;
}

}  // namespace wallet
