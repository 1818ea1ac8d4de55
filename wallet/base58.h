// Base58Check text: the wallet's P2PKH addresses (main network, version 00)
// and any other checked payload.
#pragma once

#include <optional>
#include <string>

#include "wallet/hash.h"
#include "wallet/hex.h"

namespace qx {

// payload + the first 4 bytes of its SHA256d, in the Bitcoin Base58 alphabet;
// each leading zero byte becomes a leading "1".
std::string EncodeBase58Check(const Bytes& payload);
// The payload when the text is all alphabet and the checksum holds.
std::optional<Bytes> DecodeBase58Check(const std::string& text);

std::string EncodeAddress(uint8_t version, const Hash160& hash);
// The 20-byte hash of a main-network P2PKH address: 26 to 35 characters,
// 25 bytes, version 00, checksum correct. Anything else is refused.
std::optional<Hash160> DecodeAddress(const std::string& address);

}  // namespace qx
