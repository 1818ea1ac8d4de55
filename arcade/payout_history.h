// Finding a week's payout on the chain: the transaction on the pot address's
// history that spends the pot's coins and carries a payout record naming the
// week. Only the holder of the pot's key can spend its coins, so a record
// anyone else writes naming the week is no payout.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "arcade/payout_record.h"
#include "base/hash.h"
#include "base/result.h"

namespace arcade {

struct FoundPayout {
    std::string txid;
    nlohmann::json tx;      // decoded
    nlohmann::json record;  // as written on the chain
    PayoutRecord payout;
    int64_t height = 0;  // 0 while in the mempool
    int64_t time = 0;    // the block's time, else when it was seen
};

// Walks the pot's history from the newest transaction back to the end of the
// week (no payout of it can be older), passing over the transactions whose
// pot coin is still unspent: a payout pays nothing to the pot, so after a
// payout only the entries paid since then are passed over, and the payout is
// among the first transactions fetched. Nothing when the week has no payout;
// Unavailable when a list or a transaction could not be read (then nobody
// can tell, and nothing may be paid).
base::Result<std::optional<FoundPayout>> FindWeekPayout(const std::string& weekKey, int64_t weekEnd);

// The value of the coin a decoded input spends when that coin is a P2PKH
// output of `owner`, 0 when it is anybody else's; nothing when the spent
// transaction cannot be fetched.
std::optional<int64_t> SpentCoinOf(const nlohmann::json& input, const base::Hash160& owner);

// Last week's payout record for the board window; a payout once found in a
// block is remembered for the life of the process. Nothing when there is
// none or it cannot be read now.
std::optional<PayoutRecord> LastWeekPayout(int64_t now);

}  // namespace arcade
