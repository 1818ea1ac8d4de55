// Hash functions of the wallet, computed by OpenSSL libcrypto.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qx {

using Hash256 = std::array<uint8_t, 32>;
using Hash160 = std::array<uint8_t, 20>;
using Hash512 = std::array<uint8_t, 64>;

Hash256 Sha256(const uint8_t* data, size_t size);
inline Hash256 Sha256(std::string_view text) {
    return Sha256(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
// SHA-256 applied twice.
Hash256 Sha256d(const uint8_t* data, size_t size);

// RIPEMD-160 of SHA-256: the hash that addresses are made of.
Hash160 Hash160Of(const uint8_t* data, size_t size);

// HMAC-SHA512; the extended-key steps of the HD wallet use nothing else.
// Returns false only when the library fails.
bool HmacSha512(const uint8_t* key, size_t keySize, const uint8_t* data, size_t size, Hash512& out);

}  // namespace qx
