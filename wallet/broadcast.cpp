/*
 * Broadcasts one serialized transaction by trying the platform intake, then the explorer, then
 * ARC, and turns each reply into a Took, Refused or Unclear answer. OfferTransaction stops at the
 * first Took. When nothing took it but some answer was unclear, it asks IsTxKnown before calling
 * the result pending; when every service refused, it classifies the refusal texts.
 * BroadcastTransaction records the spend and notifies paymail destinations only after a Sent
 * result.
 */
#include "wallet/broadcast.h"

#include <nlohmann/json.hpp>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/json_members.h"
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

// Timeouts are in seconds; the intake gets a short one and a single attempt, because the explorer
// and ARC follow when it fails.
constexpr long kIntakeSeconds = 2;
constexpr long kRelaySeconds = 15;
constexpr long kExplorerSeconds = 60;
constexpr int kExplorerAttempts = 2;
constexpr long kArcSeconds = 60;
constexpr int kArcAttempts = 2;

// The detail used when the explorer's 2xx body holds no hex txid, which leaves the payment
// possibly sent.
constexpr const char* kNotConfirmed = "broadcast did not confirm. Wait a few seconds and try again.";

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool SaysMissingInputs(const std::string& text) {
    // Matches the phrasings services use for an unknown input as case-sensitive substrings.
    return Contains(text, "Missing inputs") || Contains(text, "missing inputs") || Contains(text, "missingorspent");
}

bool SaysAlreadyThere(const std::string& text) {
    return Contains(text, "txn-already") || Contains(text, "already have") || Contains(text, "already known");
}

ServiceAnswer Took() { return {AnswerKind::Took, {}}; }
ServiceAnswer Refused(std::string text) { return {AnswerKind::Refused, std::move(text)}; }
ServiceAnswer Unclear(std::string text) { return {AnswerKind::Unclear, std::move(text)}; }

// A transport failure or an HTTP refusal: unclear when the request went out
// and nothing came back, or when the service says it has the transaction
// already (only the explorer handing it back proves that).
ServiceAnswer FailedRequest(const net::HttpReply& reply, const char* service) {
    if (reply.unanswered) return Unclear(std::string(service) + " did not answer (" + reply.error + ")");
    if (SaysAlreadyThere(reply.error)) return Unclear(reply.error);
    return Refused(reply.error);
}

// A txid a service named for our transaction: ours, or an unclear answer.
ServiceAnswer Named(const std::string& named, const std::string& txid, const char* service) {
    // An empty txid counts as taken, so a 2xx reply that names none is accepted; a named txid is
    // lowercased before the comparison.
    if (named.empty() || base::LowerAscii(named) == txid) return Took();
    return Unclear(std::string(service) + " answered with another txid, " + named.substr(0, 64));
}

// The intake refuses with {"ok": false}; anything else it answers with 2xx
// means it took the transaction.
ServiceAnswer IntakeAnswer(const net::HttpReply& reply, const std::string& txid) {
    if (!reply.ok) return FailedRequest(reply, "the platform");
    const Json doc = Json::parse(reply.body, nullptr, false);
    // A 2xx body that is not a JSON object is taken as acceptance.
    if (!doc.is_object()) return Took();
    const auto ok = doc.find("ok");
    // Only an explicit boolean false refuses; a missing or non-boolean ok falls through to the
    // txid check.
    if (ok != doc.end() && ok->is_boolean() && !ok->get<bool>()) {
        const std::string error = base::StringMember(doc, "error");
        // An empty error falls back to the whole body as the refusal text.
        return SaysAlreadyThere(error) ? Unclear(error) : Refused(error.empty() ? reply.body : error);
    }
    return Named(base::StringMember(doc, "txid"), txid, "the platform");
}

ServiceAnswer ExplorerAnswer(const net::HttpReply& reply, const std::string& txid) {
    if (!reply.ok) return FailedRequest(reply, "the explorer");
    const std::string named = ExplorerReplyTxid(reply.body);
    // A 2xx reply without a readable txid is unclear rather than a refusal, since the explorer may
    // still have the transaction.
    if (!base::IsHexTxid(named)) return Unclear(kNotConfirmed);
    return Named(named, txid, "the explorer");
}

// How a refusal relayed from the network is handled: the explorer's reason
// decides, then ARC's.
BroadcastOutcome Classify(const ServiceAnswer& explorer, const ServiceAnswer& arc) {
    // The explorer's text is checked for both phrases before ARC's, and within one text a conflict
    // outranks missing inputs.
    for (const ServiceAnswer* a : {&explorer, &arc}) {
        if (Contains(a->text, "mempool-conflict")) return BroadcastOutcome::Conflict;
        if (SaysMissingInputs(a->text)) return BroadcastOutcome::MissingInputs;
    }
    return BroadcastOutcome::Failed;
}

}  // namespace

