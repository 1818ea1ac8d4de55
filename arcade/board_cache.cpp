/*
 * Keeps what board loads learned about transactions in a JSON file in the data folder, so a later
 * load need not fetch or replay them again. ReadBoardCache accepts the file only when its host
 * matches the configured platform host and its version equals kCacheVersion, and it skips any item
 * whose txid is not hex or which is not an object. WriteBoardCache writes the same shape back.
 * Each item holds height and time, and for a score record it also holds the record without its
 * tape, the tape's outcome and the settled entry facts. The helpers map those facts to JSON and
 * back, with null standing for not known yet.
 */
#include "arcade/board_cache.h"

#include "base/bytes.h"
#include "base/json_members.h"
#include "config/config.h"
#include "wallet/pairing/data_folder.h"

namespace arcade {
namespace {

using Json = nlohmann::json;

// A file of any other version is ignored whole, so a change to the stored shape needs a new number
// here.
constexpr int kCacheVersion = 2;

Json TapeJson(const TapeFacts& tape) {
    switch (tape.kind) {
        case TapeFacts::Kind::HashMismatch:
            return "hash_mismatch";
        case TapeFacts::Kind::Unreadable:
            return "unreadable";
        case TapeFacts::Kind::Replayed:
            return Json{{"replayed", tape.replayed}, {"warnings", tape.warnings}};
        case TapeFacts::Kind::Unchecked:
            break;
    }
    return nullptr;
}

TapeFacts TapeFrom(const Json& json) {
    TapeFacts tape;
    // Null, any other string, or an object without an integer "replayed" reads back as Unchecked,
    // so that tape is replayed again.
    if (json == "hash_mismatch") tape.kind = TapeFacts::Kind::HashMismatch;
    if (json == "unreadable") tape.kind = TapeFacts::Kind::Unreadable;
    if (json.is_object()) {
        const std::optional<int64_t> replayed = base::IntegerMember(json, "replayed");
        if (!replayed) return tape;
        tape.kind = TapeFacts::Kind::Replayed;
        tape.replayed = *replayed;
        // A missing "warnings" flag reads as true.
        tape.warnings = base::BoolMember(json, "warnings", true);
    }
    return tape;
}

Json EntryJson(const EntryFacts& entry) {
    // Unsettled facts are written as null, so they are looked up again on the next load.
    if (!IsSettled(entry)) return nullptr;
    if (entry.kind == EntryFacts::Kind::Unpaid) return "unpaid";
    return Json{{"height", entry.height}, {"time", entry.time}};
}

EntryFacts EntryFrom(const Json& json) {
    EntryFacts entry;
    if (json == "unpaid") entry.kind = EntryFacts::Kind::Unpaid;
    if (json.is_object()) {
        const std::optional<int64_t> height = base::IntegerMember(json, "height");
        const std::optional<int64_t> time = base::IntegerMember(json, "time");
        // A height below 1 or a missing time leaves the default EntryFacts, which is not treated
        // as paid.
        if (!height || *height < 1 || !time) return entry;
        entry = {EntryFacts::Kind::Paid, *height, *time};
    }
    return entry;
}

}  // namespace

std::string BoardCachePath() { return wallet::pairing::DataFolder() + "/wyrmstrike_board.json"; }

BoardCacheFile ReadBoardCache() {
    BoardCacheFile cache;
    const Json file = wallet::pairing::ReadJsonFile(BoardCachePath());
    // A cache made against another platform host is discarded, not mixed in.
    if (!file.is_object() || base::StringMember(file, "host") != config::GetConfig().platformHost) return cache;
    const auto version = file.find("version");
    if (version == file.end() || *version != kCacheVersion) return cache;
    const auto txs = file.find("txs");
    if (txs == file.end() || !txs->is_object()) return cache;
    for (const auto& [txid, item] : txs->items()) {
        if (!base::IsHexTxid(txid) || !item.is_object()) continue;
        CachedTx tx;
        const auto record = item.find("record");
        // An item without an object "record" counts as NoRecord, which LookAtPage treats as
        // settled and never fetches again.
        tx.look.kind = record != item.end() && record->is_object() ? TxLook::Kind::Record : TxLook::Kind::NoRecord;
        if (tx.look.kind == TxLook::Kind::Record) tx.look.record = *record;
        tx.look.height = base::LooseIntegerMember(item, "height");
        tx.look.time = base::LooseIntegerMember(item, "time");
        if (const auto tape = item.find("tape"); tape != item.end()) tx.tape = TapeFrom(*tape);
        if (const auto entry = item.find("entry"); entry != item.end()) tx.entry = EntryFrom(*entry);
        cache.txs[txid] = std::move(tx);
    }
    cache.best = base::StringMember(file, "best");
    return cache;
}

bool WriteBoardCache(const BoardCacheFile& cache) {
    Json txs = Json::object();
    for (const auto& [txid, tx] : cache.txs) {
        // Unfetched transactions are not stored, so a failed fetch is retried on the next load.
        if (tx.look.kind == TxLook::Kind::Unfetched) continue;
        Json item = {{"height", tx.look.height}, {"time", tx.look.time}};
        if (tx.look.kind == TxLook::Kind::Record) {
            Json record = tx.look.record;
            // The stored record has no tape. CheckCandidate then fetches the transaction again if
            // it must replay; the outcome is kept under "tape".
            record.erase("tape");
            item["record"] = std::move(record);
            if (tx.tape.kind != TapeFacts::Kind::Unchecked) item["tape"] = TapeJson(tx.tape);
            if (IsSettled(tx.entry)) item["entry"] = EntryJson(tx.entry);
        }
        txs[txid] = std::move(item);
    }
    const Json file = {{"version", kCacheVersion},
                       {"host", config::GetConfig().platformHost},
                       {"best", cache.best},
                       {"txs", std::move(txs)}};
    return wallet::pairing::WriteJsonFile(BoardCachePath(), file, true);
}

}  // namespace arcade
