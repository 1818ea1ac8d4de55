// The tape's serialised form, its hash and the run seed.
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "game/run_driver.h"
#include "game/tape.h"

namespace game {
namespace {

// Checks the input tape's byte form, its parser, the cap on entries, the hash of a tape written as
// hex, and the run seed taken from an entry id. Each test builds a tape with ResetTape and
// AppendTapeEntry. It then either compares SerializeTape's hex with a fixed text or parses the
// bytes back with ParseSerializedTape. Parse failures are told apart by their error kind and by a
// fragment of their message.
constexpr const char* kExampleHex = "01022800280001000000983a0000ff";

TEST(Tape, SerialisesTheEndMarkerExample) {
    InputTape tape;
    // One end-of-run entry at time 15000, after a reset with 40 and 40, gives the fixed example
    // text; the hash test below reuses these same bytes.
    ResetTape(tape, 40, 40);
    AppendTapeEntry(tape, 15000, kCodeEndOfRun);
    EXPECT_EQ(base::HexEncode(SerializeTape(tape)), kExampleHex);

    ResetTape(tape, 18, 18);
    // With no entries the output is the header alone, ten bytes or twenty hex digits.
    EXPECT_EQ(base::HexEncode(SerializeTape(tape)), "01021200120000000000");  // header only
}

TEST(Tape, ParsesWhatItSerialises) {
    InputTape tape;
    ResetTape(tape, 33, 33);
    const int32_t codes[] = {1, 9, 2, 10, 7, 8, -1};
    // Times step by 16 from a base whose four bytes all differ, so a swapped byte order in the
    // time field would change the values read back. The codes include -1, so a signed code must
    // survive the round trip.
    for (int i = 0; i < 7; ++i) AppendTapeEntry(tape, 16u * i + 0x01020300u, codes[i]);
    const base::Result<InputTape> back = ParseSerializedTape(SerializeTape(tape));
    ASSERT_TRUE(back) << back.message();
    EXPECT_EQ(back->cols, 33);
    ASSERT_EQ(back->entries.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(back->entries[i].time, 16u * i + 0x01020300u);
        EXPECT_EQ(back->entries[i].code, codes[i]);
    }
}

TEST(Tape, RejectsMalformedSerialisations) {
    const struct {
        const char* hex;
        const char* why;
    } cases[] = {
        {"010228002800010000", "shorter than its 10-byte header"},
        {"02022800280000000000", "version"},
        {"01032800280000000000", "format"},
        {"01022800280001000000983a0000", "length"},    // one entry announced, four bytes given
        {"01022800280000000000ff", "length"},          // trailing byte
        {"010228002800410d0300", "more than 200000"},  // 200001 entries announced
    };
    for (const auto& c : cases) {
        // Every case must fail as Invalid, and its message must contain the case's why fragment,
        // so each check is matched to its own cause.
        const base::Result<InputTape> tape = ParseSerializedTape(base::HexDecode(c.hex));
        ASSERT_FALSE(tape) << c.hex;
        EXPECT_EQ(tape.kind(), base::ErrorKind::Invalid) << c.hex;
        EXPECT_NE(tape.message().find(c.why), std::string::npos) << c.hex << ": " << tape.message();
    }
}

TEST(Tape, StopsRecordingAtTheCap) {
    InputTape tape;
    ResetTape(tape, 18, 18);
    // Exactly kMaxTapeEntries appends succeed. The next one returns false and leaves the size
    // unchanged, even when it carries the end-of-run code.
    for (size_t i = 0; i < kMaxTapeEntries; ++i) ASSERT_TRUE(AppendTapeEntry(tape, 16 * i, kCodeShot));
    EXPECT_FALSE(AppendTapeEntry(tape, 0, kCodeEndOfRun));
    EXPECT_EQ(tape.entries.size(), kMaxTapeEntries);
}

TEST(TapeHash, TrimsLowerCasesAndRejectsBrokenHex) {
    const std::string clean = TapeHash(kExampleHex);
    EXPECT_EQ(clean, "3c01dc081a4329cfe3f409773eabcbbbb797dd6ebc3cbf6ffb456fb0f175ec31");
    // A trailing newline, a leading space and tab, CRLF and upper-case digits all hash the same as
    // the clean text.
    EXPECT_EQ(TapeHash(std::string(kExampleHex) + "\n"), clean);
    EXPECT_EQ(TapeHash(" \t01022800280001000000983A0000FF\r\n"), clean);
    // Broken hex gives the empty string instead of a hash.
    EXPECT_EQ(TapeHash("01022"), "");   // odd length
    EXPECT_EQ(TapeHash("0102zz"), "");  // not hex
    EXPECT_EQ(TapeHash("01 02"), "");   // inner space is not trimmed
    // Whitespace alone trims to nothing, yet it still gets a 64-digit hash, unlike the broken
    // cases.
    EXPECT_EQ(TapeHash("  \n"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(RunSeed, ComesFromTheTrimmedLowerCaseEntryId) {
    const char* txid = "4a5e1e4baab89f3a32518a88c31bc87f618f76673e2cc77ab2127b7afdeda33b";
    // The id is trimmed and lower-cased before the seed is derived, so both spellings give the
    // same seed.
    EXPECT_EQ(RunSeed(txid), 1363298294u);
    EXPECT_EQ(RunSeed(" 4A5E1E4BAAB89F3A32518A88C31BC87F618F76673E2CC77AB2127B7AFDEDA33B\n"), 1363298294u);
}

}  // namespace
}  // namespace game
