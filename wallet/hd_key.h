// BIP32 extended private keys: the master key of a seed and the hardened and
// normal child steps, along paths of any depth.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/hash.h"
#include "wallet/keys.h"
#include "wallet/secret_key.h"

namespace wallet {

inline constexpr uint32_t kHardened = 0x80000000;

// A private key and its chain code. Cleared when it goes out of scope, so the
// intermediate keys of a derivation never linger; moved, not copied.
struct ExtendedKey {
    SecretKey key;
    std::array<uint8_t, 32> chainCode{};
    ExtendedKey() = default;
    ExtendedKey(ExtendedKey&&) noexcept = default;
    ExtendedKey& operator=(ExtendedKey&&) noexcept = default;
    ~ExtendedKey();
    // A second holder of the same key (the derivation of the empty path).
    ExtendedKey Copy() const;
    void Wipe();
};

// I = HMAC-SHA512("Bitcoin seed", seed): key I[0..31], chain code I[32..63].
bool MasterKeyFromSeed(const uint8_t* seed, size_t size, ExtendedKey& master);

// The child at `index` (hardened when bit 31 is set). Fails when the step
// gives no valid key (I[0..31] not below the group order, or a zero key).
bool DeriveChild(const ExtendedKey& parent, uint32_t index, ExtendedKey& child);
// The same with the parent's compressed public key already at hand (a normal
// step hashes it; computing it is most of a step's cost).
bool DeriveChild(const ExtendedKey& parent, const PublicKeyBytes& parentPublic, uint32_t index, ExtendedKey& child);

// Applies the child steps of `path` in order.
bool DerivePath(const ExtendedKey& master, std::span<const uint32_t> path, ExtendedKey& out);

}  // namespace wallet
