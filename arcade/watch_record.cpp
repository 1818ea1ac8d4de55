/*
 * Turns a transaction id into a run that can be watched. FetchWatchRecord checks the id, fetches
 * the transaction and finds its score record. ReadWatchRecord then checks the game name, the
 * signature, the tape's signed hash and the tape itself before taking the entry id, the score and
 * the writer's avatar key. The error kind tells what failed: Invalid for a malformed id, NotFound
 * for an unknown transaction or one without a score record, Unavailable when no service answered
 * in full, and Refused for a record that fails a check.
 */
#include "arcade/watch_record.h"

#include "arcade/avatars.h"
#include "arcade/board_sources.h"
#include "arcade/score_record.h"
#include "base/bytes.h"
#include "base/json_members.h"
#include "base/text.h"
#include "relay/record.h"

namespace arcade {
namespace {

base::Error Refused(const std::string& txid, const std::string& why) {
    return base::Fail(base::ErrorKind::Refused, "The record in " + txid + " cannot be watched: " + why);
}

}  // namespace

base::Result<WatchRecord> ReadWatchRecord(const std::string& txid, const nlohmann::json& record) {
    // The game name is compared lower-cased, so any casing of kGameName is accepted.
    if (base::LowerAscii(base::StringMember(record, "game")) != kGameName)
        return base::Fail(base::ErrorKind::NotFound, "Transaction " + txid + " holds no Wyrmstrike score record.");
    if (!relay::CheckRecordSignature(record))
        return Refused(txid, "its signature does not hold, so nobody can say who played it.");
    const std::string tapeHex = base::StringMember(record, "tape");
    // A tape that is empty after trimming is refused before any hashing.
    if (game::TrimLower(tapeHex).empty()) return Refused(txid, "it carries no tape.");
    // The signature covers the hash, not the tape: only the tape with the
    // signed hash is the run its writer played.
    const std::string hash = game::TapeHash(tapeHex);
    if (hash.empty() || hash != base::LowerAscii(base::StringMember(record, "tape_hash")))
        return Refused(txid, "its tape is not the one its signature stands for.");
    base::Result<game::InputTape> tape = game::ParseSerializedTape(base::HexDecode(game::TrimLower(tapeHex)));
    if (!tape) return Refused(txid, "its tape does not read (" + tape.message() + ").");

    WatchRecord watched;
    watched.txid = txid;
    watched.entry = base::StringMember(record, "entry");
    BoardEntry writer;
    writer.handle = base::StringMember(record, "handle");
    // Without a handle, the record's actor names the writer for the avatar key.
    if (writer.handle.empty()) writer.handle = base::StringMember(record, "actor");
    writer.paymail = base::StringMember(record, "paymail");
    writer.payAddr = base::StringMember(record, "pay_addr");
    watched.name = AvatarKey(writer);
    watched.score = base::LooseIntegerMember(record, "score");
    watched.tape = std::move(*tape);
    return watched;
}

base::Result<WatchRecord> FetchWatchRecord(const std::string& txid) {
    // The id is lower-cased before the hex check and the fetch. Only the error for a malformed id
    // shows the id as it was typed; the later errors show the lower-cased id.
    const std::string id = base::LowerAscii(txid);
    if (!base::IsHexTxid(id))
        return base::Fail(base::ErrorKind::Invalid,
                          "\"" + txid + "\" is not a transaction id: a record's id is 64 hex digits.");
    const TxFetch fetch = FetchTransaction(id);
    if (fetch.kind == TxFetch::Kind::Unknown)
        return base::Fail(
            base::ErrorKind::NotFound,
            "No service knows transaction " + id + ". Check the id, or try again once it has reached the network.");
    if (fetch.kind == TxFetch::Kind::Failed)
        return base::Fail(base::ErrorKind::Unavailable, "Transaction " + id +
                                                            " could not be fetched: neither the platform nor the "
                                                            "explorer answered in full. Try again in a moment.");
    const std::optional<nlohmann::json> record = FindScoreRecord(fetch.tx);
    if (!record)
        return base::Fail(base::ErrorKind::NotFound, "Transaction " + id + " holds no Wyrmstrike score record.");
    return ReadWatchRecord(id, *record);
}

}  // namespace arcade
