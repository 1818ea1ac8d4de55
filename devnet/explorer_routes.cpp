// The explorer under "/v1/bsv/main": address coin and history lists,
// transactions (decoded and raw) and the raw-transaction broadcast, in the
// public explorer's shapes.
#include <algorithm>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/result.h"
#include "devnet/broadcast.h"
#include "devnet/chain_queries.h"
#include "devnet/http_util.h"
#include "devnet/ledger.h"
#include "devnet/routes.h"
#include "devnet/tx_json.h"
#include "wallet/base58.h"
#include "wallet/script.h"

namespace devnet {
namespace {

// Registers the explorer's read routes and its broadcast route on an httplib server. Each handler
// parses its path parameter first and answers 400 or 404 itself when it is bad; only then does it
// query the store through the ledger and chain-query functions. Address routes decode the address
// to its hash, list its coins or history, and wrap the list with the address text and its script
// hash. Transaction routes turn the display txid into stored bytes and answer them decoded or as
// hex. The broadcast route hands the raw bytes to Broadcast and maps its verdict to a status.
constexpr char kBase[] = "/v1/bsv/main";
// Upper bound of the history limit parameter; the 400 text in ServeHistory quotes the same number,
// so the two change together.
constexpr int64_t kMaxListLimit = 10000;

std::string Path(const char* tail) { return std::string(kBase) + tail; }

// The explorer's script hash of an address: SHA-256 of its locking script,
// byte-reversed.
std::string ScriptHash(const base::Hash160& owner) {
    // The hash is reversed after hashing to give the byte order the explorer prints, the same
    // reversal TxidText applies to txids.
    const base::Bytes script = wallet::P2pkhLockingScript(owner);
    base::Hash256 hash = base::Sha256(script.data(), script.size());
    std::reverse(hash.begin(), hash.end());
    return base::HexEncode(hash.data(), hash.size());
}

// Decodes the first regex group as an address; on failure it has already answered 400, so callers
// only return.
std::optional<base::Hash160> AddressParam(const httplib::Request& req, httplib::Response& res) {
    std::optional<base::Hash160> owner = wallet::DecodeAddress(req.matches[1].str());
    if (!owner) SendText(res, 400, "invalid address");
    return owner;
}

// Echoes the address exactly as the request spelled it, not re-encoded, with an empty error member
// on success.
nlohmann::json AddressReply(const httplib::Request& req, const base::Hash160& owner, nlohmann::json result) {
    return {
        {"address", req.matches[1].str()}, {"script", ScriptHash(owner)}, {"result", std::move(result)}, {"error", ""}};
}

void ServeCoins(Service& service, const httplib::Request& req, httplib::Response& res, CoinScope scope) {
    const std::optional<base::Hash160> owner = AddressParam(req, res);
    if (!owner) return;
    // The second argument is true only for the All scope.
    nlohmann::json list = CoinListJson(UnspentCoins(service.store, *owner, scope), scope == CoinScope::All);
    // The older confirmed list is a bare array; the newer ones wrap it.
    if (scope == CoinScope::Confirmed) {
        SendJson(res, 200, list);
    } else {
        SendJson(res, 200, AddressReply(req, *owner, std::move(list)));
    }
}

void ServeHistory(Service& service, const httplib::Request& req, httplib::Response& res, bool confirmed) {
    const std::optional<base::Hash160> owner = AddressParam(req, res);
    if (!owner) return;
    // An absent limit reads as 100 and an absent offset as 0; limit=0, a negative offset or
    // non-digits give nothing and end in a 400.
    const std::optional<int64_t> limit = QueryNumber(req, "limit", 100, 1, kMaxListLimit);
    const std::optional<int64_t> offset = QueryNumber(req, "offset", 0, 0, INT64_MAX);
    if (!limit || !offset) return SendText(res, 400, "limit must be 1 to 10000 and offset 0 or more");
    nlohmann::json list = nlohmann::json::array();
    for (const HistoryEntry& entry : AddressHistory(service.store, *owner, confirmed, *limit, *offset)) {
        nlohmann::json item = {{"tx_hash", entry.txid}};
        // Only confirmed history carries a height; unconfirmed entries hold just the txid.
        if (confirmed) item["height"] = entry.height;
        list.push_back(std::move(item));
    }
    SendJson(res, 200, AddressReply(req, *owner, std::move(list)));
}

// Answers 400 for text that is not 64 hex digits and 404 for a txid the store lacks; an empty
// result means the reply is already set.
std::optional<StoredTransaction> TransactionParam(Service& service, const std::string& text, httplib::Response& res) {
    const std::optional<base::Hash256> txid = ParseTxid(text);
    if (!txid) {
        SendText(res, 400, "invalid txid");
        return std::nullopt;
    }
    std::optional<StoredTransaction> stored = FindTransaction(service.store, *txid);
    if (!stored) SendText(res, 404, "unknown transaction");
    return stored;
}

// The explorer answers a broadcast with the txid as a JSON string, and a
// refusal with the node's reason as plain text.
void BroadcastRaw(Service& service, const httplib::Request& req, httplib::Response& res) {
    const base::Result<nlohmann::json> body = ParseJsonObject(req.body);
    // A body that is not a JSON object carries its error through, so the one check below covers
    // both failures.
    const base::Result<base::Bytes> raw = body ? HexMember(*body, "txhex") : body.error();
    if (!raw) return SendText(res, 400, raw.message());
    const SubmitResult result = Broadcast(service, req.path, *raw);
    switch (result.verdict) {
        case Verdict::Accepted:
            return SendJson(res, 200, result.txid);
        case Verdict::StoreFailure:
            return SendText(res, 500, result.reason);
        // Every other verdict, such as a conflict, missing inputs or an already known transaction,
        // is the client's and answers 400 with the node's reason.
        default:
            return SendText(res, 400, result.reason);
    }
}

}  // namespace

// Shared by the plain and /decoded transaction routes; a 500 here means the stored bytes no longer
// decode, not that the client erred.
void ServeDecodedTransaction(Service& service, const std::string& txid, httplib::Response& res) {
    const std::optional<StoredTransaction> stored = TransactionParam(service, txid, res);
    if (!stored) return;
    const std::optional<nlohmann::json> json = DecodedTransactionJson(*stored);
    if (!json) return SendText(res, 500, "stored transaction does not parse");
    SendJson(res, 200, *json);
}

void AddExplorerRoutes(httplib::Server& server, Service& service) {
    server.Get(Path("/address/([^/]+)/unspent/all"), [&service](const httplib::Request& req, httplib::Response& res) {
        ServeCoins(service, req, res, CoinScope::All);
    });
    server.Get(Path("/address/([^/]+)/unspent"), [&service](const httplib::Request& req, httplib::Response& res) {
        ServeCoins(service, req, res, CoinScope::Confirmed);
    });
    server.Get(Path("/address/([^/]+)/unconfirmed/unspent"),
               [&service](const httplib::Request& req, httplib::Response& res) {
                   ServeCoins(service, req, res, CoinScope::Unconfirmed);
               });
    server.Get(
        Path("/address/([^/]+)/unconfirmed/history"),
        [&service](const httplib::Request& req, httplib::Response& res) { ServeHistory(service, req, res, false); });
    server.Get(
        Path("/address/([^/]+)/confirmed/history"),
        [&service](const httplib::Request& req, httplib::Response& res) { ServeHistory(service, req, res, true); });
    // This route and the /decoded one below give the same answer.
    server.Get(Path("/tx/([^/]+)"), [&service](const httplib::Request& req, httplib::Response& res) {
        ServeDecodedTransaction(service, req.matches[1].str(), res);
    });
    server.Get(Path("/tx/([^/]+)/decoded"), [&service](const httplib::Request& req, httplib::Response& res) {
        ServeDecodedTransaction(service, req.matches[1].str(), res);
    });
    server.Get(Path("/tx/([^/]+)/hex"), [&service](const httplib::Request& req, httplib::Response& res) {
        const std::optional<StoredTransaction> stored = TransactionParam(service, req.matches[1].str(), res);
        // The stored raw bytes go back as plain hex text with status 200.
        if (stored) SendText(res, 200, base::HexEncode(stored->raw));
    });
    server.Post(Path("/tx/raw"),
                [&service](const httplib::Request& req, httplib::Response& res) { BroadcastRaw(service, req, res); });
}

}  // namespace devnet
