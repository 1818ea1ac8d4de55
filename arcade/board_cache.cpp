#include "arcade/board_cache.h"

#include "base/json_members.h"
#include "config/config.h"
#include "wallet/pairing/data_folder.h"

namespace arcade {
namespace {

using Json = nlohmann::json;

constexpr int kCacheVersion = 1;

}  // namespace

std::string BoardCachePath() { return wallet::pairing::DataFolder() + "/wyrmstrike_board.json"; }

BoardCache ReadBoardCache() {
    BoardCache cache;
    const Json file = wallet::pairing::ReadJsonFile(BoardCachePath());
    if (!file.is_object() || base::StringMember(file, "host") != config::GetConfig().platformHost) return cache;
    const auto version = file.find("version");
    if (version == file.end() || *version != kCacheVersion) return cache;
    const auto txs = file.find("txs");
    if (txs == file.end() || !txs->is_object()) return cache;
    for (const auto& [txid, record] : txs->items()) {
        if (txid.size() != 64) continue;
        if (record.is_null()) {
            cache[txid] = {};
        } else if (record.is_object()) {
            cache[txid] = {true, record};
        }
    }
    return cache;
}

bool WriteBoardCache(const BoardCache& cache) {
    Json txs = Json::object();
    for (const auto& [txid, tx] : cache) txs[txid] = tx.hasRecord ? tx.record : Json(nullptr);
    const Json file = {{"version", kCacheVersion}, {"host", config::GetConfig().platformHost}, {"txs", std::move(txs)}};
    return wallet::pairing::WriteJsonFile(BoardCachePath(), file, true);
}

}  // namespace arcade
