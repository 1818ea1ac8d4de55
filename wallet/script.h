// The scripts the wallet writes: P2PKH locking and unlocking scripts, the
// zero-value data output (OP_FALSE OP_RETURN and one push), and data pushes.
#pragma once

#include <optional>

#include "wallet/hash.h"
#include "wallet/hex.h"

namespace qx {

// One push of `data`: a length byte below 76, else 4c/4d/4e with 1/2/4 length
// bytes little-endian, then the data.
void AppendPush(Bytes& script, const uint8_t* data, size_t size);
inline void AppendPush(Bytes& script, const Bytes& data) { AppendPush(script, data.data(), data.size()); }

// 76 a9 14 <hash> 88 ac
Bytes P2pkhLockingScript(const Hash160& hash);
// The owner hash of a 25-byte P2PKH locking script; nothing for any other script.
std::optional<Hash160> P2pkhHash(const Bytes& script);

// 00 6a <push of payload>
Bytes DataOutputScript(const Bytes& payload);

// <push of DER signature + sighash byte> <push of compressed public key>
Bytes P2pkhUnlockingScript(const Bytes& signatureWithType, const Bytes& publicKey);

}  // namespace qx
