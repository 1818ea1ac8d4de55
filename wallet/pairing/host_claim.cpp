/*
 * Sends the player's paymail claim, signed with the identity key, to the platform host, and keeps
 * the last claim the host accepted so that an unchanged claim is not sent again. A status refresh
 * runs in two phases. PaymailSyncLocal runs under the wallet mutex: it re-reads the wallet,
 * refreshes the alias and avatars, and returns a HostClaim snapshot. PaymailSyncHost then runs
 * without the mutex: it sends that snapshot through the memo and fetches the host role into the
 * local registry. The split is needed because ClaimOnHost signs through IdentitySign, which takes
 * the wallet mutex itself.
 */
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

// The time and attempt values handed to HttpPostJson for the claim request.
constexpr long kClaimSeconds = 25;
constexpr int kClaimAttempts = 4;

// Process-wide record of the last claim the host took; `accepted` means something only once `any`
// is set, and both fields are read and written under `mutex`.
struct ClaimMemo {
    std::mutex mutex;
    HostClaim accepted;
    bool any = false;
};

// A function-local static, so it is built on first use and its initialisation is thread-safe.
ClaimMemo& Memo() {
    static ClaimMemo memo;
    return memo;
}

}  // namespace

base::Result<void> ClaimOnHost(const std::string& alias, const std::string& pubkey, const std::string& address,
                               const std::string& avatar, const std::string& ordAddress) {
    using base::ErrorKind;
    const std::string name = NormalizeAlias(alias);
    const std::string key = base::LowerAscii(pubkey);
    if (name.empty() || key.empty()) return base::Fail(ErrorKind::Invalid, "need alias and pubkey");

    const int64_t ts = static_cast<int64_t>(std::time(nullptr));
    // Fields are joined by "|" and ordAddress gets its segment only when it is non-empty, with the
    // timestamp last; for alias "bob" without ordAddress this is
    // "QX-PAYMAIL-CLAIM|bob|<key>|<address>|<avatar>|<ts>". The body below carries the same values
    // under the same conditions.
    std::string message = "QX-PAYMAIL-CLAIM|" + name + "|" + key + "|" + address + "|" + avatar + "|";
    if (!ordAddress.empty()) message += ordAddress + "|";
    message += std::to_string(ts);

    const base::Result<IdentitySignature> signature = IdentitySign(message);
    if (!signature.ok())
        return base::Fail(signature.kind(),
                          signature.message().empty() ? "could not sign paymail claim" : signature.message());
    // A signature made by another key than the one the claim names is refused here, before
    // anything is sent.
    if (base::LowerAscii(signature->publicKeyHex) != key)
        return base::Fail(ErrorKind::Invalid, "identity pubkey mismatch");

    Json body = {{"alias", name},    {"pubkey", key}, {"address", address},
                 {"avatar", avatar}, {"ts", ts},      {"sig", signature->signatureBase64}};
    if (!ordAddress.empty()) body["ordAddress"] = ordAddress;
    const net::HttpReply reply =
        net::HttpPostJson(config::PlatformUrl("/api/paymail/claim"),
                          body.dump(-1, ' ', false, Json::error_handler_t::replace), kClaimSeconds, kClaimAttempts);
    if (reply.ok) return {};
    // A JSON "error" string from the host becomes the Refused message; any other body falls
    // through to the status check.
    const Json answer = Json::parse(reply.body, nullptr, false);
    if (answer.is_object()) {
        const auto text = answer.find("error");
        if (text != answer.end() && text->is_string()) return base::Fail(ErrorKind::Refused, text->get<std::string>());
    }
    // No answer at all means the host was not reached; any answer is its no.
    const ErrorKind kind = reply.status == 0 ? ErrorKind::Unavailable : ErrorKind::Refused;
    return base::Fail(kind, reply.error.empty() ? "paymail host refused" : reply.error);
}

base::Result<void> ClaimOnHostOnce(const HostClaim& claim) {
    if (claim.alias.empty() || claim.pubkey.empty()) return {};
    {
        // The lock covers only the memo check and is released before the request, so a slow host
        // does not block other callers.
        std::lock_guard<std::mutex> lock(Memo().mutex);
        if (Memo().any && Memo().accepted == claim) return {};
    }
    base::Result<void> claimed = ClaimOnHost(claim.alias, claim.pubkey, claim.address, claim.avatar, claim.ordAddress);
    if (claimed) {
        std::lock_guard<std::mutex> lock(Memo().mutex);
        // The memo holds only the latest accepted claim, so going back to an earlier claim sends
        // it again.
        Memo().accepted = claim;
        Memo().any = true;
    }
    return claimed;
}

void SyncHostRole(const std::string& identityPublicKey) {
    if (identityPublicKey.empty()) return;
    const net::HttpReply reply =
        net::LocalHttpGet(config::PlatformUrl("/api/paymail/quota/" + base::LowerAscii(identityPublicKey)));
    // A failed request or a non-object answer returns before SetHostRole, so the stored role
    // stays.
    if (!reply.ok) return;
    const Json answer = Json::parse(reply.body, nullptr, false);
    if (!answer.is_object()) return;
    const auto role = answer.find("role");
    // A missing or non-string "role" passes an empty string, which SetHostRole treats as clearing
    // the role.
    SetHostRole(role != answer.end() && role->is_string() ? role->get<std::string>() : std::string());
}

HostClaim PaymailSyncLocal(WalletState& wallet) {
    RereadWalletMembers(wallet);
    RefreshPaymailName(wallet, true);
    // An avatar that could not be copied is copied at the next refresh.
    if (!wallet.identityPublicKey.empty()) (void)SyncAvatars(wallet);
    // The snapshot is taken after RefreshPaymailName, so it carries an alias that the refresh
    // filled in from the registry.
    return {NormalizeAlias(wallet.paymail), wallet.identityPublicKey, wallet.receiveAddress, wallet.ordAvatar,
            wallet.ordinalsAddress};
}

void PaymailSyncHost(const HostClaim& claim) {
    // A claim the host did not take is not memoised, so the next refresh sends it again.
    (void)ClaimOnHostOnce(claim);
    SyncHostRole(claim.pubkey);
}

void PaymailSync() {
    HostClaim claim;
    {
        std::lock_guard<std::mutex> lock(WalletMutex());
        WalletState& wallet = ProcessWallet();
        // A wallet that cannot be loaded ends the sync before any host request.
        if (!LoadWallet(wallet)) return;
        claim = PaymailSyncLocal(wallet);
    }
    // Runs after the lock scope has closed, since the claim's signing takes the wallet mutex
    // again.
    PaymailSyncHost(claim);
}

}  // namespace wallet::pairing
