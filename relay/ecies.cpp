/*
 * Implements the two encryptions of a direct message. EciesEncryptHex draws an ephemeral secp256k1
 * key and multiplies it with the recipient's point. It hashes the shared point with SHA-512 and
 * splits the 64 bytes into IV, AES-128 key and HMAC key. The output is magic, ephemeral key,
 * ciphertext and a tag over all three. AesCbcEncryptHex encrypts a part under a given 32-byte key
 * with a fresh IV. Both use CbcEncrypt, and each secret buffer is a Secret that is cleansed when
 * it leaves scope.
 */
#include "relay/ecies.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <memory>

#include "base/bytes.h"
#include "base/hash.h"
#include "wallet/keys.h"

namespace relay {
namespace {

constexpr char kMagic[] = "BIE1";
// A random 32 bytes outside [1, n-1] is drawn again, up to this many times, before the wrap gives
// up.
constexpr int kEphemeralDraws = 8;

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Wipes a fixed buffer on every way out of a scope.
template <size_t N>
struct Secret {
    std::array<uint8_t, N> bytes{};
    ~Secret() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

bool CbcEncrypt(const EVP_CIPHER* cipher, const uint8_t* key, const uint8_t* iv, const uint8_t* data, size_t size,
                base::Bytes& out) {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex2(ctx.get(), cipher, key, iv, nullptr) != 1) return false;
    const size_t start = out.size();
    // This leaves room for the data plus one full block, the most that PKCS#7 padding can add: 20
    // bytes need 32, and 32 bytes need 48.
    out.resize(start + size + 16);
    int written = 0, last = 0;
    if (EVP_EncryptUpdate(ctx.get(), out.data() + start, &written, data, static_cast<int>(size)) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + start + written, &last) != 1)
        return false;
    // The buffer shrinks to what was actually written, keeping the bytes that were in `out` before
    // `start`, such as the magic and ephemeral key, or the IV.
    out.resize(start + static_cast<size_t>(written + last));
    return true;
}

// Recipient key text as bytes: blanks removed, "0x" dropped, either case.
base::Bytes RecipientKeyBytes(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') digits += c;
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.erase(0, 2);
    return base::HexDecode(digits);
}

// A random private key (in [1, n-1]) and its public key; false when the
// random source fails or every draw was out of range.
bool DrawEphemeral(Secret<32>& k, wallet::PublicKeyBytes& publicKey) {
    for (int draw = 0; draw < kEphemeralDraws; ++draw) {
        if (RAND_priv_bytes(k.bytes.data(), static_cast<int>(k.bytes.size())) != 1) return false;
        if (const std::optional<wallet::PublicKeyBytes> pub = wallet::PublicKeyOf(k.bytes.data())) {
            publicKey = *pub;
            return true;
        }
    }
    return false;
}

}  // namespace

bool EciesEncryptHex(const base::Bytes& plaintext, const std::string& recipientPublicKeyHex, std::string* out) {
    const base::Bytes recipient = RecipientKeyBytes(recipientPublicKeyHex);
    // 33 bytes is a compressed point and 65 an uncompressed one; any other length is refused
    // before any randomness is drawn.
    if (recipient.size() != 33 && recipient.size() != 65) return false;

    Secret<32> k;
    wallet::PublicKeyBytes ephemeral{};
    if (!DrawEphemeral(k, ephemeral)) return false;
    // S = k * R, compressed.
    Secret<33> shared;
    if (!wallet::SharedPoint(k.bytes.data(), recipient, shared.bytes)) return false;

    // SHA-512 of the shared point: IV, AES key, MAC key.
    Secret<64> h;
    unsigned int hashSize = 0;
    if (EVP_Digest(shared.bytes.data(), shared.bytes.size(), h.bytes.data(), &hashSize, EVP_sha512(), nullptr) != 1 ||
        hashSize != h.bytes.size())
        return false;

    base::Bytes message(kMagic, kMagic + 4);
    message.insert(message.end(), ephemeral.begin(), ephemeral.end());
    // Bytes 16..31 of the hash are the AES key and bytes 0..15 the IV. The ciphertext is appended
    // after the magic and the ephemeral key.
    if (!CbcEncrypt(EVP_aes_128_cbc(), h.bytes.data() + 16, h.bytes.data(), plaintext.data(), plaintext.size(),
                    message))
        return false;
    std::array<uint8_t, 32> tag{};
    size_t tagSize = 0;
    // The tag uses hash bytes 32..63 as its key, covers magic, ephemeral key and ciphertext
    // together, and is appended last.
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, h.bytes.data() + 32, 32, message.data(), message.size(),
                   tag.data(), tag.size(), &tagSize) ||
        tagSize != tag.size())
        return false;
    message.insert(message.end(), tag.begin(), tag.end());
    *out = base::HexEncode(message);
    return true;
}

std::string AesCbcEncryptHex(const std::string& plaintext, const base::Bytes& key32) {
    if (key32.size() != 32) return {};
    std::array<uint8_t, 16> iv{};
    if (RAND_bytes(iv.data(), static_cast<int>(iv.size())) != 1) return {};
    base::Bytes out(iv.begin(), iv.end());
    if (!CbcEncrypt(EVP_aes_256_cbc(), key32.data(), iv.data(), reinterpret_cast<const uint8_t*>(plaintext.data()),
                    plaintext.size(), out))
        return {};
    return base::HexEncode(out);
}

}  // namespace relay
