// HMAC-SHA512, computed by OpenSSL libcrypto: the extended-key steps of the
// HD wallet use nothing else. The shared hashes are in base/hash.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/hash.h"

namespace wallet {

using Hash512 = std::array<uint8_t, 64>;

// Returns false only when the library fails.
bool HmacSha512(const uint8_t* key, size_t keySize, const uint8_t* data, size_t size, Hash512& out);

}  // namespace wallet
