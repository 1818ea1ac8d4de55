/*
 * Verifies a writer's signature over a text. The key and signature texts are decoded leniently,
 * and the key is brought to compressed form. The raw r and s are re-encoded as DER for the
 * wallet's verifier. The signature is then tried against three digests of the text, and one match
 * is enough.
 */
#include "relay/message_signature.h"

#include <algorithm>
#include <array>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/text.h"
#include "relay/fields.h"
#include "wallet/keys.h"
#include "wallet/message_sign.h"
#include "wallet/transaction.h"

namespace relay {
namespace {

constexpr char kMagic[] = "Bitcoin Signed Message:\n";

// The signed-message digest for a text of any length (the wallet's signer
// stops at 65535 bytes; a reader has no such limit).
base::Hash256 SignedMessageDigest(const std::string& text) {
    base::Bytes buffer;
    // The layout is one length byte for the magic, the magic without its terminating zero, the
    // text length as a compact size of at most 9 bytes, and then the text; a 300-byte text gets
    // the prefix fd 2c 01.
    buffer.reserve(1 + sizeof kMagic + 9 + text.size());
    buffer.push_back(static_cast<uint8_t>(sizeof kMagic - 1));
    buffer.insert(buffer.end(), kMagic, kMagic + sizeof kMagic - 1);
    wallet::AppendCompactSize(buffer, text.size());
    buffer.insert(buffer.end(), text.begin(), text.end());
    return base::Sha256d(buffer.data(), buffer.size());
}

bool IsBase64Letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::optional<base::Bytes> DecodeKeyHex(std::string_view text) {
    std::string digits = base::TrimSpace(text);
    // Only the prefix is removed, after trimming; the byte count of the key is left for the caller
    // to judge.
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.erase(0, 2);
    if (digits.empty() || digits.size() % 2 != 0) return std::nullopt;
    base::Bytes bytes = base::HexDecode(digits);
    if (bytes.size() * 2 != digits.size()) return std::nullopt;
    return bytes;
}

std::optional<base::Bytes> DecodeBase64Lenient(std::string_view text) {
    std::string letters;
    letters.reserve(text.size());
    for (char c : text) {
        if (c == '=' || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') continue;
        if (!IsBase64Letter(c)) return std::nullopt;
        letters += c;
    }
    // Dropping "=" and blanks first lets padding be missing or misplaced. A remainder of 1 letter
    // cannot encode a byte, so it fails, while 2 or 3 are padded back: 7 letters get one "=" and
    // yield 5 bytes.
    if (letters.empty() || letters.size() % 4 == 1) return std::nullopt;
    while (letters.size() % 4 != 0) letters += '=';
    base::Bytes bytes = wallet::Base64Decode(letters);
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

bool VerifyMessageSignature(const std::string& text, const std::string& publicKeyHex,
                            const std::string& signatureBase64) {
    const std::optional<base::Bytes> key = DecodeKeyHex(publicKeyHex);
    const std::optional<wallet::PublicKeyBytes> point = key ? wallet::CompressPublicKey(*key) : std::nullopt;
    const std::optional<base::Bytes> signature = DecodeBase64Lenient(signatureBase64);
    if (!point || !signature || (signature->size() != 64 && signature->size() != 65)) return false;

    wallet::RawSignature raw;
    // Taking the last 64 bytes covers both lengths: a 65-byte signature skips its header byte, and
    // a 64-byte one starts at its first byte.
    const auto rs = signature->end() - 64;  // a 65-byte form starts with a header byte
    std::copy(rs, rs + 32, raw.r.begin());
    std::copy(rs + 32, rs + 64, raw.s.begin());
    const base::Bytes der = wallet::EncodeDerSignature(raw);
    if (der.empty()) return false;

    const base::Bytes compressed(point->begin(), point->end());
    // The signed-message digest comes first, then SHA-256 and SHA-256d of the bare text; any_of
    // stops at the first digest that verifies.
    const std::array<base::Hash256, 3> digests = {
        SignedMessageDigest(text), base::Sha256(text),
        base::Sha256d(reinterpret_cast<const uint8_t*>(text.data()), text.size())};
    return std::any_of(digests.begin(), digests.end(),
                       [&](const base::Hash256& digest) { return wallet::VerifyDigest(compressed, digest, der); });
}

}  // namespace relay
