// Signed messages in the "Bitcoin Signed Message" form: the digest of the
// prefixed message and the 65-byte compact signature (header 31 + recovery id,
// r, s) in base64, from which a verifier recovers the signer's public key.
#pragma once

#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/hash.h"
#include "wallet/secret_key.h"

namespace wallet {

inline constexpr size_t kMaxSignedMessageSize = 65535;

// SHA256d of 18 "Bitcoin Signed Message:\n", the message length (one byte
// below 253, else fd and two bytes little-endian) and the message; nothing for
// a message over 65535 bytes.
std::optional<base::Hash256> MessageDigest(const std::string& message);

// The base64 compact signature of `message`; empty on any failure.
std::string MessageSign(const SecretKey& privateKey, const std::string& message);

// Standard base64 with "=" padding, and its strict reverse (empty on bad text).
std::string Base64Encode(const base::Bytes& bytes);
base::Bytes Base64Decode(const std::string& text);

}  // namespace wallet
