#include "wallet/pairing/host_claim.h"

#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>

#include "base/result.h"
#include "base/text.h"
#include "config/config.h"
#include "net/wallet_http.h"
#include "wallet/outpoint.h"
#include "wallet/pairing/identity.h"
#include "wallet/pairing/paymail.h"
#include "wallet/wallet_file.h"

namespace wallet::pairing {
namespace {

using Json = nlohmann::json;

constexpr long kClaimSeconds = 25;
constexpr int kClaimAttempts = 4;

struct ClaimMemo {
    std::mutex mutex;
    HostClaim accepted;
    bool any = false;
};

ClaimMemo& Memo() {
    static ClaimMemo memo;
    return memo;
}

}  // namespace

std::string ClaimOnHost(const std::string& alias, const std::string& pubkey, const std::string& address,
                        const std::string& avatar, const std::string& ordAddress) {
    const std::string name = NormalizeAlias(alias);
    const std::string key = base::LowerAscii(pubkey);
    if (name.empty() || key.empty()) return "need alias and pubkey";

    const int64_t ts = static_cast<int64_t>(std::time(nullptr));
    std::string message = "QX-PAYMAIL-CLAIM|" + name + "|" + key + "|" + address + "|" + avatar + "|";
    if (!ordAddress.empty()) message += ordAddress + "|";
    message += std::to_string(ts);

    const base::Result<IdentitySignature> signature = IdentitySign(message);
    if (!signature.ok()) return signature.message().empty() ? "could not sign paymail claim" : signature.message();
    if (base::LowerAscii(signature->publicKeyHex) != key) return "identity pubkey mismatch";

    Json body = {{"alias", name},    {"pubkey", key}, {"address", address},
                 {"avatar", avatar}, {"ts", ts},      {"sig", signature->signatureBase64}};
    if (!ordAddress.empty()) body["ordAddress"] = ordAddress;
    const net::HttpReply reply =
        net::HttpPostJson(config::PlatformUrl("/api/paymail/claim"),
                          body.dump(-1, ' ', false, Json::error_handler_t::replace), kClaimSeconds, kClaimAttempts);
    if (reply.ok) return {};
    const Json answer = Json::parse(reply.body, nullptr, false);
    if (answer.is_object()) {
        const auto text = answer.find("error");
        if (text != answer.end() && text->is_string()) return text->get<std::string>();
    }
    return reply.error.empty() ? "paymail host refused" : reply.error;
}

std::string ClaimOnHostOnce(const HostClaim& claim) {
    if (claim.alias.empty() || claim.pubkey.empty()) return {};
    {
        std::lock_guard<std::mutex> lock(Memo().mutex);
        if (Memo().any && Memo().accepted == claim) return {};
    }
    const std::string error = ClaimOnHost(claim.alias, claim.pubkey, claim.address, claim.avatar, claim.ordAddress);
    if (error.empty()) {
        std::lock_guard<std::mutex> lock(Memo().mutex);
        Memo().accepted = claim;
        Memo().any = true;
    }
    return error;
}

void SyncHostRole(const std::string& identityPublicKey) {
    if (identityPublicKey.empty()) return;
    const net::HttpReply reply =
        net::LocalHttpGet(config::PlatformUrl("/api/paymail/quota/" + base::LowerAscii(identityPublicKey)));
    if (!reply.ok) return;
    const Json answer = Json::parse(reply.body, nullptr, false);
    if (!answer.is_object()) return;
    const auto role = answer.find("role");
    SetHostRole(role != answer.end() && role->is_string() ? role->get<std::string>() : std::string());
}

HostClaim PaymailSyncLocal(WalletState& wallet) {
    RereadWalletMembers(wallet);
    RefreshPaymailName(wallet, true);
    if (!wallet.identityPublicKey.empty()) SyncAvatars(wallet);
    return {NormalizeAlias(wallet.paymail), wallet.identityPublicKey, wallet.receiveAddress, wallet.ordAvatar,
            wallet.ordinalsAddress};
}

void PaymailSyncHost(const HostClaim& claim) {
    ClaimOnHostOnce(claim);
    SyncHostRole(claim.pubkey);
}

void PaymailSync() {
    HostClaim claim;
    {
        std::lock_guard<std::mutex> lock(WalletMutex());
        WalletState& wallet = ProcessWallet();
        if (!LoadWallet(wallet)) return;
        claim = PaymailSyncLocal(wallet);
    }
    PaymailSyncHost(claim);
}

}  // namespace wallet::pairing
