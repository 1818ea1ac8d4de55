// The wallet's identity key (signs records and paymail claims) and its
// encryption key pair (others encrypt messages to the player with its public
// half). Both derive from the connected HD wallet.
#pragma once

#include <string>

#include "base/result.h"
#include "wallet/secret_key.h"

namespace wallet::pairing {

struct IdentitySignature {
    std::string publicKeyHex;     // the identity key, compressed
    std::string signatureBase64;  // 64 bytes r || s
};

// Signs `message` with the identity key: 64 bytes r || s in base64 (no
// recovery byte) over the signed-message digest; when that cannot be signed,
// over the plain SHA-256 of the message. Takes the wallet mutex.
base::Result<IdentitySignature> IdentitySign(const std::string& message);
// The same signature made with a key given outright (the operator's identity
// key read from its file); the public key is the key's own.
base::Result<IdentitySignature> SignWithIdentityKey(const SecretKey& privateKey, const std::string& message);

struct EncryptionKeyPair {
    std::string publicKeyHex;  // compressed
    SecretKey privateKey;
};

// The wallet's encryption key pair, or why not (Refused). Takes the wallet
// mutex.
base::Result<EncryptionKeyPair> DeriveEncryptionKey();

// The player's own encryption key pair, kept in memory for the current alias
// and published to the key directory when derived afresh; Refused without a
// connected wallet with an alias.
base::Result<EncryptionKeyPair> OwnEncryptionKeys();

}  // namespace wallet::pairing
