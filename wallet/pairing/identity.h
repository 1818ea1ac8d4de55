// The wallet's identity key (signs records and paymail claims) and its
// encryption key pair (others encrypt messages to the player with its public
// half). Both derive from the connected HD wallet; private key text is wiped
// as soon as the operation is done.
#pragma once

#include <string>

#include "base/result.h"

namespace wallet::pairing {

struct IdentitySignature {
    std::string publicKeyHex;     // the identity key, compressed
    std::string signatureBase64;  // 64 bytes r || s
};

// Signs `message` with the identity key: 64 bytes r || s in base64 (no
// recovery byte) over the signed-message digest; when that cannot be signed,
// over the plain SHA-256 of the message. Takes the wallet mutex.
base::Result<IdentitySignature> IdentitySign(const std::string& message);

// The wallet's encryption key pair. Takes the wallet mutex.
bool DeriveEncryptionKey(std::string* publicKeyHex, std::string* privateKeyHex, std::string* error);

// The player's own encryption key pair, kept in memory for the current alias
// and published to the key directory when derived afresh.
bool OwnEncryptionKeys(std::string* publicKeyHex, std::string* privateKeyHex, std::string* error);

}  // namespace wallet::pairing
