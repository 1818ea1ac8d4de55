// The scripts the wallet writes: P2PKH locking and unlocking scripts, the
// zero-value data output (OP_FALSE OP_RETURN and one push).
#pragma once

#include <optional>

#include "base/bytes.h"
#include "base/hash.h"

namespace wallet {

// 76 a9 14 <hash> 88 ac
base::Bytes P2pkhLockingScript(const base::Hash160& hash);
// The owner hash of a 25-byte P2PKH locking script; nothing for any other script.
std::optional<base::Hash160> P2pkhHash(const base::Bytes& script);

// 00 6a <push of payload>
base::Bytes DataOutputScript(const base::Bytes& payload);

// <push of DER signature + sighash byte> <push of compressed public key>
base::Bytes P2pkhUnlockingScript(const base::Bytes& signatureWithType, const base::Bytes& publicKey);

}  // namespace wallet
