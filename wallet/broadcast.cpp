#include "wallet/broadcast.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/json_members.h"
#include "base/text.h"
#include "config/config.h"
#include "net/wallet_http.h"
#include "wallet/background_post.h"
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

constexpr int kTestHookExit = 86;
constexpr const char* kNotConfirmed = "error: broadcast did not confirm. Wait a few seconds and try again.";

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

std::string Succeed(WalletState& wallet, const std::vector<SpendInput>& inputs, const std::vector<TxOutput>& outputs,
                    const base::Hash160& changeHash, const std::string& txid, const std::string& rawHex) {
    wallet.lastBroadcastTxid = txid;
    // Test hook for the reliability tests: stops the process between a
    // broadcast and its bookkeeping, as a crash there would. Never set in use.
    if (std::getenv("WYRM_TEST_HOOK_EXIT_AFTER_BROADCAST")) std::_Exit(kTestHookExit);
    RecordSpend(wallet, inputs, outputs, txid, changeHash);
    NotifyPaymailDestinations(wallet, outputs, txid, rawHex);
    return "success: " + txid;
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

bool ArcBroadcast(const std::string& rawHex, std::string* txid, std::string* error) {
    const net::HttpReply reply =
        net::HttpPostJson(config::GetConfig().arcEndpoint, Json{{"rawTx", rawHex}}.dump(), kArcSeconds, kArcAttempts);
    if (!reply.ok) {
        *error = reply.error;
        return false;
    }
    const Json doc = Json::parse(reply.body, nullptr, false);
    if (doc.is_discarded()) {
        *error = reply.body.empty() ? "bad arc response" : reply.body;
        return false;
    }
    const std::string status = base::StringMember(doc, "txStatus");
    const std::string extraInfo = base::StringMember(doc, "extraInfo");
    if (status == "REJECTED" || status == "DOUBLE_SPEND_ATTEMPTED") {
        *error = extraInfo.empty() ? status : extraInfo;
        return false;
    }
    if (SaysMissingInputs(extraInfo)) {
        *error = extraInfo;
        return false;
    }
    std::string returned = base::StringMember(doc, "txid");
    if (returned.empty()) returned = *txid;
    if (base::IsHexTxid(returned)) {
        *txid = base::LowerAscii(returned);
        return true;
    }
    if (base::IsHexTxid(*txid)) return true;
    *error = "arc did not return a txid";
    return false;
}

std::string BroadcastTransaction(WalletState& wallet, const std::vector<SpendInput>& inputs,
                                 const std::vector<TxOutput>& outputs, const base::Hash160& changeHash,
                                 std::string* txid) {
    const base::Bytes raw = SerializeTransaction(inputs, outputs);
    if (raw.empty()) return "error: serialize failed.";
    *txid = TransactionId(raw);
    const std::string rawHex = base::HexEncode(raw);
    const std::string body = Json{{"txhex", rawHex}}.dump();
    const std::string explorer = ExplorerUrl("/tx/raw");

    const net::HttpReply intake = net::HttpPostJson(config::PlatformUrl("/oi/submit"), body, kIntakeSeconds, 1);
    if (IntakeAccepted(intake) && base::IsHexTxid(*txid)) {
        PostInBackground({{explorer, body}}, kRelaySeconds);
        return Succeed(wallet, inputs, outputs, changeHash, *txid, rawHex);
    }

    const net::HttpReply reply = net::HttpPostJson(explorer, body, kExplorerSeconds, kExplorerAttempts);
    if (reply.ok) {
        const std::string candidate = ExplorerReplyTxid(reply.body);
        if (base::IsHexTxid(candidate)) {
            *txid = base::LowerAscii(candidate);
            return Succeed(wallet, inputs, outputs, changeHash, *txid, rawHex);
        }
        if (base::IsHexTxid(*txid) && IsTxKnown(*txid))
            return Succeed(wallet, inputs, outputs, changeHash, *txid, rawHex);
        return kNotConfirmed;
    }

    const std::string& error = reply.error;
    if (SaysAlreadyThere(error) && base::IsHexTxid(*txid) && IsTxKnown(*txid))
        return Succeed(wallet, inputs, outputs, changeHash, *txid, rawHex);
    if (SaysMissingInputs(error)) {
        std::string arcError;
        if (ArcBroadcast(rawHex, txid, &arcError)) return Succeed(wallet, inputs, outputs, changeHash, *txid, rawHex);
    }
    return "error: broadcast failed: " + error;
}

}  // namespace wallet
