// The input tape of a run: the field unit and every effective timed input, in
// order. Its serialised form travels in the score record so that anyone can
// replay the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace game {

enum TapeCode : int32_t {
    kCodeLeftDown = 1,
    kCodeLeftUp = 9,
    kCodeRightDown = 2,
    kCodeRightUp = 10,
    kCodeShot = 7,
    kCodeLaser = 8,
    kCodeEndOfRun = -1,
};

inline constexpr size_t kMaxTapeEntries = 200000;
inline constexpr uint8_t kTapeFormat = 2;
inline constexpr uint8_t kTapeSerialVersion = 1;
inline constexpr size_t kTapeHeaderBytes = 10;
inline constexpr size_t kTapeEntryBytes = 5;

struct TapeEntry {
    uint32_t time;  // ms on the run clock
    int32_t code;
};

struct InputTape {
    uint8_t format = kTapeFormat;
    uint16_t cols = 0;
    uint16_t rows = 0;
    std::vector<TapeEntry> entries;
};

bool IsKnownTapeCode(int32_t code);

// Empties the tape and writes a new header; the entry storage is reserved up
// front so that recording never allocates during play.
void ResetTape(InputTape& tape, int32_t cols, int32_t rows);
// Appends one entry; false (and nothing stored) once the tape is full.
bool AppendTapeEntry(InputTape& tape, uint64_t time, int32_t code);

base::Bytes SerializeTape(const InputTape& tape);
// Reads a serialised tape; bytes that are not one fail as Invalid, saying why.
base::Result<InputTape> ParseSerializedTape(const base::Bytes& bytes);

// SHA-256 of a tape given as hex text, as 64 lower-case digits; the text is
// trimmed of bytes 0..32 at both ends first. Text that is not whole bytes of
// hex hashes to the empty text; text that is empty after trimming hashes as
// zero bytes.
std::string TapeHash(std::string_view hex);

// Removes bytes 0..32 from both ends and lower-cases ASCII letters.
std::string TrimLower(std::string_view text);

}  // namespace game
