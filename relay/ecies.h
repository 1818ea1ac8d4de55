// The two ciphers of an encrypted direct message: the "BIE1" public-key
// wrap (secp256k1, AES-128-CBC, HMAC-SHA256) that carries the message key to
// each reader, and AES-256-CBC with a random IV for the message parts.
#pragma once

#include <string>

#include "base/bytes.h"

namespace relay {

inline constexpr size_t kMessageKeyBytes = 32;

// Hex of "BIE1" || ephemeral key (33) || AES-128-CBC(plaintext) || HMAC tag
// (32), to the recipient's public key (hex of a 33- or 65-byte point; blanks,
// either case and "0x" allowed). False on a bad key or a library failure.
bool EciesEncryptHex(const base::Bytes& plaintext, const std::string& recipientPublicKeyHex, std::string* out);

// Hex of a fresh 16-byte IV followed by the AES-256-CBC ciphertext (PKCS#7);
// empty text on failure or when the key is not 32 bytes.
std::string AesCbcEncryptHex(const std::string& plaintext, const base::Bytes& key32);

}  // namespace relay
