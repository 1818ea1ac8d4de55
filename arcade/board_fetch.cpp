#include "arcade/board_fetch.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "arcade/board_sources.h"
#include "arcade/score_record.h"
#include "relay/fields.h"
#include "relay/record.h"

namespace wyrm {
namespace {

TxLook LookAt(const std::string& txid) {
    TxLook look;
    const std::optional<nlohmann::json> tx = FetchTransaction(txid);
    if (!tx) return look;
    look.kind = TxLook::Kind::NoRecord;
    std::optional<nlohmann::json> record = FindScoreRecord(*tx);
    // The game and the signature come first: neither needs the directory.
    if (!record || relay::LowerBytes(relay::StringField(*record, "game")) != kGameName ||
        !relay::CheckRecordSignature(*record))
        return look;
    look.kind = TxLook::Kind::Record;
    look.record = std::move(*record);
    return look;
}

}  // namespace

std::vector<TxLook> LookAtTransactions(const std::vector<std::string>& ids, int threads) {
    std::vector<TxLook> looks(ids.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < ids.size(); i = next++) looks[i] = LookAt(ids[i]);
    };
    const size_t helpers = std::min(ids.size(), static_cast<size_t>(std::max(threads, 1))) - (ids.empty() ? 0 : 1);
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer helpers; this thread still takes every id left
        }
    }
    work();
    for (std::thread& t : pool) t.join();
    return looks;
}

}  // namespace wyrm
