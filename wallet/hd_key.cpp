/*
 * Derives BIP32 extended private keys. MasterKeyFromSeed splits an HMAC of the seed into a key and
 * a chain code. DeriveChild hashes the parent's public or private key with the index under the
 * chain code, then adds the left half to the parent key modulo the group order. DerivePath chains
 * these steps from a copy of the master, and every temporary holding key material is wiped before
 * return.
 */
#include "hd_key.h"
#include "wallet/hash.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "wallet/keys.h"
#include "wallet/secp256k1_context.h"

namespace wallet {
namespace {

constexpr char kMasterHmacKey[] = "Bitcoin seed";

void Split(const Hash512& i, ExtendedKey& out) {
    // The left 32 bytes become the private key and the right 32 bytes the chain code.
    out.key = SecretKey(std::span<const uint8_t, 32>(i.data(), 32));
    std::copy(i.begin() + 32, i.end(), out.chainCode.begin());
}

constexpr std::array<uint8_t, 32> kOrder = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                            0xff, 0xff, 0xff, 0xff, 0xfe, 0xba, 0xae, 0xdc, 0xe6, 0xaf, 0x48,
                                            0xa0, 0x3b, 0xbf, 0xd2, 0x5e, 0x8c, 0xd0, 0x36, 0x41, 0x41};

// k - n for a k not below the group order n (k < 2^256 < 2n, so one
// subtraction reduces it).
void SubtractOrder(std::array<uint8_t, 32>& k) {
    int borrow = 0;
    for (size_t i = k.size(); i-- > 0;) {
        // Walks from the last, least significant byte; a negative digit borrows 256 from the next
        // byte up.
        const int d = k[i] - kOrder[i] - borrow;
        borrow = d < 0;
        k[i] = static_cast<uint8_t>(d + (borrow ? 256 : 0));
    }
}

// child = (tweak + parent) mod n; fails when tweak >= n or the sum is zero.
bool AddModOrder(const uint8_t tweak[32], const SecretKey& parent, SecretKey& child) {
    const secp256k1_context* ctx = Secp256k1Context();
    std::array<uint8_t, 32> sum = parent.bytes();
    const auto isZero = [&sum] { return std::all_of(sum.begin(), sum.end(), [](uint8_t b) { return b == 0; }); };
    // Only a master key can be out of range (zero or not below n, a chance
    // under 2^-127); it counts mod n, as it always has.
    if (secp256k1_ec_seckey_verify(ctx, sum.data()) != 1 && !isZero()) SubtractOrder(sum);
    bool ok = false;
    // tweak_add rejects a zero key, so a parent that reduced to zero takes the tweak itself as the
    // child. The tweak must still be a valid nonzero scalar below n.
    if (isZero()) {  // the child is the tweak itself
        std::copy(tweak, tweak + 32, sum.begin());
        ok = secp256k1_ec_seckey_verify(ctx, sum.data()) == 1;
    } else {
        ok = secp256k1_ec_seckey_tweak_add(ctx, sum.data(), tweak) == 1;
    }
    if (ok) child = SecretKey(sum);
    OPENSSL_cleanse(sum.data(), sum.size());
    return ok;
}

}  // namespace

ExtendedKey::~ExtendedKey() { Wipe(); }

ExtendedKey ExtendedKey::Copy() const {
    ExtendedKey copy;
    copy.key = key.Copy();
    copy.chainCode = chainCode;
    return copy;
}

void ExtendedKey::Wipe() {
    key.Reset();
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
    PublicKeyBytes parentPublic{};
    // Only a normal step needs the public key; for a hardened step parentPublic stays zeroed and
    // unused.
    if (index < kHardened) {
        const std::optional<PublicKeyBytes> pub = PublicKeyOf(parent.key.data());
        if (!pub) return false;
        parentPublic = *pub;
    }
    return DeriveChild(parent, parentPublic, index, child);
}

bool DeriveChild(const ExtendedKey& parent, const PublicKeyBytes& parentPublic, uint32_t index, ExtendedKey& child) {
    if (parent.key.empty()) return false;
    std::array<uint8_t, 37> data{};
    if (index >= kHardened) {
        // Hardened data is 0x00, then the 32 key bytes, then the index. In a normal step the
        // 33-byte compressed key fills the same leading part.
        data[0] = 0;
        std::copy(parent.key.bytes().begin(), parent.key.bytes().end(), data.begin() + 1);
    } else {
        std::copy(parentPublic.begin(), parentPublic.end(), data.begin());
    }
    // The index is written big-endian, so 0x80000001 gives 80 00 00 01 in data[33..36].
    for (int b = 0; b < 4; ++b) data[33 + b] = static_cast<uint8_t>(index >> (24 - 8 * b));

    Hash512 i{};
    bool ok = HmacSha512(parent.chainCode.data(), parent.chainCode.size(), data.data(), data.size(), i);
    // The child is built separately and moved only on success. This lets child be the same object
    // as parent, as DerivePath passes it, and leaves child untouched on failure.
    ExtendedKey next;
    ok = ok && AddModOrder(i.data(), parent.key, next.key);
    if (ok) {
        std::copy(i.begin() + 32, i.end(), next.chainCode.begin());
        child = std::move(next);
    }
    OPENSSL_cleanse(i.data(), i.size());
    OPENSSL_cleanse(data.data(), data.size());
    return ok;
}

bool DerivePath(const ExtendedKey& master, std::span<const uint32_t> path, ExtendedKey& out) {
    // The empty path yields a copy of the master; any failed step returns false and leaves out
    // unchanged.
    ExtendedKey at = master.Copy();
    for (const uint32_t index : path)
        if (!DeriveChild(at, index, at)) return false;
    out = std::move(at);
    return true;
}

}  // namespace wallet
