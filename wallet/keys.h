// secp256k1 keys of the wallet on libsecp256k1: public keys and P2PKH
// addresses from private keys, ECDSA signatures with low S, public-key
// recovery from a signature, and the shared point of two keys.
// Private keys travel as SecretKey, public keys as 66 hex digits (compressed).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/hash.h"
#include "wallet/secret_key.h"

namespace wallet {

using PublicKeyBytes = std::array<uint8_t, 33>;  // compressed SEC1: 02/03 and X

// An ECDSA signature as its two 32-byte big-endian numbers.
struct RawSignature {
    std::array<uint8_t, 32> r{};
    std::array<uint8_t, 32> s{};
};

// The compressed public key of a private key as hex; empty for an empty key
// or one that is not a valid scalar (zero or not below the group order).
std::string PublicKeyFromPrivate(const SecretKey& privateKey);
std::optional<PublicKeyBytes> PublicKeyOf(const uint8_t privateKey[32]);

// The compressed form of a 33- or 65-byte SEC1 key that lies on the curve.
std::optional<PublicKeyBytes> CompressPublicKey(const base::Bytes& publicKey);

// The compressed point privateKey * publicKey (a 33- or 65-byte key), a
// secret the caller wipes; false for a bad private key or a key off the curve.
bool SharedPoint(const uint8_t privateKey[32], const base::Bytes& publicKey, PublicKeyBytes& shared);

// The main-network P2PKH address of a compressed public key; empty unless the
// hex is exactly 33 bytes.
std::string AddressFromPublicKey(const std::string& publicKeyHex);

// Signs a 32-byte digest (random nonce); s is always in the lower half of the
// group order. Nothing on a bad key or a library failure.
std::optional<RawSignature> SignDigestRaw(const SecretKey& privateKey, const base::Hash256& digest);
// The same with the recovery id (see RecoverPublicKey) that gives the signer.
struct RecoverableSignature {
    RawSignature signature;
    int recoveryId = 0;
};
std::optional<RecoverableSignature> SignDigestRecoverable(const SecretKey& privateKey, const base::Hash256& digest);
// The same as DER (SEQUENCE of INTEGER r, INTEGER s); empty on failure.
base::Bytes SignDigest(const SecretKey& privateKey, const base::Hash256& digest);
base::Bytes EncodeDerSignature(const RawSignature& signature);

// Checks a strict DER signature over a digest against a compressed public
// key; either s of a signature (low or high) is accepted.
bool VerifyDigest(const base::Bytes& publicKey, const base::Hash256& digest, const base::Bytes& derSignature);

// The public key Q that makes (r, s) a valid signature of `digest`, picked by
// recovery id 0..3: bit 1 adds the group order to r for the x of R, bit 0 is
// the parity of R's y. Nothing when no such point exists.
std::optional<PublicKeyBytes> RecoverPublicKey(const base::Hash256& digest, const RawSignature& signature,
                                               int recoveryId);

}  // namespace wallet
