#include "wallet/explorer_tx.h"

#include "base/bytes.h"
#include "config/config.h"
#include "net/wallet_http.h"
#include "wallet/outpoint.h"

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
    nlohmann::json doc = nlohmann::json::parse(reply.body, nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    return doc;
}

bool IsTxKnown(const std::string& txid) {
    if (!base::IsHexTxid(txid)) return false;
    const net::HttpReply hex =
        net::HttpGet(ExplorerUrl("/tx/" + txid + "/hex"), kTxLookupSeconds, net::kTransactionReplyLimit);
    if (hex.ok && hex.body.size() > 20) return true;
    const net::HttpReply decoded =
        net::HttpGet(ExplorerUrl("/tx/" + txid), kTxLookupSeconds, net::kTransactionReplyLimit);
    return decoded.ok && decoded.body.find("txid") != std::string::npos;
}

}  // namespace wallet
