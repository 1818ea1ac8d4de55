// The hashes every layer shares, computed by OpenSSL libcrypto: SHA-256, the
// double SHA-256 of transaction ids and HASH160 of addresses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace base {

using Hash256 = std::array<uint8_t, 32>;
using Hash160 = std::array<uint8_t, 20>;

Hash256 Sha256(const uint8_t* data, size_t size);
inline Hash256 Sha256(std::string_view text) {
    return Sha256(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
// SHA-256 applied twice.
Hash256 Sha256d(const uint8_t* data, size_t size);

// RIPEMD-160 of SHA-256: the hash that addresses are made of.
Hash160 Hash160Of(const uint8_t* data, size_t size);

}  // namespace base
