/*
 * Converts between bytes and Base58 text by repeated big-number base conversion. A 4-byte
 * double-SHA256 checksum and the P2PKH address form are layered on top. The Check functions add or
 * verify the checksum around the raw conversions, and the address functions put or check a
 * one-byte version in front of the 20-byte hash.
 */
#include "base58.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/hash.h"

namespace wallet {
namespace {

constexpr char kAlphabet[] = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
// The length bounds refuse an overlong string before any conversion work.
constexpr size_t kMinAddressLength = 26, kMaxAddressLength = 35;
constexpr uint8_t kMainNetP2pkh = 0x00;

int DigitValue(char c) {
    // The search stops at 58, so the terminating NUL of kAlphabet is not a digit and '\0' is
    // refused.
    const char* at = std::find(kAlphabet, kAlphabet + 58, c);
    return at == kAlphabet + 58 ? -1 : static_cast<int>(at - kAlphabet);
}

std::string EncodeBase58(const base::Bytes& bytes) {
    // Leading zero bytes carry no value in the number, so they are counted here and written as
    // '1', the zero digit.
    size_t zeros = 0;
    while (zeros < bytes.size() && bytes[zeros] == 0) ++zeros;
    // Base-58 digits of the number, least significant first.
    std::vector<uint8_t> digits;
    for (size_t i = zeros; i < bytes.size(); ++i) {
        int carry = bytes[i];
        for (uint8_t& d : digits) {
            // Multiplies the number so far by 256 and adds the byte, digit by digit. Each digit
            // times 256 plus the carry splits into a new digit and a carry, which stays small
            // enough for int.
            carry += d << 8;
            d = static_cast<uint8_t>(carry % 58);
            carry /= 58;
        }
        // A leftover carry becomes new most significant digits. Example: {0x00, 0x3A} gives one
        // '1' for the zero byte, and 58 becomes digits 1 and 0, written "21", so the result is
        // "121".
        for (; carry; carry /= 58) digits.push_back(static_cast<uint8_t>(carry % 58));
    }
    std::string out(zeros, '1');
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) out += kAlphabet[*it];
    return out;
}

std::optional<base::Bytes> DecodeBase58(const std::string& text) {
    size_t ones = 0;
    while (ones < text.size() && text[ones] == '1') ++ones;
    // Bytes of the number, least significant first.
    std::vector<uint8_t> bytes;
    for (size_t i = ones; i < text.size(); ++i) {
        // Any character outside the alphabet fails the whole decode.
        int carry = DigitValue(text[i]);
        if (carry < 0) return std::nullopt;
        for (uint8_t& b : bytes) {
            // The inverse step: the number so far times 58 plus the digit, kept as base-256 bytes.
            carry += b * 58;
            b = static_cast<uint8_t>(carry & 0xff);
            carry >>= 8;
        }
        for (; carry; carry >>= 8) bytes.push_back(static_cast<uint8_t>(carry & 0xff));
    }
    // Each leading '1' is one leading zero byte, matching EncodeBase58.
    base::Bytes out(ones, 0);
    out.insert(out.end(), bytes.rbegin(), bytes.rend());
    return out;
}

}  // namespace

std::string EncodeBase58Check(const base::Bytes& payload) {
    const base::Hash256 check = base::Sha256d(payload.data(), payload.size());
    base::Bytes full = payload;
    // Only the first 4 of the 32 hash bytes are appended.
    full.insert(full.end(), check.begin(), check.begin() + 4);
    return EncodeBase58(full);
}

std::optional<base::Bytes> DecodeBase58Check(const std::string& text) {
    std::optional<base::Bytes> full = DecodeBase58(text);
    // Fewer than 4 bytes cannot hold a checksum.
    if (!full || full->size() < 4) return std::nullopt;
    const size_t size = full->size() - 4;
    const base::Hash256 check = base::Sha256d(full->data(), size);
    if (!std::equal(check.begin(), check.begin() + 4, full->begin() + size)) return std::nullopt;
    full->resize(size);
    return full;
}

std::string EncodeAddress(uint8_t version, const base::Hash160& hash) {
    base::Bytes payload{version};
    payload.insert(payload.end(), hash.begin(), hash.end());
    return EncodeBase58Check(payload);
}

std::optional<base::Hash160> DecodeAddress(const std::string& address) {
    if (address.size() < kMinAddressLength || address.size() > kMaxAddressLength) return std::nullopt;
    const std::optional<base::Bytes> payload = DecodeBase58Check(address);
    // Exactly 21 bytes, the version byte plus the 20-byte hash, with version 00; anything else is
    // refused.
    if (!payload || payload->size() != 21 || (*payload)[0] != kMainNetP2pkh) return std::nullopt;
    base::Hash160 hash{};
    std::copy(payload->begin() + 1, payload->end(), hash.begin());
    return hash;
}

}  // namespace wallet
