/*
 * Asks the configured block explorer about one transaction by its txid. FetchDecodedTx reads the
 * decoded JSON object from "/tx/<txid>" plus an optional suffix. FindTx first fetches the raw hex
 * and checks that the id it computes matches, then falls back to the "txid" of the decoded form.
 * Only a 404 from the hex request counts as a definite absence.
 */
#include "wallet/explorer_tx.h"

#include "base/bytes.h"
#include "base/json_members.h"
#include "base/text.h"
#include "config/config.h"
#include "net/wallet_http.h"
#include "wallet/outpoint.h"
#include "wallet/transaction.h"

namespace wallet {
namespace {

constexpr long kTxLookupSeconds = 25;

}  // namespace

std::string ExplorerUrl(const std::string& path) { return config::GetConfig().explorerBase + path; }

std::optional<nlohmann::json> FetchDecodedTx(const std::string& txid, long timeoutSeconds, const std::string& suffix) {
    // The txid becomes part of a URL path: nothing but hex digits goes there.
    if (!base::IsHexTxid(txid)) return std::nullopt;
    const net::HttpReply reply =
        net::HttpGet(ExplorerUrl("/tx/" + txid + suffix), timeoutSeconds, net::kTransactionReplyLimit);
    if (!reply.ok) return std::nullopt;
    // Parsing without exceptions turns a malformed body into a discarded value, and the object
    // check below rejects it.
    nlohmann::json doc = nlohmann::json::parse(reply.body, nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    return doc;
}

TxPresence FindTx(const std::string& txid) {
    if (!base::IsHexTxid(txid)) return TxPresence::Absent;
    // Lowered once, so that both URLs and both id comparisons use the same form.
    const std::string wanted = base::LowerAscii(txid);
    // Any text would do to say "known"; only the transaction itself proves it.
    const net::HttpReply hex =
        net::HttpGet(ExplorerUrl("/tx/" + wanted + "/hex"), kTxLookupSeconds, net::kTransactionReplyLimit);
    if (hex.ok) {
        const std::string trimmed = base::TrimSpace(hex.body);
        // A body sent as a JSON string loses its two surrounding quotes; a bare hex body passes
        // unchanged.
        const std::string unquoted = trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"'
                                         ? trimmed.substr(1, trimmed.size() - 2)
                                         : trimmed;
        const base::Bytes raw = base::HexDecode(unquoted);
        if (!raw.empty() && TransactionId(raw) == wanted) return TxPresence::Known;
    }
    const std::optional<nlohmann::json> decoded = FetchDecodedTx(wanted, kTxLookupSeconds);
    if (decoded && base::LowerAscii(base::StringMember(*decoded, "txid")) == wanted) return TxPresence::Known;
    // Only the hex request's status decides here: its 404 gives Absent, while a timeout, a server
    // error or a mismatching body gives Unanswered.
    return hex.status == 404 ? TxPresence::Absent : TxPresence::Unanswered;
}

}  // namespace wallet
