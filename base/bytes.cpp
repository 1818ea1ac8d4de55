/*
 * Converts between bytes and hex text. HexDecode sizes a buffer from the text and hands it to
 * HexDecodeTo, which checks the length and every digit through HexDigit (0..15, or -1).
 */
#include "base/bytes.h"

namespace base {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string HexEncode(const uint8_t* data, size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(size * 2, '0');
    for (size_t i = 0; i < size; ++i) {
        // High nibble first: 0xA7 becomes "a7".
        out[2 * i] = kDigits[data[i] >> 4];
        out[2 * i + 1] = kDigits[data[i] & 15];
    }
    return out;
}

Bytes HexDecode(std::string_view text) {
    // For odd text, such as 5 characters, the buffer holds 2 bytes, so the length check (4 ≠ 5)
    // fails and {} is returned.
    Bytes out(text.size() / 2);
    if (!HexDecodeTo(text, out.data(), out.size())) return {};
    return out;
}

bool HexDecodeTo(std::string_view text, uint8_t* out, size_t size) {
    if (text.size() != 2 * size) return false;
    for (size_t i = 0; i < size; ++i) {
        const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return true;
}

bool IsHexTxid(std::string_view txid) {
    if (txid.size() != 64) return false;
    for (char c : txid)
        if (HexDigit(c) < 0) return false;
    return true;
}

}  // namespace base
