#include "keys.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <secp256k1.h>
#include <secp256k1_ecdh.h>
#include <secp256k1_recovery.h>

#include <algorithm>

#include "base/bytes.h"
#include "base/hash.h"
#include "wallet/base58.h"
#include "wallet/secp256k1_context.h"

namespace wallet {
namespace {

constexpr uint8_t kMainNetP2pkh = 0x00;

// Wipes a fixed buffer on every way out of a scope.
template <size_t N>
struct Secret {
    std::array<uint8_t, N> bytes{};
    ~Secret() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

std::optional<PublicKeyBytes> Serialize(const secp256k1_pubkey& point) {
    PublicKeyBytes out{};
    size_t size = out.size();
    if (secp256k1_ec_pubkey_serialize(Secp256k1Context(), out.data(), &size, &point, SECP256K1_EC_COMPRESSED) != 1 ||
        size != out.size())
        return std::nullopt;
    return out;
}

bool ParsePublicKey(const base::Bytes& key, secp256k1_pubkey& point) {
    return (key.size() == 33 || key.size() == 65) &&
           secp256k1_ec_pubkey_parse(Secp256k1Context(), &point, key.data(), key.size()) == 1;
}

// One DER INTEGER of a 32-byte unsigned big-endian number: no leading zero
// bytes but one before a set high bit, and a single 00 for zero.
void AppendDerInteger(const std::array<uint8_t, 32>& number, base::Bytes& out) {
    const auto first = std::find_if(number.begin(), number.end(), [](uint8_t b) { return b != 0; });
    const bool pad = first == number.end() || (*first & 0x80);
    out.push_back(0x02);
    out.push_back(static_cast<uint8_t>((number.end() - first) + (pad ? 1 : 0)));
    if (pad) out.push_back(0x00);
    out.insert(out.end(), first, number.end());
}

// The shared point in the form the callers hash: compressed SEC1.
int CompressedPoint(unsigned char* output, const unsigned char* x32, const unsigned char* y32, void*) {
    output[0] = static_cast<uint8_t>(0x02 | (y32[31] & 1));
    std::copy(x32, x32 + 32, output + 1);
    return 1;
}

}  // namespace

std::optional<PublicKeyBytes> PublicKeyOf(const uint8_t privateKey[32]) {
    secp256k1_pubkey point;
    if (secp256k1_ec_pubkey_create(Secp256k1Context(), &point, privateKey) != 1) return std::nullopt;
    return Serialize(point);
}

std::string PublicKeyFromPrivate(const SecretKey& privateKey) {
    std::optional<PublicKeyBytes> pub;
    if (!privateKey.empty()) pub = PublicKeyOf(privateKey.data());
    return pub ? base::HexEncode(pub->data(), pub->size()) : std::string();
}

std::optional<PublicKeyBytes> CompressPublicKey(const base::Bytes& publicKey) {
    secp256k1_pubkey point;
    if (!ParsePublicKey(publicKey, point)) return std::nullopt;
    return Serialize(point);
}

bool SharedPoint(const uint8_t privateKey[32], const base::Bytes& publicKey, PublicKeyBytes& shared) {
    secp256k1_pubkey point;
    if (ParsePublicKey(publicKey, point) &&
        secp256k1_ecdh(Secp256k1Context(), shared.data(), &point, privateKey, CompressedPoint, nullptr) == 1)
        return true;
    OPENSSL_cleanse(shared.data(), shared.size());
    return false;
}

std::string AddressFromPublicKey(const std::string& publicKeyHex) {
    const base::Bytes pub = base::HexDecode(publicKeyHex);
    if (pub.size() != 33) return {};
    return EncodeAddress(kMainNetP2pkh, base::Hash160Of(pub.data(), pub.size()));
}

std::optional<RawSignature> SignDigestRaw(const SecretKey& privateKey, const base::Hash256& digest) {
    const std::optional<RecoverableSignature> sig = SignDigestRecoverable(privateKey, digest);
    if (!sig) return std::nullopt;
    return sig->signature;
}

// RFC 6979 nonces with 32 fresh random bytes mixed in: two signatures of the
// same digest differ, and a weak random source alone cannot leak the key.
// libsecp256k1 gives s in the lower half of the group order and the recovery
// id that matches it.
std::optional<RecoverableSignature> SignDigestRecoverable(const SecretKey& privateKey, const base::Hash256& digest) {
    Secret<32> entropy;
    if (privateKey.empty() || RAND_priv_bytes(entropy.bytes.data(), static_cast<int>(entropy.bytes.size())) != 1)
        return std::nullopt;
    const secp256k1_context* ctx = Secp256k1Context();
    secp256k1_ecdsa_recoverable_signature sig;
    if (secp256k1_ecdsa_sign_recoverable(ctx, &sig, digest.data(), privateKey.data(), secp256k1_nonce_function_rfc6979,
                                         entropy.bytes.data()) != 1)
        return std::nullopt;
    std::array<uint8_t, 64> compact{};
    RecoverableSignature out;
    secp256k1_ecdsa_recoverable_signature_serialize_compact(ctx, compact.data(), &out.recoveryId, &sig);
    std::copy(compact.begin(), compact.begin() + 32, out.signature.r.begin());
    std::copy(compact.begin() + 32, compact.end(), out.signature.s.begin());
    return out;
}

base::Bytes EncodeDerSignature(const RawSignature& signature) {
    base::Bytes out{0x30, 0x00};
    AppendDerInteger(signature.r, out);
    AppendDerInteger(signature.s, out);
    out[1] = static_cast<uint8_t>(out.size() - 2);
    return out;
}

base::Bytes SignDigest(const SecretKey& privateKey, const base::Hash256& digest) {
    const std::optional<RawSignature> sig = SignDigestRaw(privateKey, digest);
    return sig ? EncodeDerSignature(*sig) : base::Bytes();
}

bool VerifyDigest(const base::Bytes& publicKey, const base::Hash256& digest, const base::Bytes& derSignature) {
    if (publicKey.size() != 33 || derSignature.empty()) return false;
    const secp256k1_context* ctx = Secp256k1Context();
    secp256k1_pubkey point;
    secp256k1_ecdsa_signature sig;
    if (!ParsePublicKey(publicKey, point) ||
        secp256k1_ecdsa_signature_parse_der(ctx, &sig, derSignature.data(), derSignature.size()) != 1)
        return false;
    // libsecp256k1 verifies low S only; a high-S signature is as valid here.
    secp256k1_ecdsa_signature_normalize(ctx, &sig, &sig);
    return secp256k1_ecdsa_verify(ctx, &sig, digest.data(), &point) == 1;
}

std::optional<PublicKeyBytes> RecoverPublicKey(const base::Hash256& digest, const RawSignature& signature,
                                               int recoveryId) {
    if (recoveryId < 0 || recoveryId > 3) return std::nullopt;
    std::array<uint8_t, 64> compact{};
    std::copy(signature.r.begin(), signature.r.end(), compact.begin());
    std::copy(signature.s.begin(), signature.s.end(), compact.begin() + 32);
    // Parsing refuses r or s not below n, recovery refuses zero and an x of R
    // (r, plus n for ids 2 and 3) that is no field element or on no point.
    const secp256k1_context* ctx = Secp256k1Context();
    secp256k1_ecdsa_recoverable_signature sig;
    secp256k1_pubkey point;
    if (secp256k1_ecdsa_recoverable_signature_parse_compact(ctx, &sig, compact.data(), recoveryId) != 1 ||
        secp256k1_ecdsa_recover(ctx, &point, &sig, digest.data()) != 1)
        return std::nullopt;
    return Serialize(point);
}

}  // namespace wallet
