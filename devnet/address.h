// Addresses and locking scripts as the ledger sees them: P2PKH addresses in
// Base58Check, the owner of a P2PKH script, and data (OP_RETURN) outputs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "wallet/hash.h"
#include "wallet/hex.h"

namespace devnet {

// Main-network P2PKH address text to its 20-byte hash; nothing when the
// text is not one (wrong alphabet, length, version byte or checksum).
std::optional<qx::Hash160> DecodeAddress(std::string_view text);
std::string EncodeAddress(const qx::Hash160& hash);

// 76 a9 14 <hash> 88 ac.
qx::Bytes P2pkhScript(const qx::Hash160& hash);
// The hash of a script of exactly that shape.
std::optional<qx::Hash160> P2pkhOwner(const qx::Bytes& script);
// OP_RETURN, or OP_FALSE OP_RETURN, followed by anything: never spendable.
bool IsDataScript(const qx::Bytes& script);

// The explorer's name for a script's kind: "pubkeyhash", "nulldata" or "nonstandard".
const char* ScriptType(const qx::Bytes& script);

}  // namespace devnet
