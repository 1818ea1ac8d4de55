// Where the weekly board's records come from: the ids of the transactions
// that paid the oracle address (the platform's oracle, else three explorer
// lists), each transaction's decoded form, and the score record inside it.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace arcade {

inline constexpr size_t kMaxBoardTxids = 250;

// The oracle's list when it answers with a "txids" array (even an empty
// one); otherwise the explorer's unconfirmed history, unspent list and
// confirmed history of the oracle address, each asked in turn. Repeats are
// dropped (first one kept) and at most kMaxBoardTxids ids are taken.
std::vector<std::string> CollectRecordTxids();

// Appends the ids of one list reply: an array, or the "txids" (else
// "result") array of an object; elements are id strings or objects with
// "tx_hash" (else "txid"); only 64-character ids count.
void AppendTxids(const nlohmann::json& reply, std::vector<std::string>& ids, std::set<std::string>& seen);

// The decoded transaction from the platform, else from the explorer.
std::optional<nlohmann::json> FetchTransaction(const std::string& txid);

// The record of the first data output whose data is a JSON object of type
// "arcade_score".
std::optional<nlohmann::json> FindScoreRecord(const nlohmann::json& transaction);

}  // namespace arcade
