// The ARC broadcaster, POST "/v1/tx" {"rawTx"}: a transaction the ledger
// judged is answered with its txStatus (SEEN_ON_NETWORK, MINED, REJECTED or
// DOUBLE_SPEND_ATTEMPTED) and the reason in extraInfo, as ARC reports the
// network's verdict; a request that holds no transaction is a 4xx. GET
// "/v1/policy" publishes the limits and the mining fee the ledger holds to.
#include <cstdint>
#include <ctime>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/result.h"
#include "devnet/broadcast.h"
#include "devnet/chain_queries.h"
#include "devnet/http_util.h"
#include "devnet/ledger.h"
#include "devnet/routes.h"

namespace devnet {
namespace {

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

void SendStatus(httplib::Response& res, const std::string& txid, const char* txStatus, const std::string& extraInfo) {
    SendJson(res, 200,
             {{"txid", txid},
              {"txStatus", txStatus},
              {"extraInfo", extraInfo},
              {"status", 200},
              {"title", "OK"},
              {"timestamp", Timestamp()}});
}

void SendProblem(httplib::Response& res, int status, const char* title, const std::string& detail) {
    SendJson(res, status,
             {{"status", status},
              {"title", title},
              {"detail", detail},
              {"extraInfo", detail},
              {"txStatus", "REJECTED"},
              {"timestamp", Timestamp()}});
}

// Resubmitting a transaction the network has is not an error for ARC: it
// reports where that transaction stands.
const char* KnownStatus(Service& service, const std::string& txid) {
    const std::optional<base::Hash256> id = ParseTxid(txid);
    const std::optional<StoredTransaction> stored = id ? FindTransaction(service.store, *id) : std::nullopt;
    return stored && stored->confirmed ? "MINED" : "SEEN_ON_NETWORK";
}

void ServeBroadcast(Service& service, const httplib::Request& req, httplib::Response& res) {
    const base::Result<nlohmann::json> body = ParseJsonObject(req.body);
    const base::Result<base::Bytes> raw = body ? HexMember(*body, "rawTx") : body.error();
    if (!raw) return SendProblem(res, 400, "Bad request", raw.message());
    const SubmitResult result = Broadcast(service, req.path, *raw);
    switch (result.verdict) {
        case Verdict::Accepted:
            return SendStatus(res, result.txid, "SEEN_ON_NETWORK", "");
        case Verdict::AlreadyKnown:
            return SendStatus(res, result.txid, KnownStatus(service, result.txid), result.reason);
        case Verdict::Conflict:
            return SendStatus(res, result.txid, "DOUBLE_SPEND_ATTEMPTED", result.reason);
        case Verdict::MissingInputs:
        case Verdict::Rejected:
            return SendStatus(res, result.txid, "REJECTED", result.reason);
        case Verdict::Malformed:
            return SendProblem(res, 461, "Malformed transaction", result.reason);
        case Verdict::StoreFailure:
            break;
    }
    SendProblem(res, 500, "Internal server error", result.reason);
}

// The fee is the ledger's own minimum per 1000 bytes, so a client paying
// ceil(size * satoshis / bytes) pays exactly what the ledger demands. Neither
// scripts nor signature operations are limited apart from the transaction's
// size; the largest count is the widest the field holds.
void ServePolicy(Service& service, httplib::Response& res) {
    SendJson(res, 200,
             {{"policy",
               {{"maxscriptsizepolicy", kMaxTransactionBytes},
                {"maxtxsigopscountspolicy", UINT32_MAX},
                {"maxtxsizepolicy", kMaxTransactionBytes},
                {"miningFee", {{"satoshis", service.settings.minFeePerKb}, {"bytes", 1000}}}}},
              {"timestamp", Timestamp()}});
}

}  // namespace

void AddArcRoutes(httplib::Server& server, Service& service) {
    server.Post("/v1/tx",
                [&service](const httplib::Request& req, httplib::Response& res) { ServeBroadcast(service, req, res); });
    server.Get("/v1/policy",
               [&service](const httplib::Request&, httplib::Response& res) { ServePolicy(service, res); });
}

}  // namespace devnet
