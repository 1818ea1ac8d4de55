/*
 * Script data pushes are written and parsed here. AppendPush picks the shortest prefix for the
 * data's size, then appends the data. ReadPush decodes one push at the caller's cursor and moves
 * the cursor past it, so repeated calls walk a script's pushes in order. ReadLength reads the
 * multi-byte length fields with bounds checks.
 */
#include "base/script_push.h"

namespace base {
namespace {

// `count` bytes little-endian at `at`, or nothing when the script ends first.
std::optional<size_t> ReadLength(const Bytes& script, size_t at, size_t count) {
    // The check uses subtraction so that at + count cannot overflow; at equal to the script's size
    // with a count of 0 still passes.
    if (at > script.size() || script.size() - at < count) return std::nullopt;
    size_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= static_cast<size_t>(script[at + i]) << (8 * i);
    return value;
}

}  // namespace

void AppendPush(Bytes& script, const uint8_t* data, size_t size) {
    // For example, 75 bytes take the single byte 4b, 76 bytes take 4c 4c, and 300 bytes take 4d 2c
    // 01.
    if (size < kOpPushData1) {
        script.push_back(static_cast<uint8_t>(size));
    } else if (size <= 0xff) {
        script.push_back(kOpPushData1);
        script.push_back(static_cast<uint8_t>(size));
    } else if (size <= 0xffff) {
        script.push_back(kOpPushData2);
        for (int i = 0; i < 2; ++i) script.push_back(static_cast<uint8_t>(size >> (8 * i)));
    } else {
        script.push_back(kOpPushData4);
        for (int i = 0; i < 4; ++i) script.push_back(static_cast<uint8_t>(uint64_t(size) >> (8 * i)));
    }
    script.insert(script.end(), data, data + size);
}

std::optional<PushSpan> ReadPush(const Bytes& script, size_t& at) {
    if (at >= script.size()) return std::nullopt;
    const uint8_t op = script[at++];
    size_t lengthBytes = 0;
    switch (op) {
        case kOpPushData1:
            lengthBytes = 1;
            break;
        case kOpPushData2:
            lengthBytes = 2;
            break;
        case kOpPushData4:
            lengthBytes = 4;
            break;
        default:
            // Opcodes below 4c are themselves the length, so kOpFalse is an empty push; any other
            // opcode above 4c is not a push.
            if (op > kOpPushData1) return std::nullopt;  // not a push
    }
    std::optional<size_t> length = op < kOpPushData1 ? std::optional<size_t>(op) : ReadLength(script, at, lengthBytes);
    if (!length) return std::nullopt;
    at += lengthBytes;
    // The subtraction cannot underflow here, because ReadLength already checked that at plus
    // lengthBytes stays within the script.
    if (script.size() - at < *length) return std::nullopt;
    const PushSpan span{at, *length};
    at += *length;
    return span;
}

}  // namespace base
