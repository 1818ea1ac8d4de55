// One transaction looked up on the explorer: its decoded JSON form, and
// whether the network knows a txid at all (a payment that the network already
// has is never reported as failed).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace wallet {

// Explorer API base + path (the base has no trailing slash).
std::string ExplorerUrl(const std::string& path);

// GET explorer + "/tx/" + txid: the decoded transaction as a JSON object.
// Nothing for a txid that is not 64 hex digits, a failed request or a body
// that is not an object.
std::optional<nlohmann::json> FetchDecodedTx(const std::string& txid, long timeoutSeconds,
                                             const std::string& suffix = "");

// Known when "/tx/T/hex" answers a body of more than 20 characters, or else
// "/tx/T" answers a body that mentions "txid". Only 64-hex txids are asked.
bool IsTxKnown(const std::string& txid);

}  // namespace wallet
