// Base58Check text: the wallet's P2PKH addresses (main network, version 00)
// and any other checked payload.
#pragma once

#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/hash.h"

namespace wallet {

// payload + the first 4 bytes of its SHA256d, in the Bitcoin Base58 alphabet;
// each leading zero byte becomes a leading "1".
std::string EncodeBase58Check(const base::Bytes& payload);
// The payload when the text is all alphabet and the checksum holds.
std::optional<base::Bytes> DecodeBase58Check(const std::string& text);

std::string EncodeAddress(uint8_t version, const base::Hash160& hash);
// The 20-byte hash of a main-network P2PKH address: 26 to 35 characters,
// 25 bytes, version 00, checksum correct. Anything else is refused.
std::optional<base::Hash160> DecodeAddress(const std::string& address);

}  // namespace wallet
