// Coins that Satchel has reserved for a listing or a gallery offer, read from
// its reserve files so that payments never spend them. Read-only: the game
// never creates or removes a reservation.
#pragma once

#include <cstdint>
#include <string>

namespace wallet::pairing {

// The wallet's key in reserve file names: ASCII letters, digits, "-" and "_"
// kept, every other byte "_", at most 64 bytes, "wallet" when empty.
std::string SanitizeWalletFileName(const std::string& walletId);

// txid + "_" + vout, lower-cased; a reserve file's outpoint written with ":"
// or "_" normalises to the same key.
std::string ReserveOutpointKey(const std::string& txid, uint32_t vout);
std::string NormalizeReserveOutpoint(const std::string& outpoint);

// Reserved by any listing of the bound wallet (the key "none" when unbound).
bool IsListedCoin(const std::string& txid, uint32_t vout);
// Reserved by a gallery offer that has not expired.
bool IsOfferedCoin(const std::string& txid, uint32_t vout);

}  // namespace wallet::pairing
