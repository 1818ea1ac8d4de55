// The platform host: the transaction oracle, look-up and intake, the
// identity directory, public profiles, identity status, the paymail claim
// and the host role.
#include <algorithm>

#include <cctype>
#include "base/bytes.h"
#include "base/hash.h"
#include "base/result.h"
#include "base/text.h"

#include "config/config.h"
#include "devnet/broadcast.h"
#include "devnet/chain_queries.h"
#include "devnet/claim.h"
#include "devnet/directory.h"
#include "devnet/http_util.h"
#include "devnet/ledger.h"
#include "devnet/routes.h"
#include "devnet/signature.h"
#include "wallet/base58.h"

namespace devnet {
namespace {

// The oracle of each app the platform runs: the address its records pay.
constexpr char kOracleApp[] = "wyrmstrike";
// This is the largest page of txids one oracle request can ask for. It matches the 400 message
// below.
constexpr int64_t kMaxOracleLimit = 10000;

// matches[1] is the app segment of the path. Only kOracleApp is served. The configured oracle
// address is decoded on each request to the owner's hash, and the page lists the transactions
// paying that owner.
void ServeOracle(Service& service, const httplib::Request& req, httplib::Response& res) {
    if (req.matches[1].str() != kOracleApp) return SendError(res, 404, "unknown oracle");
    const std::optional<int64_t> limit = QueryNumber(req, "limit", 100, 1, kMaxOracleLimit);
    const std::optional<int64_t> offset = QueryNumber(req, "offset", 0, 0, INT64_MAX);
    // If either bound check fails, both are reported in one 400.
    if (!limit || !offset) return SendError(res, 400, "limit must be 1 to 10000 and offset 0 or more");
    const std::string& address = config::GetConfig().oracleAddress;
    const std::optional<base::Hash160> owner = wallet::DecodeAddress(address);
    if (!owner) return SendError(res, 500, "the oracle address is not configured");
    SendJson(res, 200,
             {{"txids", TransactionsPaying(service.store, *owner, *limit, *offset)},
              {"address", address},
              {"limit", *limit},
              {"offset", *offset}});
}

// The intake relays to the network: {"ok": true, "txid"}, or a 4xx with
// {"ok": false, "error"} carrying the ledger's reason.
void Submit(Service& service, const httplib::Request& req, httplib::Response& res) {
    const base::Result<nlohmann::json> body = ParseJsonObject(req.body);
    // A JSON parse failure is carried into `raw`, so a bad body and a missing or bad txhex both
    // give the same {"ok": false} shape, not SendError's.
    const base::Result<base::Bytes> raw = body ? HexMember(*body, "txhex") : body.error();
    if (!raw) return SendJson(res, 400, {{"ok", false}, {"error", raw.message()}});
    const SubmitResult result = Broadcast(service, req.path, *raw);
    // A duplicate or a mempool conflict gives 409 and a store failure gives 500. Malformed,
    // MissingInputs and Rejected keep 400. The txid is sent even on failure and is empty when the
    // bytes did not parse.
    int status = 400;
    switch (result.verdict) {
        case Verdict::Accepted:
            return SendJson(res, 200, {{"ok", true}, {"txid", result.txid}});
        case Verdict::AlreadyKnown:
        case Verdict::Conflict:
            status = 409;
            break;
        case Verdict::StoreFailure:
            status = 500;
            break;
        default:
            break;
    }
    SendJson(res, status, {{"ok", false}, {"error", result.reason}, {"txid", result.txid}});
}

// "name@domain" on the platform's paymail domain to the lower-cased name.
std::optional<std::string> LocalName(const std::string& handle) {
    const size_t at = handle.find('@');
    if (at == std::string::npos || at == 0) return std::nullopt;
    if (base::LowerAscii(handle.substr(at + 1)) != base::LowerAscii(config::GetConfig().paymailDomain))
        return std::nullopt;
    return base::LowerAscii(handle.substr(0, at));
}

void ServeIdentityKey(Service& service, const httplib::Request& req, httplib::Response& res) {
    const std::optional<std::string> name = LocalName(req.matches[1].str());
    // A foreign domain and an unknown name get the same 404.
    const std::optional<AliasRecord> alias = name ? FindAlias(service.store, *name) : std::nullopt;
    if (!alias) return SendError(res, 404, "unknown paymail");
    // The handle is rebuilt from the stored alias and the configured domain, not from the
    // request's spelling.
    SendJson(res, 200,
             {{"bsvalias", "1.0"},
              {"handle", alias->alias + "@" + config::GetConfig().paymailDomain},
              {"pubkey", alias->pubkey}});
}

void ServeProfile(Service& service, const httplib::Request& req, httplib::Response& res) {
    const std::optional<std::string> name = LocalName(req.matches[1].str());
    const std::optional<AliasRecord> alias = name ? FindAlias(service.store, *name) : std::nullopt;
    if (!alias) return SendError(res, 404, "unknown paymail");
    // avatar and ord appear only when non-empty.
    nlohmann::json profile = {{"name", alias->alias}};
    if (!alias->avatar.empty()) profile["avatar"] = alias->avatar;
    if (!alias->ord.empty()) profile["ord"] = alias->ord;
    SendJson(res, 200, profile);
}

// An identity key in the path: 66 hex digits of a point on the curve.
std::optional<std::string> KeyParam(const httplib::Request& req, httplib::Response& res) {
    // The key is lower-cased first, so upper-case hex is accepted and the lower-case form is what
    // the lookups use. 66 hex digits are the 33 bytes of a compressed key.
    const std::string key = base::LowerAscii(req.matches[1].str());
    const base::Bytes bytes = base::HexDecode(key);
    if (key.size() != 66 || !IsPublicKey(bytes)) {
        SendError(res, 400, "not a compressed public key in hex");
        return std::nullopt;
    }
    return key;
}

void ServeIdentityStatus(Service& service, const httplib::Request& req, httplib::Response& res) {
    const std::optional<std::string> key = KeyParam(req, res);
    if (!key) return;
    // ReadIdentity returns a record, not an optional, so every well-formed key gets a 200.
    const IdentityRecord identity = ReadIdentity(service.store, *key);
    SendJson(res, 200,
             {{"pubkey", *key},
              {"frozen", identity.frozen},
              {"frozenNote", identity.note},
              {"aliases", AliasesOf(service.store, *key)}});
}

void ServeRole(Service& service, const httplib::Request& req, httplib::Response& res) {
    const std::optional<std::string> key = KeyParam(req, res);
    if (!key) return;
    const IdentityRecord identity = ReadIdentity(service.store, *key);
    // A negative quota is sent as null, and an empty role as "default". "used" counts the key's
    // current aliases.
    const int quota = AliasQuota(identity.role);
    SendJson(res, 200,
             {{"pubkey", *key},
              {"role", identity.role.empty() ? "default" : identity.role},
              {"quota", quota < 0 ? nlohmann::json(nullptr) : nlohmann::json(quota)},
              {"used", AliasesOf(service.store, *key).size()}});
}

void Claim(Service& service, const httplib::Request& req, httplib::Response& res) {
    const base::Result<nlohmann::json> body = ParseJsonObject(req.body);
    if (!body) return SendError(res, 400, body.message());
    const base::Result<AliasRecord> checked = CheckClaim(*body);
    if (!checked) {
        // A Refused check (the claim's authorization) gives 401, and any other check failure gives
        // 400.
        return SendError(res, checked.kind() == base::ErrorKind::Refused ? 401 : 400, checked.message());
    }
    const AliasRecord& claim = *checked;
    const std::string paymail = claim.alias + "@" + config::GetConfig().paymailDomain;
    // Created and Renewed succeed. Taken and Stale give 409, and QuotaReached gives 403, with the
    // quota read again from the identity's role. StoreFailure, or any outcome not matched, falls
    // out of the switch to the 500 below.
    switch (RecordClaim(service.store, claim)) {
        case ClaimOutcome::Created:
        case ClaimOutcome::Renewed:
            return SendJson(res, 200, {{"ok", true}, {"paymail", paymail}, {"pubkey", claim.pubkey}});
        case ClaimOutcome::Taken:
            return SendError(res, 409, paymail + " is already taken");
        case ClaimOutcome::QuotaReached: {
            const int quota = AliasQuota(ReadIdentity(service.store, claim.pubkey).role);
            return SendError(res, 403,
                             "paymail quota reached (" + std::to_string(quota) + " free labels per identity)");
        }
        case ClaimOutcome::Stale:
            return SendError(res, 409, "a newer claim for " + paymail + " is on record");
        case ClaimOutcome::StoreFailure:
            break;
    }
    SendError(res, 500, "directory write failed");
}

}  // namespace

// Each regex group becomes req.matches[1], and [^/]+ keeps it to one path segment. The handlers
// hold `service` by reference, so it must outlive the server.
void AddPlatformRoutes(httplib::Server& server, Service& service) {
    server.Get("/oi/oracle/([^/]+)/txids",
               [&service](const httplib::Request& req, httplib::Response& res) { ServeOracle(service, req, res); });
    server.Get("/oi/tx/([^/]+)", [&service](const httplib::Request& req, httplib::Response& res) {
        ServeDecodedTransaction(service, req.matches[1].str(), res);
    });
    server.Post("/oi/submit",
                [&service](const httplib::Request& req, httplib::Response& res) { Submit(service, req, res); });
    server.Get("/api/bsvalias/id/([^/]+)", [&service](const httplib::Request& req, httplib::Response& res) {
        ServeIdentityKey(service, req, res);
    });
    server.Get("/api/bsvalias/public-profile/([^/]+)",
               [&service](const httplib::Request& req, httplib::Response& res) { ServeProfile(service, req, res); });
    server.Get("/api/paymail/identity/([^/]+)", [&service](const httplib::Request& req, httplib::Response& res) {
        ServeIdentityStatus(service, req, res);
    });
    server.Post("/api/paymail/claim",
                [&service](const httplib::Request& req, httplib::Response& res) { Claim(service, req, res); });
    server.Get("/api/paymail/quota/([^/]+)",
               [&service](const httplib::Request& req, httplib::Response& res) { ServeRole(service, req, res); });
}

}  // namespace devnet