std::string ExplorerReplyTxid(const std::string& body) {
    size_t begin = 0, end = body.size();
    while (begin < end && (body[begin] == '"' || body[begin] == ' ' || body[begin] == '\n')) ++begin;
    // Unlike the leading trim, the trailing trim also drops '\r'.
    while (end > begin &&
           (body[end - 1] == '"' || body[end - 1] == ' ' || body[end - 1] == '\n' || body[end - 1] == '\r'))
        --end;
    // A 64-character result is returned without a hex check; ExplorerAnswer makes that check.
    if (end - begin == 64) return body.substr(begin, 64);
    const Json doc = Json::parse(body, nullptr, false);
    if (doc.is_string()) return doc.get<std::string>();
    return base::StringMember(doc, "txid");
}

ServiceAnswer ArcBroadcast(const std::string& rawHex, const std::string& txid) {
    const net::HttpReply reply =
        net::HttpPostJson(config::GetConfig().arcEndpoint, Json{{"rawTx", rawHex}}.dump(), kArcSeconds, kArcAttempts);
    if (!reply.ok) return FailedRequest(reply, "ARC");
    const Json doc = Json::parse(reply.body, nullptr, false);
    // A 2xx answer that is not JSON proves nothing either way.
    if (doc.is_discarded()) return Unclear(reply.body.empty() ? "bad arc response" : reply.body);
    const std::string status = base::StringMember(doc, "txStatus");
    const std::string extraInfo = base::StringMember(doc, "extraInfo");
    // These two statuses are refusals; any other status falls through to the txid check.
    if (status == "REJECTED" || status == "DOUBLE_SPEND_ATTEMPTED")
        return Refused(extraInfo.empty() ? status : extraInfo);
    // A missing-inputs note in extraInfo refuses even when the status does not.
    if (SaysMissingInputs(extraInfo)) return Refused(extraInfo);
    const std::string named = base::StringMember(doc, "txid");
    // A malformed txid is treated as none, which Named counts as taken.
    return Named(base::IsHexTxid(named) ? named : std::string(), txid, "ARC");
}

BroadcastResult OfferTransaction(const base::Bytes& raw) {
    // An empty serialisation never reaches a service and has no txid.
    if (raw.empty()) return {BroadcastOutcome::Failed, {}, "serialize failed."};
    const std::string txid = TransactionId(raw);
    const std::string rawHex = base::HexEncode(raw);
    // The intake and the explorer get this same body, so the background relay reuses it.
    const std::string body = Json{{"txhex", rawHex}}.dump();
    const std::string explorer = ExplorerUrl("/tx/raw");
    const BroadcastResult sent{BroadcastOutcome::Sent, txid, {}};

    const ServiceAnswer intake =
        IntakeAnswer(net::HttpPostJson(config::PlatformUrl("/oi/submit"), body, kIntakeSeconds, 1), txid);
    if (intake.kind == AnswerKind::Took) {
        // The explorer still gets a copy, without delaying the answer, and its reply is ignored.
        PostInBackground({{explorer, body}}, kRelaySeconds);
        return sent;
    }
    const ServiceAnswer explorerAnswer =
        ExplorerAnswer(net::HttpPostJson(explorer, body, kExplorerSeconds, kExplorerAttempts), txid);
    if (explorerAnswer.kind == AnswerKind::Took) return sent;
    const ServiceAnswer arc = ArcBroadcast(rawHex, txid);
    if (arc.kind == AnswerKind::Took) return sent;

    const ServiceAnswer* unclear = nullptr;
    // The first unclear answer, in service order, supplies the pending detail.
    for (const ServiceAnswer* a : {&intake, &explorerAnswer, &arc})
        if (a->kind == AnswerKind::Unclear && !unclear) unclear = a;
    if (unclear) {
        // A txid that IsTxKnown finds turns the unclear case into Sent.
        if (IsTxKnown(txid)) return sent;
        return {BroadcastOutcome::Pending, txid, unclear->text};
    }
    // Every service said no: the explorer's reason is the one shown.
    const std::string& why = explorerAnswer.text.empty() ? intake.text : explorerAnswer.text;
    return {Classify(explorerAnswer, arc), txid, "broadcast failed: " + why};
}

BroadcastResult BroadcastTransaction(WalletState& wallet, const std::vector<SpendInput>& inputs,
                                     const std::vector<TxOutput>& outputs, const base::Hash160& changeHash) {
    // An empty serialisation ends as Failed in OfferTransaction, before anything is recorded.
    const base::Bytes raw = SerializeTransaction(inputs, outputs);
    BroadcastResult result = OfferTransaction(raw);
    if (result.outcome != BroadcastOutcome::Sent) return result;
    // The txid is stored and the hook runs before RecordSpend, so a process stopped at the hook
    // leaves a broadcast without its bookkeeping, which is the case the tests exercise.
    wallet.lastBroadcastTxid = result.txid;
    AfterBroadcastHook();
    RecordSpend(wallet, inputs, outputs, result.txid, changeHash);
    // Paymail notifications go out only after the spend is recorded, and they receive the raw
    // transaction as hex.
    NotifyPaymailDestinations(wallet, outputs, result.txid, base::HexEncode(raw));
    return result;
}

}  // namespace wallet
