#include "wallet/broadcast.h"

#include <nlohmann/json.hpp>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/json_members.h"
#include "base/result.h"
#include "base/text.h"
#include "config/config.h"
#include "net/wallet_http.h"
#include "wallet/background_post.h"
#include "wallet/broadcast_hook.h"
#include "wallet/explorer_tx.h"
#include "wallet/outpoint.h"
#include "wallet/own_outputs.h"
#include "wallet/payment_notify.h"

namespace wallet {
namespace {

using Json = nlohmann::json;

constexpr long kIntakeSeconds = 2;
constexpr long kRelaySeconds = 15;
constexpr long kExplorerSeconds = 60;
constexpr int kExplorerAttempts = 2;
constexpr long kArcSeconds = 60;
constexpr int kArcAttempts = 2;

constexpr const char* kNotConfirmed = "broadcast did not confirm. Wait a few seconds and try again.";

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool SaysMissingInputs(const std::string& text) {
    return Contains(text, "Missing inputs") || Contains(text, "missing inputs") || Contains(text, "missingorspent");
}

bool SaysAlreadyThere(const std::string& text) {
    return Contains(text, "mempool-conflict") || Contains(text, "txn-already") || Contains(text, "already have");
}

// The intake refuses with {"ok": false}; anything else it answers with 2xx
// means it took the transaction.
bool IntakeAccepted(const net::HttpReply& reply) {
    if (!reply.ok) return false;
    const Json doc = Json::parse(reply.body, nullptr, false);
    if (!doc.is_object()) return true;
    const auto ok = doc.find("ok");
    return ok == doc.end() || !ok->is_boolean() || ok->get<bool>();
}

BroadcastResult Succeed(WalletState& wallet, const std::vector<SpendInput>& inputs,
                        const std::vector<TxOutput>& outputs, const base::Hash160& changeHash, const std::string& txid,
                        const std::string& rawHex) {
    wallet.lastBroadcastTxid = txid;
    AfterBroadcastHook();
    RecordSpend(wallet, inputs, outputs, txid, changeHash);
    NotifyPaymailDestinations(wallet, outputs, txid, rawHex);
    return {BroadcastOutcome::Sent, txid, {}};
}

// How a refusal the explorer relayed from the network is handled.
BroadcastOutcome Classify(const std::string& error) {
    if (Contains(error, "mempool-conflict")) return BroadcastOutcome::Conflict;
    if (SaysMissingInputs(error)) return BroadcastOutcome::MissingInputs;
    return BroadcastOutcome::Failed;
}

}  // namespace

std::string ExplorerReplyTxid(const std::string& body) {
    size_t begin = 0, end = body.size();
    while (begin < end && (body[begin] == '"' || body[begin] == ' ' || body[begin] == '\n')) ++begin;
    while (end > begin &&
           (body[end - 1] == '"' || body[end - 1] == ' ' || body[end - 1] == '\n' || body[end - 1] == '\r'))
        --end;
    if (end - begin == 64) return body.substr(begin, 64);
    const Json doc = Json::parse(body, nullptr, false);
    if (doc.is_string()) return doc.get<std::string>();
    return base::StringMember(doc, "txid");
}

base::Result<std::string> ArcBroadcast(const std::string& rawHex, const std::string& localTxid) {
    const net::HttpReply reply =
        net::HttpPostJson(config::GetConfig().arcEndpoint, Json{{"rawTx", rawHex}}.dump(), kArcSeconds, kArcAttempts);
    if (!reply.ok) return base::Fail(base::ErrorKind::Unavailable, reply.error);
    const Json doc = Json::parse(reply.body, nullptr, false);
    if (doc.is_discarded())
        return base::Fail(base::ErrorKind::Unavailable, reply.body.empty() ? "bad arc response" : reply.body);
    const std::string status = base::StringMember(doc, "txStatus");
    const std::string extraInfo = base::StringMember(doc, "extraInfo");
    if (status == "REJECTED" || status == "DOUBLE_SPEND_ATTEMPTED")
        return base::Fail(base::ErrorKind::Refused, extraInfo.empty() ? status : extraInfo);
    if (SaysMissingInputs(extraInfo)) return base::Fail(base::ErrorKind::Refused, extraInfo);
    std::string returned = base::StringMember(doc, "txid");
    if (returned.empty()) returned = localTxid;
    if (base::IsHexTxid(returned)) return base::LowerAscii(returned);
    if (base::IsHexTxid(localTxid)) return localTxid;
    return base::Fail(base::ErrorKind::Unavailable, "arc did not return a txid");
}

BroadcastResult BroadcastTransaction(WalletState& wallet, const std::vector<SpendInput>& inputs,
                                     const std::vector<TxOutput>& outputs, const base::Hash160& changeHash) {
    const base::Bytes raw = SerializeTransaction(inputs, outputs);
    if (raw.empty()) return {BroadcastOutcome::Failed, {}, "serialize failed."};
    std::string txid = TransactionId(raw);
    const std::string rawHex = base::HexEncode(raw);
    const std::string body = Json{{"txhex", rawHex}}.dump();
    const std::string explorer = ExplorerUrl("/tx/raw");

    const net::HttpReply intake = net::HttpPostJson(config::PlatformUrl("/oi/submit"), body, kIntakeSeconds, 1);
    if (IntakeAccepted(intake) && base::IsHexTxid(txid)) {
        PostInBackground({{explorer, body}}, kRelaySeconds);
        return Succeed(wallet, inputs, outputs, changeHash, txid, rawHex);
    }

    const net::HttpReply reply = net::HttpPostJson(explorer, body, kExplorerSeconds, kExplorerAttempts);
    if (reply.ok) {
        const std::string candidate = ExplorerReplyTxid(reply.body);
        if (base::IsHexTxid(candidate))
            return Succeed(wallet, inputs, outputs, changeHash, base::LowerAscii(candidate), rawHex);
        if (base::IsHexTxid(txid) && IsTxKnown(txid)) return Succeed(wallet, inputs, outputs, changeHash, txid, rawHex);
        return {BroadcastOutcome::Failed, txid, kNotConfirmed};
    }

    const std::string& error = reply.error;
    if (SaysAlreadyThere(error) && base::IsHexTxid(txid) && IsTxKnown(txid))
        return Succeed(wallet, inputs, outputs, changeHash, txid, rawHex);
    if (SaysMissingInputs(error)) {
        const base::Result<std::string> arc = ArcBroadcast(rawHex, txid);
        if (arc.ok()) return Succeed(wallet, inputs, outputs, changeHash, *arc, rawHex);
    }
    return {Classify(error), txid, "broadcast failed: " + error};
}

}  // namespace wallet
