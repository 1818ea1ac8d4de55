#include "devnet/signature.h"

#include <secp256k1.h>

#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/hash.h"
#include "wallet/message_sign.h"

namespace devnet {
namespace {

// Verification needs no precomputed tables beyond those compiled into the
// library, so the static context serves every thread at once.
const secp256k1_context* Context() { return secp256k1_context_static; }

bool ParseKey(const base::Bytes& publicKey, secp256k1_pubkey* key) {
    return (publicKey.size() == 33 || publicKey.size() == 65) &&
           secp256k1_ec_pubkey_parse(Context(), key, publicKey.data(), publicKey.size()) == 1;
}

}  // namespace

bool IsPublicKey(const base::Bytes& publicKey) {
    secp256k1_pubkey key;
    return ParseKey(publicKey, &key);
}

SignatureCheck CheckDerSignature(const base::Bytes& publicKey, const uint8_t* der, size_t size,
                                 const base::Hash256& digest) {
    secp256k1_pubkey key;
    if (!ParseKey(publicKey, &key)) return SignatureCheck::BadPublicKey;
    secp256k1_ecdsa_signature signature;
    if (size == 0 || secp256k1_ecdsa_signature_parse_der(Context(), &signature, der, size) != 1) {
        return SignatureCheck::BadEncoding;
    }
    // normalize() reports whether s had to be lowered; we refuse such
    // signatures rather than quietly accepting a malleated form.
    secp256k1_ecdsa_signature lowered;
    if (secp256k1_ecdsa_signature_normalize(Context(), &lowered, &signature) == 1) return SignatureCheck::HighS;
    return secp256k1_ecdsa_verify(Context(), &signature, digest.data(), &key) == 1 ? SignatureCheck::Valid
                                                                                   : SignatureCheck::Invalid;
}

bool VerifyMessageSignature(std::string_view message, const base::Bytes& publicKey, const base::Bytes& signature) {
    secp256k1_pubkey key;
    if (!ParseKey(publicKey, &key)) return false;
    if (signature.size() != 64 && signature.size() != 65) return false;
    const uint8_t* compact = signature.data() + (signature.size() == 65 ? 1 : 0);
    secp256k1_ecdsa_signature parsed;
    if (secp256k1_ecdsa_signature_parse_compact(Context(), &parsed, compact) != 1) return false;
    secp256k1_ecdsa_signature_normalize(Context(), &parsed, &parsed);

    const auto* text = reinterpret_cast<const uint8_t*>(message.data());
    // A message too long for the signed-message form only has the plain digests.
    std::vector<base::Hash256> digests;
    if (const std::optional<base::Hash256> signedMessage = wallet::MessageDigest(std::string(message))) {
        digests.push_back(*signedMessage);
    }
    digests.push_back(base::Sha256(message));
    digests.push_back(base::Sha256d(text, message.size()));
    for (const base::Hash256& digest : digests) {
        if (secp256k1_ecdsa_verify(Context(), &parsed, digest.data(), &key) == 1) return true;
    }
    return false;
}

}  // namespace devnet
