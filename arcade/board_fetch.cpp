/*
 * Turns record transaction ids into board results. Each id is fetched, its first score record must
 * name this game and carry a valid signature, and only the board's members plus a short tape are
 * kept. LookAtTransactions spreads the ids over a small thread pool through ForEachIndex; each
 * worker writes only its own slot, so results come back in id order without a lock.
 */
#include "arcade/board_fetch.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "arcade/board_sources.h"
#include "arcade/score_record.h"
#include "base/json_members.h"
#include "base/text.h"
#include "relay/fields.h"
#include "relay/record.h"

namespace arcade {
namespace {}  // namespace

nlohmann::json BoardFields(const nlohmann::json& record) {
    static const char* const kKept[] = {"protocol", "type",   "location",  "channel",  "handle",    "actor",
                                        "paymail",  "pubkey", "publicKey", "sig",      "signature", "game",
                                        "score",    "week",   "entry",     "pay_addr", "tape_hash", "ts"};
    nlohmann::json kept = nlohmann::json::object();
    // Members are copied as they stand, without checking their types; a key the record lacks is
    // simply absent from the result.
    for (const char* key : kKept)
        if (const auto it = record.find(key); it != record.end()) kept[key] = *it;
    return kept;
}

TxLook LookAtTransaction(const std::string& txid) {
    TxLook look;
    const TxFetch fetch = FetchTransaction(txid);
    // An id nobody knows is not worth a second look either.
    if (fetch.kind == TxFetch::Kind::Failed) return look;
    // An Unknown fetch also reaches this point with an empty tx, and since FindScoreRecord finds
    // nothing in a non-object, it ends as NoRecord.
    look.kind = TxLook::Kind::NoRecord;
    look.height = BlockHeightOf(fetch.tx);
    look.time = TimeOf(fetch.tx);
    std::optional<nlohmann::json> record = FindScoreRecord(fetch.tx);
    // The game and the signature come first: neither needs the directory.
    if (!record || base::LowerAscii(base::StringMember(*record, "game")) != kGameName ||
        !relay::CheckRecordSignature(*record))
        return look;
    look.kind = TxLook::Kind::Record;
    look.record = BoardFields(*record);
    const auto tape = record->find("tape");
    // 256u << 10 is 262144 hex characters; a tape that is longer or not a string is dropped here.
    if (tape != record->end() && tape->is_string() && tape->get_ref<const std::string&>().size() <= kKeptTapeHex)
        look.record["tape"] = *tape;
    return look;
}

void ForEachIndex(size_t count, int threads, const std::function<void(size_t)>& work) {
    std::atomic<size_t> next{0};
    auto run = [&] {
        // Each thread claims an index with an atomic post-increment, so every index from 0 to
        // count-1 runs exactly once; a claim past count ends that thread.
        for (size_t i = next++; i < count; i = next++) work(i);
    };
    // Worked example: with count 10 and threads 4, min(10, 4) - 1 gives 3 helpers plus the caller.
    // Threads of 0 or less count as 1, which means no helpers. Count 0 is handled first to keep
    // min(0, ..) - 1 from wrapping around.
    const size_t helpers = count == 0 ? 0 : std::min(count, static_cast<size_t>(std::max(threads, 1))) - 1;
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i) {
        try {
            pool.emplace_back(run);
        } catch (const std::system_error&) {
            break;  // fewer helpers; this thread still takes every index left
        }
    }
    run();
    // Joining before return keeps `next` and `work`, which the helpers reference, alive until
    // every helper is done.
    for (std::thread& t : pool) t.join();
}

std::vector<TxLook> LookAtTransactions(const std::vector<std::string>& ids, int threads) {
    std::vector<TxLook> looks(ids.size());
    ForEachIndex(ids.size(), threads, [&](size_t i) { looks[i] = LookAtTransaction(ids[i]); });
    return looks;
}

}  // namespace arcade
