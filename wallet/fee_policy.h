// The fee rate payments use: the one the broadcaster publishes (ARC's
// GET /v1/policy, "policy" "miningFee" {"satoshis", "bytes"}), remembered for
// an hour; the profile's default while it cannot be read. Safe from any
// thread; blocks on the network at most once an hour (a failed read is tried
// again after five minutes, and another ARC URL is read afresh).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "wallet/tx_builder.h"

namespace wallet {

FeeRate CurrentFeeRate();

// The policy URL next to an ARC broadcast URL ("…/v1/tx" → "…/v1/policy").
std::string PolicyUrl(const std::string& arcEndpoint);

// The mining fee of a policy answer; nothing unless both numbers are
// integers, `bytes` above 0 and `satoshis` from 0 to 1,000,000,000.
std::optional<FeeRate> ParseFeePolicy(const nlohmann::json& doc);

}  // namespace wallet
