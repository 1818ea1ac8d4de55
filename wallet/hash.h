// Hash functions of the wallet, computed by OpenSSL libcrypto.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qx {

using Hash256 = std::array<uint8_t, 32>;

Hash256 Sha256(const uint8_t* data, size_t size);
inline Hash256 Sha256(std::string_view text) {
    return Sha256(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
// SHA-256 applied twice.
Hash256 Sha256d(const uint8_t* data, size_t size);

}  // namespace qx
