#include "relay/data_push.h"

#include "wallet/hex.h"

namespace relay {
namespace {

constexpr uint8_t kOpFalse = 0x00;
constexpr uint8_t kOpReturn = 0x6a;
constexpr uint8_t kOpPushData1 = 0x4c;
constexpr uint8_t kOpPushData2 = 0x4d;
constexpr uint8_t kOpPushData4 = 0x4e;

// `count` bytes little-endian at `at`, or nothing when the script ends first.
std::optional<size_t> ReadLength(const qx::Bytes& script, size_t at, size_t count) {
    if (script.size() - at < count) return std::nullopt;
    size_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= static_cast<size_t>(script[at + i]) << (8 * i);
    return value;
}

}  // namespace

std::optional<std::string> ExtractDataPush(std::string_view scriptHex) {
    if (scriptHex.size() < 4 || scriptHex.size() % 2 != 0) return std::nullopt;
    const qx::Bytes script = qx::HexDecode(scriptHex);
    if (script.size() * 2 != scriptHex.size()) return std::nullopt;

    size_t at = 0;
    if (script[at] == kOpFalse) ++at;
    if (at >= script.size() || script[at] != kOpReturn) return std::nullopt;
    ++at;
    if (at >= script.size()) return std::nullopt;
    const uint8_t op = script[at++];
    std::optional<size_t> length;
    if (op < kOpPushData1) {
        length = op;
    } else if (op == kOpPushData1) {
        length = ReadLength(script, at, 1);
        at += 1;
    } else if (op == kOpPushData2) {
        length = ReadLength(script, at, 2);
        at += 2;
    } else if (op == kOpPushData4) {
        // A long run's tape does not fit a two-byte length; the writer's
        // push then carries four.
        length = ReadLength(script, at, 4);
        at += 4;
        if (length && *length > kMaxRecordBytes) return std::nullopt;
    }
    if (!length || *length == 0 || at > script.size() || script.size() - at < *length) return std::nullopt;
    return std::string(script.begin() + static_cast<std::ptrdiff_t>(at),
                       script.begin() + static_cast<std::ptrdiff_t>(at + *length));
}

}  // namespace relay
