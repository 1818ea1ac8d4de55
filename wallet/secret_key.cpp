/*
 * Holds a 32-byte private key plus a set flag; every path that gives a key up (move, reset,
 * destruction) wipes the bytes with OPENSSL_cleanse, and duplication happens only through Copy.
 */
#include "secret_key.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "base/bytes.h"

namespace wallet {

SecretKey::SecretKey(std::span<const uint8_t, kSize> bytes) : set_(true) {
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

std::optional<SecretKey> SecretKey::FromBytes(std::span<const uint8_t> bytes) {
    if (bytes.size() != kSize) return std::nullopt;
    // After the size check, first<kSize> gives the fixed-extent span the constructor needs.
    return SecretKey(bytes.first<kSize>());
}

std::optional<SecretKey> SecretKey::FromHex(std::string_view hex) {
    std::optional<SecretKey> key(std::in_place);
    if (!base::HexDecodeTo(hex, key->bytes_.data(), kSize)) return std::nullopt;  // the partial bytes are wiped
    key->set_ = true;
    return key;
}

// The source is wiped after the bytes are taken, so it ends empty.
SecretKey::SecretKey(SecretKey&& other) noexcept : bytes_(other.bytes_), set_(other.set_) { other.Reset(); }

SecretKey& SecretKey::operator=(SecretKey&& other) noexcept {
    // Without this check a self-move would wipe the key it just kept.
    if (this != &other) {
        bytes_ = other.bytes_;
        set_ = other.set_;
        other.Reset();
    }
    return *this;
}

SecretKey::~SecretKey() { Reset(); }

SecretKey SecretKey::Copy() const {
    SecretKey copy;
    copy.bytes_ = bytes_;
    copy.set_ = set_;
    return copy;
}

void SecretKey::Reset() {
    OPENSSL_cleanse(bytes_.data(), bytes_.size());
    set_ = false;
}

// An empty key gives empty text, not 64 zeros.
std::string SecretKey::Hex() const { return set_ ? base::HexEncode(bytes_.data(), bytes_.size()) : std::string(); }

}  // namespace wallet
