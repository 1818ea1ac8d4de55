// Data pushes of the script language: how a push is written (the shortest of
// a length byte below 76, or 4c, 4d or 4e with a 1, 2 or 4-byte little-endian
// length) and how one is read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/bytes.h"

namespace base {

inline constexpr uint8_t kOpFalse = 0x00;
inline constexpr uint8_t kOpPushData1 = 0x4c;
inline constexpr uint8_t kOpPushData2 = 0x4d;
inline constexpr uint8_t kOpPushData4 = 0x4e;
inline constexpr uint8_t kOpReturn = 0x6a;

// Appends one push of `data` to `script`.
void AppendPush(Bytes& script, const uint8_t* data, size_t size);
inline void AppendPush(Bytes& script, const Bytes& data) { AppendPush(script, data.data(), data.size()); }

// Where one push's data lies in its script.
struct PushSpan {
    size_t offset = 0;
    size_t size = 0;
};

// The push whose opcode stands at `at`; `at` then points past its data.
// Nothing (and `at` unspecified) when the opcode is no push or the length or
// the data would run past the end of the script.
std::optional<PushSpan> ReadPush(const Bytes& script, size_t& at);

}  // namespace base
