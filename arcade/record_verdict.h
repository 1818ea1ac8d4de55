// Whether a score record counts, and why not: the facts gathered about it
// (its tape, its entry payment, its place among the records naming the same
// entry, its writer) judged in one place, with the reason a person reads.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "arcade/entry_check.h"

namespace arcade {

enum class Verdict {
    Counted,
    UnpaidEntry,       // the entry is unknown, pays too little, or came after the record
    EntryReused,       // an earlier record names the same entry
    EntryTooOld,       // the entry is older than the week before the record's week
    ReplayMismatch,    // the tape replays to another score
    TapeWarnings,      // the tape holds what the game never records
    TapeUnreadable,    // the tape is not a serialised tape
    TapeHashMismatch,  // the tape is not the one the signed hash stands for
    BadSignature,      // the signature or the writer's directory key does not hold
    FrozenIdentity,    // the platform has frozen the writer
    NotChecked,        // something could not be fetched yet: asked again next load
};

// "counted", "unpaid entry", "replay gives 1200", ...
std::string VerdictText(Verdict verdict, int64_t replayed);

// What a record's tape says, once and for all: it depends on the record
// alone (entry id, tape, signed hash, score).
struct TapeFacts {
    enum class Kind { Unchecked, HashMismatch, Unreadable, Replayed };
    Kind kind = Kind::Unchecked;
    int64_t replayed = 0;
    bool warnings = false;  // the replay reported something the game never records
};

// Checks the tape of `record` (which must still hold its "tape"): its hash
// against the signed "tape_hash", then a replay from the record's entry id.
TapeFacts CheckTape(const nlohmann::json& record);

// Orders the records that name one entry: block height (records still in the
// mempool after all confirmed ones), then ts, then txid. Every client that
// sees the same chain picks the same first record.
struct EntryUse {
    int64_t height = 0;  // 0: in the mempool
    int64_t ts = 0;
    std::string txid;
};
bool UsedBefore(const EntryUse& a, const EntryUse& b);

struct RecordFacts {
    int64_t score = 0;
    int64_t week = 0;    // the record's week start
    int64_t height = 0;  // the record's block; 0 while in the mempool
    bool firstUse = true;
    bool writerOk = true;  // signature and directory key
    bool frozen = false;
    TapeFacts tape;
    EntryFacts entry;
};

// The verdict. The writer comes first, then the entry, then the tape: a
// record whose entry fails needs no replay (`tape` may stay Unchecked).
Verdict Judge(const RecordFacts& facts);

}  // namespace arcade
