/*
 * Signs text in the Bitcoin signed-message format and converts between bytes and base64.
 * MessageDigest frames the message after the magic prefix with length prefixes and double-SHA256
 * hashes it. MessageSign signs that digest recoverably and base64-encodes a header byte, r and s:
 * 65 bytes in all.
 */
#include "message_sign.h"

#include <openssl/evp.h>

#include "base/bytes.h"
#include "base/hash.h"
#include "wallet/keys.h"

namespace wallet {
namespace {

constexpr char kMagic[] = "Bitcoin Signed Message:\n";
constexpr uint8_t kCompressedHeader = 31;  // 27 + 4: the key is compressed

}  // namespace

std::optional<base::Hash256> MessageDigest(const std::string& message) {
    if (message.size() > kMaxSignedMessageSize) return std::nullopt;
    base::Bytes buffer;
    buffer.reserve(1 + sizeof kMagic + 3 + message.size());
    // The magic's own length, 24, goes first as a single byte, without the terminating NUL.
    buffer.push_back(static_cast<uint8_t>(sizeof kMagic - 1));
    buffer.insert(buffer.end(), kMagic, kMagic + sizeof kMagic - 1);
    // The message length uses Bitcoin's variable-length form: below 253 it is one byte, otherwise
    // 0xfd and two little-endian bytes, so 300 gives fd 2c 01.
    if (message.size() < 253) {
        buffer.push_back(static_cast<uint8_t>(message.size()));
    } else {
        buffer.push_back(0xfd);
        buffer.push_back(static_cast<uint8_t>(message.size() & 0xff));
        buffer.push_back(static_cast<uint8_t>(message.size() >> 8));
    }
    buffer.insert(buffer.end(), message.begin(), message.end());
    return base::Sha256d(buffer.data(), buffer.size());
}

std::string MessageSign(const SecretKey& privateKey, const std::string& message) {
    const std::optional<base::Hash256> digest = MessageDigest(message);
    if (!digest) return {};
    const std::optional<RecoverableSignature> sig = SignDigestRecoverable(privateKey, *digest);
    if (!sig) return {};
    // The header runs from 31 to 34, adding the recovery id 0 to 3, so a verifier knows which key
    // to recover and that it is compressed.
    base::Bytes compact{static_cast<uint8_t>(kCompressedHeader + sig->recoveryId)};
    compact.insert(compact.end(), sig->signature.r.begin(), sig->signature.r.end());
    compact.insert(compact.end(), sig->signature.s.begin(), sig->signature.s.end());
    return Base64Encode(compact);
}

std::string Base64Encode(const base::Bytes& bytes) {
    // The size rounds up to whole groups of four characters, so 5 bytes give 8 characters.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

base::Bytes Base64Decode(const std::string& text) {
    // Only whole groups of four characters are accepted; empty text gives empty bytes.
    if (text.empty() || text.size() % 4 != 0) return {};
    base::Bytes out(text.size() / 4 * 3);
    const int n =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return {};
    // EVP_DecodeBlock counts the padding as zero bytes.
    size_t size = static_cast<size_t>(n);
    // Each trailing '=' removes one byte. For example, "QQ==" comes back from EVP as 3 bytes and
    // is trimmed to 1.
    if (text.back() == '=') --size;
    if (text[text.size() - 2] == '=') --size;
    out.resize(size);
    return out;
}

}  // namespace wallet
