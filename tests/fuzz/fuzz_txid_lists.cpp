// Lists of transaction ids from the oracle and the explorer, as the wallet
// and the board read them. Every id the board takes goes into a URL path: it
// must be 64 lower-case hex digits, and none may be taken twice.
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "arcade/board_sources.h"
#include "wallet/utxo_fetch.h"

namespace {

bool IsLowerHexTxid(const std::string& id) {
    if (id.size() != 64) return false;
    for (const char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    if (const auto txids = wallet::ParseTxidList(body))
        for (const std::string& txid : *txids)
            if (txid.empty()) std::abort();

    const nlohmann::json reply = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (reply.is_discarded()) return 0;
    std::vector<std::string> ids;
    std::set<std::string> seen;
    const size_t listed = arcade::AppendTxids(reply, ids, seen);
    if (ids.size() > listed || ids.size() != seen.size()) std::abort();
    for (const std::string& id : ids)
        if (!IsLowerHexTxid(id)) std::abort();
    // The same page again adds nothing.
    if (arcade::AppendTxids(reply, ids, seen) != listed || ids.size() != seen.size()) std::abort();
    return 0;
}
