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

enum class TxPresence {
    Known,       // the explorer handed the transaction back
    Absent,      // the explorer answered that it has no such transaction (404)
    Unanswered,  // no answer that says either: asking again later may tell
};

// Known only when the explorer hands back that transaction: "/tx/T/hex"
// answers bytes whose txid is T, or "/tx/T" answers an object whose "txid" is
// T. A service merely saying "already known" proves nothing. Only 64-hex txids
// are asked (anything else is Absent).
TxPresence FindTx(const std::string& txid);
inline bool IsTxKnown(const std::string& txid) { return FindTx(txid) == TxPresence::Known; }

}  // namespace wallet
