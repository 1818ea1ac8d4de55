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
namespace {

TxLook LookAt(const std::string& txid) {
    TxLook look;
    const std::optional<nlohmann::json> tx = FetchTransaction(txid);
    if (!tx) return look;
    look.kind = TxLook::Kind::NoRecord;
    std::optional<nlohmann::json> record = FindScoreRecord(*tx);
    // The game and the signature come first: neither needs the directory.
    if (!record || base::LowerAscii(base::StringMember(*record, "game")) != kGameName ||
        !relay::CheckRecordSignature(*record))
        return look;
    look.kind = TxLook::Kind::Record;
    look.record = std::move(*record);
    return look;
}

}  // namespace

void ForEachIndex(size_t count, int threads, const std::function<void(size_t)>& work) {
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i = next++; i < count; i = next++) work(i);
    };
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
    for (std::thread& t : pool) t.join();
}

std::vector<TxLook> LookAtTransactions(const std::vector<std::string>& ids, int threads) {
    std::vector<TxLook> looks(ids.size());
    ForEachIndex(ids.size(), threads, [&](size_t i) { looks[i] = LookAt(ids[i]); });
    return looks;
}

}  // namespace arcade
