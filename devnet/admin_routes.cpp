// The devnet's own administration under "/devnet": the faucet, mining on
// request, identity state, profile pictures, faults and a status page.
#include <ctime>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/result.h"
#include "base/text.h"

#include "config/config.h"
#include "devnet/chain_queries.h"
#include "devnet/directory.h"
#include "devnet/http_util.h"
#include "devnet/ledger.h"
#include "devnet/routes.h"
#include "devnet/signature.h"
#include "wallet/base58.h"
#include "wallet/message_sign.h"

namespace devnet {
namespace {

// Measured in bytes of the note's text, and checked before anything is written.
constexpr size_t kMaxNoteLength = 1000;

// Runs `handle` with the body read as a JSON object, or answers 400.
template <class Handle>
void WithBody(const httplib::Request& req, httplib::Response& res, Handle handle) {
    // An empty body counts as {}, so each route can be called with no body and fall back to its
    // defaults; any other body that ParseJsonObject refuses is answered 400 with its message.
    const base::Result<nlohmann::json> body = ParseJsonObject(req.body.empty() ? "{}" : req.body);
    if (!body) return SendError(res, 400, body.message());
    handle(*body);
}

// A missing member gives the fallback with ok untouched; a member that is not a string gives the
// fallback and sets ok to false. Callers pass one flag through several calls and test it once, so
// any one bad member fails the whole request.
std::string StringOr(const nlohmann::json& body, const char* name, const std::string& fallback, bool* ok) {
    const auto found = body.find(name);
    if (found == body.end()) return fallback;
    if (!found->is_string()) {
        *ok = false;
        return fallback;
    }
    return found->get<std::string>();
}

void Fund(Service& service, const nlohmann::json& body, httplib::Response& res) {
    const auto address = body.find("address");
    const auto sats = body.find("sats");
    // The address must be a JSON string that decodes to a P2PKH hash; any other value gets the
    // same 400.
    const std::optional<base::Hash160> owner = address != body.end() && address->is_string()
                                                   ? wallet::DecodeAddress(address->get<std::string>())
                                                   : std::nullopt;
    if (!owner) return SendError(res, 400, "address must be a P2PKH address");
    // Only a JSON integer passes (1.5 or "100" is refused here); whether the amount is acceptable
    // is left to MintCoins.
    if (sats == body.end() || !sats->is_number_integer()) return SendError(res, 400, "sats must be an integer");
    const base::Result<std::string> txid = MintCoins(service.store, *owner, sats->get<int64_t>());
    // A failed write is the server's fault (500); a bad amount, or a ledger
    // busy with another writer, is answered 400.
    if (!txid) return SendError(res, txid.kind() == base::ErrorKind::Failed ? 500 : 400, txid.message());
    SendJson(res, 200, {{"txid", *txid}, {"address", address->get<std::string>()}, {"sats", sats->get<int64_t>()}});
}

// The block is stamped now, or at "time" (Unix seconds) when the body gives
// one: tests date an entry weeks back that way.
void Mine(Service& service, const nlohmann::json& body, httplib::Response& res) {
    int64_t when = std::time(nullptr);
    if (const auto time = body.find("time"); time != body.end()) {
        // Negative times are refused, while 0 is accepted as a stamp.
        if (!time->is_number_integer() || time->get<int64_t>() < 0)
            return SendError(res, 400, "time must be Unix seconds");
        when = time->get<int64_t>();
    }
    const base::Result<MinedBlock> block = MineBlock(service.store, when);
    // Any failure to mine is answered 500 as the server's own, since the body has already been
    // checked.
    if (!block) return SendError(res, 500, block.message());
    SendJson(res, 200, {{"height", block->height}, {"hash", block->hash}, {"txids", block->txids}});
}

// The empty role is accepted because it is how a default role is stored (see the save below), so
// an identity's stored role can be passed back in unchanged.
bool IsRole(const std::string& role) {
    return role.empty() || role == "default" || role == "dev" || role == "agent" || role == "operator" ||
           role == "architect";
}

void Identity(Service& service, const nlohmann::json& body, httplib::Response& res) {
    bool ok = true;
    // Lowercased first, so upper-case hex is accepted and stored in one form; 66 hex characters
    // are the 33 bytes of a compressed key.
    const std::string pubkey = base::LowerAscii(StringOr(body, "pubkey", "", &ok));
    if (!ok || pubkey.size() != 66 || !IsPublicKey(base::HexDecode(pubkey))) {
        return SendError(res, 400, "pubkey must be a compressed public key in hex");
    }
    // Starts from the stored record, so only the members the body gives change; an omitted note or
    // role keeps its old value.
    IdentityRecord identity = ReadIdentity(service.store, pubkey);
    if (const auto frozen = body.find("frozen"); frozen != body.end()) {
        if (!frozen->is_boolean()) return SendError(res, 400, "frozen must be true or false");
        identity.frozen = frozen->get<bool>();
    }
    identity.note = StringOr(body, "note", identity.note, &ok);
    std::string role = StringOr(body, "role", identity.role, &ok);
    if (!ok || identity.note.size() > kMaxNoteLength || !IsRole(role)) {
        return SendError(res, 400, "note must be text and role one of default, dev, agent, operator, architect");
    }
    // "default" is stored as the empty role and reported back as "default", so both spellings mean
    // the same record.
    identity.role = role == "default" ? "" : role;
    if (!WriteIdentity(service.store, identity)) return SendError(res, 500, "directory write failed");
    SendJson(res, 200,
             {{"pubkey", identity.pubkey},
              {"frozen", identity.frozen},
              {"frozenNote", identity.note},
              {"role", identity.role.empty() ? "default" : identity.role}});
}

// {"alias", "avatar": https address} sets the picture's address;
// {"alias", "content_type", "data_base64"} stores the picture as content and
// points the profile's inscription id at it.
void Avatar(Service& service, const nlohmann::json& body, httplib::Response& res) {
    bool ok = true;
    // All four reads share ok, so a non-string in any of them gives the same 400.
    const std::string alias = StringOr(body, "alias", "", &ok);
    const std::string avatar = StringOr(body, "avatar", "", &ok);
    const std::string type = StringOr(body, "content_type", "image/png", &ok);
    const std::string data = StringOr(body, "data_base64", "", &ok);
    if (!ok || alias.empty()) return SendError(res, 400, "alias must be a claimed paymail alias");
    // A given avatar address wins, and content_type and data_base64 are then ignored.
    if (!avatar.empty()) {
        // rfind at position 0 is a prefix test.
        if (avatar.rfind("https://", 0) != 0) return SendError(res, 400, "avatar must be an https address");
        if (!SetProfileAvatar(service.store, alias, avatar)) return SendError(res, 404, "unknown alias");
        return SendJson(res, 200, {{"alias", alias}, {"avatar", avatar}});
    }
    const base::Bytes bytes = wallet::Base64Decode(data);
    if (bytes.empty()) return SendError(res, 400, "give avatar, or data_base64 with the picture's bytes");
    // The alias is looked up before the picture is stored, so an unknown alias leaves no content
    // behind.
    if (!FindAlias(service.store, alias)) return SendError(res, 404, "unknown alias");
    const std::optional<std::string> id = PutContent(service.store, type, bytes);
    if (!id || !SetProfileOrd(service.store, alias, *id)) return SendError(res, 500, "directory write failed");
    // The returned url is the inscription content base joined with the new id.
    SendJson(res, 200, {{"alias", alias}, {"ord", *id}, {"url", config::GetConfig().ordinalsContentBase + *id}});
}

void SetFaults(Service& service, const nlohmann::json& body, httplib::Response& res) {
    // Only "clear": true clears the faults; when clear is false or not a boolean, the whole body
    // is parsed as one fault and added to those already set.
    if (const auto clear = body.find("clear"); clear != body.end() && clear->is_boolean() && clear->get<bool>()) {
        ClearFaults(service.faults);
    } else {
        base::Result<Fault> fault = ParseFault(body);
        if (!fault) return SendError(res, 400, fault.message());
        AddFault(service.faults, std::move(fault).value());
    }
    // The reply lists every fault now in force, not only the one just added.
    SendJson(res, 200, {{"faults", FaultsJson(service.faults)}});
}

void Status(Service& service, httplib::Response& res) {
    // Reads totals and settings only and changes nothing.
    const ChainTotals totals = ReadChainTotals(service.store);
    SendJson(res, 200,
             {{"height", totals.height},
              {"tip", totals.tipHash},
              {"mempool", totals.mempool},
              {"transactions", totals.transactions},
              {"utxos", totals.unspentOutputs},
              {"block_seconds", service.settings.blockSeconds},
              {"min_fee_per_kb", service.settings.minFeePerKb},
              {"download_build", service.settings.downloadBuild},
              {"faults", FaultsJson(service.faults)}});
}

}  // namespace

void AddAdminRoutes(httplib::Server& server, Service& service) {
    // The handlers hold service by reference, so it must outlive the server.
    server.Post("/devnet/fund", [&service](const httplib::Request& req, httplib::Response& res) {
        WithBody(req, res, [&](const nlohmann::json& body) { Fund(service, body, res); });
    });
    server.Post("/devnet/mine", [&service](const httplib::Request& req, httplib::Response& res) {
        WithBody(req, res, [&](const nlohmann::json& body) { Mine(service, body, res); });
    });
    server.Post("/devnet/identity", [&service](const httplib::Request& req, httplib::Response& res) {
        WithBody(req, res, [&](const nlohmann::json& body) { Identity(service, body, res); });
    });
    server.Post("/devnet/avatar", [&service](const httplib::Request& req, httplib::Response& res) {
        WithBody(req, res, [&](const nlohmann::json& body) { Avatar(service, body, res); });
    });
    server.Post("/devnet/faults", [&service](const httplib::Request& req, httplib::Response& res) {
        WithBody(req, res, [&](const nlohmann::json& body) { SetFaults(service, body, res); });
    });
    server.Get("/devnet/status", [&service](const httplib::Request&, httplib::Response& res) { Status(service, res); });
}

}  // namespace devnet
