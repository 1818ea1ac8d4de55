/*
 * Records player inputs as timed codes and converts a tape to and from a compact little-endian
 * byte form. A tape is reset with its field size, filled by appends up to a fixed cap, then
 * written as a 10-byte header (version, format, cols, rows, entry count) followed by a 32-bit time
 * and one code byte per entry. Parsing checks that same layout before rebuilding the entries.
 * Separately, TapeHash turns hex text into the hex of its SHA-256 digest.
 */
#include "tape.h"

#include "base/bytes.h"
#include "base/hash.h"
#include "base/text.h"

namespace game {
namespace {

// Least significant byte first: 0x1234 is written as 34 12.
void PutU16(base::Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(base::Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The caller must have four readable bytes at p.
uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool IsKnownTapeCode(int32_t code) {
    switch (code) {
        case kCodeLeftDown:
        case kCodeLeftUp:
        case kCodeRightDown:
        case kCodeRightUp:
        case kCodeShot:
        case kCodeLaser:
        case kCodeEndOfRun:
            return true;
        default:
            return false;
    }
}

// Columns and rows are cut to 16 bits to fit the header. Reserving the cap up front means appends
// never reallocate.
void ResetTape(InputTape& tape, int32_t cols, int32_t rows) {
    tape.format = kTapeFormat;
    tape.cols = static_cast<uint16_t>(cols);
    tape.rows = static_cast<uint16_t>(rows);
    tape.entries.clear();
    tape.entries.reserve(kMaxTapeEntries);
}

// Once the cap is reached the entry is dropped and false is returned. Times are cut to 32 bits.
bool AppendTapeEntry(InputTape& tape, uint64_t time, int32_t code) {
    if (tape.entries.size() >= kMaxTapeEntries) return false;
    tape.entries.push_back({static_cast<uint32_t>(time), code});
    return true;
}

base::Bytes SerializeTape(const InputTape& tape) {
    base::Bytes out;
    out.reserve(kTapeHeaderBytes + kTapeEntryBytes * tape.entries.size());
    // This order fixes the offsets the parser reads: version 0, format 1, cols 2, rows 4, count 6.
    out.push_back(kTapeSerialVersion);
    out.push_back(tape.format);
    PutU16(out, tape.cols);
    PutU16(out, tape.rows);
    PutU32(out, static_cast<uint32_t>(tape.entries.size()));
    for (const TapeEntry& e : tape.entries) {
        PutU32(out, e.time);
        out.push_back(static_cast<uint8_t>(e.code & 0xff));  // the end marker -1 becomes ff
    }
    return out;
}

base::Result<InputTape> ParseSerializedTape(const base::Bytes& bytes) {
    auto fail = [](const char* why) { return base::Fail(base::ErrorKind::Invalid, why); };
    if (bytes.size() < kTapeHeaderBytes) return fail("tape is shorter than its 10-byte header");
    if (bytes[0] != kTapeSerialVersion) return fail("tape serialisation version is not 1");
    if (bytes[1] != kTapeFormat) return fail("tape format is not 2");
    const uint32_t count = GetU32(&bytes[6]);
    // Bounding the count before the length check keeps the size product small.
    if (count > kMaxTapeEntries) return fail("tape holds more than 200000 entries");
    // The length must equal the header plus exactly count whole entries, so truncated or padded
    // data fails.
    if (bytes.size() != kTapeHeaderBytes + kTapeEntryBytes * count)
        return fail("tape length does not match its entry count");
    InputTape tape;
    tape.format = bytes[1];
    tape.cols = GetU16(&bytes[2]);
    tape.rows = GetU16(&bytes[4]);
    tape.entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = &bytes[kTapeHeaderBytes + kTapeEntryBytes * i];
        // A 0xff byte restores the end marker; any other byte becomes a code from 0 to 254.
        const int32_t code = p[4] == 0xff ? static_cast<int32_t>(kCodeEndOfRun) : p[4];
        tape.entries.push_back({GetU32(p), code});
    }
    return tape;
}

// Bytes at or below 32 (space and control characters) are stripped from both ends before the case
// is lowered.
std::string TrimLower(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && static_cast<uint8_t>(text[begin]) <= 32) ++begin;
    while (end > begin && static_cast<uint8_t>(text[end - 1]) <= 32) --end;
    return base::LowerAscii(text.substr(begin, end - begin));
}

std::string TapeHash(std::string_view hex) {
    const std::string clean = TrimLower(hex);
    const base::Bytes bytes = base::HexDecode(clean);
    // Non-empty text that decodes to nothing is treated as bad hex and yields an empty string
    // instead of a hash.
    if (bytes.empty() && !clean.empty()) return {};
    const base::Hash256 digest = base::Sha256(bytes.data(), bytes.size());
    return base::HexEncode(digest.data(), digest.size());
}

}  // namespace game
