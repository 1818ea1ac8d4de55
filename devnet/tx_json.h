// The explorer's JSON of the chain: a stored transaction as decoded JSON: "txid",
// "vin" (prevout "txid" and "vout", or "coinbase"), "vout" with "value" in
// BSV, "n" and "scriptPubKey" ("hex", "type", "addresses"), and its place
// in the chain; and an address's coins as the explorer lists them.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "devnet/chain_queries.h"

namespace devnet {

// Nothing when the stored bytes no longer parse (never expected).
std::optional<nlohmann::json> DecodedTransactionJson(const StoredTransaction& stored);

// [{"tx_hash", "tx_pos", "value", "height", "isSpentInMempoolTx"}, ...], with
// "status" ("confirmed" or "unconfirmed") when `withStatus` is set.
nlohmann::json CoinListJson(const std::vector<Coin>& coins, bool withStatus);

}  // namespace devnet
