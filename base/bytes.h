// Byte strings and their hexadecimal text: written as two lower-case digits
// per byte; read in either case. Odd-length text or any non-hex character
// reads as an empty result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base {

using Bytes = std::vector<uint8_t>;

std::string HexEncode(const uint8_t* data, size_t size);
inline std::string HexEncode(const Bytes& bytes) { return HexEncode(bytes.data(), bytes.size()); }
Bytes HexDecode(std::string_view text);
// Reads exactly 2 * size hex digits into `out` (no heap copy, for secrets);
// false, with `out` left partly written, on any other text.
bool HexDecodeTo(std::string_view text, uint8_t* out, size_t size);

// A transaction id as text: exactly 64 hexadecimal digits, either case.
bool IsHexTxid(std::string_view txid);

}  // namespace base
