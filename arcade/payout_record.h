// The payout record: the "arcade_payout" Orb-Relay record that a payout
// transaction carries in its data output, naming the week, the pot and the
// fee, and each winner's handle, record and amount in place order, so that
// anyone can check the payout against the week's board.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "arcade/payout_rule.h"

namespace arcade {

inline constexpr const char* kPayoutRecordType = "arcade_payout";

struct PayoutRecord {
    std::string week;                   // "YYYY-Www"
    int64_t pot = 0;                    // the pot's coins that the payout spent
    int64_t fee = 0;                    // the miner's fee, paid from the pot before the split
    std::vector<PayoutWinner> winners;  // handle, txid and amount, in place order
    std::string signer;                 // the actor of a signed record; empty when unsigned
};

// The record before signing.
nlohmann::json BuildPayoutRecord(const PayoutRecord& payout, int64_t ts);

// A record read from the chain: nothing unless it is a payout record with a
// week and winners that each name a record.
std::optional<PayoutRecord> ReadPayoutRecord(const nlohmann::json& record);

}  // namespace arcade
