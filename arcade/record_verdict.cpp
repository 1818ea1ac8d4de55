#include "arcade/record_verdict.h"

#include <tuple>

#include "base/bytes.h"
#include "base/json_members.h"
#include "base/text.h"
#include "game/replay.h"
#include "game/tape.h"

namespace arcade {
namespace {

constexpr int64_t kWeekSeconds = 7 * 86400;

}  // namespace

std::string VerdictText(Verdict verdict, int64_t replayed) {
    switch (verdict) {
        case Verdict::Counted:
            return "counted";
        case Verdict::UnpaidEntry:
            return "unpaid entry";
        case Verdict::EntryReused:
            return "entry reused";
        case Verdict::EntryTooOld:
            return "entry too old";
        case Verdict::ReplayMismatch:
            return "replay gives " + std::to_string(replayed);
        case Verdict::TapeWarnings:
            return "replay gives " + std::to_string(replayed) + " with tape warnings";
        case Verdict::TapeUnreadable:
            return "tape does not read";
        case Verdict::TapeHashMismatch:
            return "tape hash mismatch";
        case Verdict::BadSignature:
            return "bad signature";
        case Verdict::FrozenIdentity:
            return "frozen identity";
        case Verdict::NotChecked:
            break;
    }
    return "not checked yet";
}

TapeFacts CheckTape(const nlohmann::json& record) {
    TapeFacts facts;
    // The signature covers the hash, not the tape: only a tape with the
    // signed hash is the writer's.
    const std::string tapeHex = base::StringMember(record, "tape");
    const std::string hash = game::TapeHash(tapeHex);
    if (hash.empty() || hash != base::LowerAscii(base::StringMember(record, "tape_hash"))) {
        facts.kind = TapeFacts::Kind::HashMismatch;
        return facts;
    }
    const base::Result<game::InputTape> tape = game::ParseSerializedTape(base::HexDecode(game::TrimLower(tapeHex)));
    if (!tape) {
        facts.kind = TapeFacts::Kind::Unreadable;
        return facts;
    }
    const game::ReplayReport report = game::ReplayTape(base::StringMember(record, "entry"), *tape);
    facts.kind = TapeFacts::Kind::Replayed;
    facts.replayed = report.state.score;
    facts.warnings = !report.warnings.empty();
    return facts;
}

bool UsedBefore(const EntryUse& a, const EntryUse& b) {
    const int64_t ha = a.height > 0 ? a.height : INT64_MAX;
    const int64_t hb = b.height > 0 ? b.height : INT64_MAX;
    return std::tie(ha, a.ts, a.txid) < std::tie(hb, b.ts, b.txid);
}

Verdict Judge(const RecordFacts& f) {
    if (!f.writerOk) return Verdict::BadSignature;
    if (f.frozen) return Verdict::FrozenIdentity;
    switch (f.entry.kind) {
        case EntryFacts::Kind::Unchecked:
            return Verdict::NotChecked;
        case EntryFacts::Kind::Unknown:
        case EntryFacts::Kind::Unpaid:
            return Verdict::UnpaidEntry;
        case EntryFacts::Kind::Paid:
            break;
    }
    // A run cannot be recorded before it was paid for: an entry still in the
    // mempool under a mined record, or mined in a later block, did not pay
    // for this record's run.
    if (f.entry.height == 0 && f.height > 0) return Verdict::UnpaidEntry;
    if (f.entry.height > 0 && f.height > 0 && f.entry.height > f.height) return Verdict::UnpaidEntry;
    // A Sunday run recorded on Monday still counts; an entry from weeks ago
    // cannot pay for a run again. An entry in the mempool is recent.
    if (f.entry.height > 0 && f.entry.time < f.week - kWeekSeconds) return Verdict::EntryTooOld;
    if (!f.firstUse) return Verdict::EntryReused;
    // The replay comes last: only a paid, first use of an entry is worth it.
    switch (f.tape.kind) {
        case TapeFacts::Kind::Unchecked:
            return Verdict::NotChecked;
        case TapeFacts::Kind::HashMismatch:
            return Verdict::TapeHashMismatch;
        case TapeFacts::Kind::Unreadable:
            return Verdict::TapeUnreadable;
        case TapeFacts::Kind::Replayed:
            break;
    }
    if (f.tape.warnings) return Verdict::TapeWarnings;
    if (f.tape.replayed != f.score) return Verdict::ReplayMismatch;
    return Verdict::Counted;
}

}  // namespace arcade
