// Signature checks of the devnet on libsecp256k1 by the network's own rules
// (an input signature with high S is refused, where the wallet's check takes
// it): transaction input signatures and signed-message signatures.
#pragma once

#include <string_view>

#include "base/bytes.h"
#include "base/hash.h"

namespace devnet {

enum class SignatureCheck {
    Valid,
    BadPublicKey,  // not a point on the curve in SEC1 form
    BadEncoding,   // not strict DER
    HighS,         // s above n/2: malleable, refused as non-canonical
    Invalid,       // does not verify under the key
};

// A DER signature (without its sighash byte) of `digest` by `publicKey`
// (33 or 65 bytes).
SignatureCheck CheckDerSignature(const base::Bytes& publicKey, const uint8_t* der, size_t size,
                                 const base::Hash256& digest);

// A signed message: `signature` is r and s (32 bytes each, big-endian),
// optionally after one header byte, which is ignored. Accepts a signature
// over the Bitcoin Signed Message digest of the text, over SHA-256 of the
// text, or over SHA-256d of the text; high S is allowed.
bool VerifyMessageSignature(std::string_view message, const base::Bytes& publicKey, const base::Bytes& signature);

bool IsPublicKey(const base::Bytes& publicKey);

}  // namespace devnet
