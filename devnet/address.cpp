/*
 * Converts main-network P2PKH addresses between Base58Check text and their 20-byte hash, builds
 * and recognises the matching locking script, and names a script's kind as an explorer would.
 * Decoding turns the text into a big-endian byte number and puts back one zero byte per leading
 * '1'. It then accepts only a 25-byte payload with version 0 whose last four bytes equal the start
 * of the double SHA-256 of the first 21. Encoding runs the same steps backwards, and ScriptType is
 * built on P2pkhOwner and IsDataScript.
 */
#include "devnet/address.h"

#include <algorithm>
#include <cstring>

namespace devnet {
namespace {

// A character's position in this string is its digit value, with '1' being 0.
constexpr char kAlphabet[] = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
// 1 version byte + 20 hash bytes + 4 checksum bytes.
constexpr size_t kPayloadSize = 25;  // version, hash, checksum
constexpr uint8_t kP2pkhVersion = 0x00;

int AlphabetIndex(char c) {
    const char* found = std::strchr(kAlphabet, c);
    // For '\0', strchr finds the string's terminator, so that character is excluded explicitly.
    return c != '\0' && found ? static_cast<int>(found - kAlphabet) : -1;
}

}  // namespace

std::optional<qx::Hash160> DecodeAddress(std::string_view text) {
    if (text.size() < 26 || text.size() > 35) return std::nullopt;
    // Big-endian base-256 accumulator; every digit multiplies it by 58.
    qx::Bytes number;
    // Leading '1's are zero digits that the arithmetic would lose; each stands for one zero byte.
    size_t leadingOnes = 0;
    while (leadingOnes < text.size() && text[leadingOnes] == '1') ++leadingOnes;
    for (size_t i = leadingOnes; i < text.size(); ++i) {
        int carry = AlphabetIndex(text[i]);
        if (carry < 0) return std::nullopt;
        // Multiplies the number by 58 and adds the digit, from the low byte up; for example, digit
        // values 1 then 1 give 1*58 + 1 = 59.
        for (auto it = number.rbegin(); it != number.rend(); ++it) {
            carry += 58 * *it;
            *it = static_cast<uint8_t>(carry & 0xff);
            carry >>= 8;
        }
        while (carry > 0) {
            number.insert(number.begin(), static_cast<uint8_t>(carry & 0xff));
            carry >>= 8;
        }
    }
    qx::Bytes payload(leadingOnes, 0);
    payload.insert(payload.end(), number.begin(), number.end());
    if (payload.size() != kPayloadSize || payload[0] != kP2pkhVersion) return std::nullopt;
    const qx::Hash256 check = qx::Sha256d(payload.data(), 21);
    if (!std::equal(check.begin(), check.begin() + 4, payload.begin() + 21)) return std::nullopt;
    qx::Hash160 hash{};
    std::copy(payload.begin() + 1, payload.begin() + 21, hash.begin());
    return hash;
}

std::string EncodeAddress(const qx::Hash160& hash) {
    qx::Bytes payload{kP2pkhVersion};
    payload.insert(payload.end(), hash.begin(), hash.end());
    const qx::Hash256 check = qx::Sha256d(payload.data(), payload.size());
    payload.insert(payload.end(), check.begin(), check.begin() + 4);

    // Version 0 makes the first byte zero, so every address this encodes begins with '1'.
    size_t leadingZeros = 0;
    while (leadingZeros < payload.size() && payload[leadingZeros] == 0) ++leadingZeros;
    // Little-endian base-58 digits, built by repeated multiply-and-add.
    std::vector<uint8_t> digits;
    for (size_t i = leadingZeros; i < payload.size(); ++i) {
        int carry = payload[i];
        for (uint8_t& digit : digits) {
            carry += 256 * digit;
            digit = static_cast<uint8_t>(carry % 58);
            carry /= 58;
        }
        while (carry > 0) {
            digits.push_back(static_cast<uint8_t>(carry % 58));
            carry /= 58;
        }
    }
    std::string text(leadingZeros, '1');
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) text.push_back(kAlphabet[*it]);
    return text;
}

qx::Bytes P2pkhScript(const qx::Hash160& hash) {
    qx::Bytes script{0x76, 0xa9, 0x14};
    script.insert(script.end(), hash.begin(), hash.end());
    script.push_back(0x88);
    script.push_back(0xac);
    return script;
}

std::optional<qx::Hash160> P2pkhOwner(const qx::Bytes& script) {
    if (script.size() != 25 || script[0] != 0x76 || script[1] != 0xa9 || script[2] != 0x14 || script[23] != 0x88 ||
        script[24] != 0xac) {
        return std::nullopt;
    }
    qx::Hash160 hash{};
    std::copy(script.begin() + 3, script.begin() + 23, hash.begin());
    return hash;
}

bool IsDataScript(const qx::Bytes& script) {
    if (!script.empty() && script[0] == 0x6a) return true;
    return script.size() >= 2 && script[0] == 0x00 && script[1] == 0x6a;
}

const char* ScriptType(const qx::Bytes& script) {
    if (P2pkhOwner(script)) return "pubkeyhash";
    if (IsDataScript(script)) return "nulldata";
    return "nonstandard";
}

}  // namespace devnet
