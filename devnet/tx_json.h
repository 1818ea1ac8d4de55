// A stored transaction written as the explorer's decoded JSON: "txid",
// "vin" (prevout "txid" and "vout", or "coinbase"), "vout" with "value" in
// BSV, "n" and "scriptPubKey" ("hex", "type", "addresses"), and its place
// in the chain.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "devnet/chain_queries.h"

namespace devnet {

// Nothing when the stored bytes no longer parse (never expected).
std::optional<nlohmann::json> DecodedTransactionJson(const StoredTransaction& stored);

}  // namespace devnet
