/*
 * Maintains the local paymail registry, a JSON file with labels under "names" (each with a pubkey,
 * address, ord and avatar), plus "self", "avatars" keyed by pubkey, and "host_role". Each public
 * operation takes PaymailMutex, loads the whole file, edits it and saves it, so edits made in this
 * process are serialised. RefreshPaymailName ties these together for one wallet: it adopts a
 * registry label when the wallet has no alias, claims it locally and renames the wallet. When the
 * alias came from the registry, it also writes the alias into the wallet file and may announce it.
 */
#include "paymail.h"

#include "base/json_members.h"
#include "base/text.h"

#include <algorithm>
#include <mutex>

#include "config/config.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/sinks.h"
#include "wallet/pairing/binding.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/pairing/registry.h"
#include "wallet/wallet_file.h"

namespace wallet::pairing {
namespace {

using Json = nlohmann::json;

std::mutex& PaymailMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string RegistryPath() { return DataFolder() + "/orbweave_paymail.json"; }

// The data folder's copy, else the one beside the game; an empty object when neither reads.
Json LoadPaymailRegistry() {
    // The copy beside the game is read only when the data folder's file does not exist; a file
    // that exists but does not parse is replaced by an empty object on the next save.
    Json registry = ReadJsonFile(RegistryPath());
    if (registry.is_discarded() && !platform::PathExists(RegistryPath()))
        registry = ReadJsonFile(platform::ExecutableFolder() + "/userinfo/orbweave_paymail.json");
    if (!registry.is_object()) registry = Json::object();
    // Callers index registry["names"] directly and rely on it being an object.
    if (!registry.contains("names") || !registry["names"].is_object()) registry["names"] = Json::object();
    return registry;
}

bool SavePaymailRegistry(const Json& registry) { return WriteJsonFile(RegistryPath(), registry); }

// "architect" has no limit and "dev" has 20; every other role, and no role at all, gets 10.
size_t Quota(const Json& registry) {
    const std::string role = base::StringMember(registry, "host_role");
    if (role == "architect") return SIZE_MAX;
    return role == "dev" ? 20 : 10;
}

// The first non-empty `member` among the other labels of `key`, in label order.
std::string FromSiblings(const Json& names, const std::string& key, const std::string& except, const char* member) {
    for (const auto& [label, entry] : names.items()) {
        // The label being claimed is skipped so that only other labels of the same key are
        // consulted.
        if (label == except || base::StringMember(entry, "pubkey") != key) continue;
        const std::string value = base::StringMember(entry, member);
        if (!value.empty()) return value;
    }
    return {};
}

base::Result<void> SaveOrFail(const Json& registry) {
    if (SavePaymailRegistry(registry)) return {};
    return base::Fail(base::ErrorKind::Failed, "could not write paymail registry");
}

}  // namespace

std::string NormalizeAlias(const std::string& text) {
    size_t begin = 0, end = text.size();
    // Leading "@", "$", spaces and tabs are stripped repeatedly, then everything from the first
    // remaining "@" is cut, so " $Bob@x\n" gives "bob".
    while (begin < end && (text[begin] == '@' || text[begin] == '$' || text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin &&
           (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    std::string alias = text.substr(begin, end - begin);
    alias = alias.substr(0, alias.find('@'));
    return base::LowerAscii(alias);
}

std::string NormalizePaymailLabel(const std::string& text) {
    std::string label;
    // Characters outside the alphabet are dropped rather than rejected, so "bo b!" becomes "bob".
    for (char c : NormalizeAlias(text))
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_') label += c;
    return label;
}

std::string PaymailAddress(const WalletState& wallet) {
    const std::string alias = NormalizeAlias(wallet.paymail);
    // An empty alias gives an empty address rather than a bare "@domain".
    return alias.empty() ? std::string() : alias + "@" + config::GetConfig().paymailDomain;
}

std::string PaymailLabelForPubkey(const std::string& pubkey) {
    const std::string key = base::LowerAscii(pubkey);
    std::lock_guard<std::mutex> lock(PaymailMutex());
    const Json registry = LoadPaymailRegistry();
    const Json& names = registry["names"];
    const std::string self = NormalizePaymailLabel(base::StringMember(registry, "self"));
    // "self" is preferred when it names this key; otherwise the first matching label in byte order
    // is returned.
    if (!self.empty() && names.contains(self) && base::StringMember(names[self], "pubkey") == key) return self;
    for (const auto& [label, entry] : names.items())  // members are kept in byte order
        if (base::StringMember(entry, "pubkey") == key) return label;
    return {};
}

base::Result<void> ClaimPaymailName(const WalletState& wallet, const std::string& identityPubkey,
                                    const std::string& address) {
    using base::ErrorKind;
    const std::string label = NormalizePaymailLabel(wallet.paymail);
    if (label.empty()) return base::Fail(ErrorKind::Invalid, "need a paymail name (letters, numbers, _ - .)");
    if (identityPubkey.empty()) return base::Fail(ErrorKind::Invalid, "no Satchel identity pubkey");
    const std::string key = base::LowerAscii(identityPubkey);

    std::lock_guard<std::mutex> lock(PaymailMutex());
    Json registry = LoadPaymailRegistry();
    Json& names = registry["names"];
    // The old entry is copied so that its ord and avatar can carry over into the replacement.
    Json old = names.contains(label) ? names[label] : Json::object();
    const std::string holder = base::StringMember(old, "pubkey");
    // A label held by another key is refused; a key re-claiming its own label skips the quota
    // check.
    if (!holder.empty() && holder != key)
        return base::Fail(ErrorKind::Refused, label + "@" + config::GetConfig().paymailDomain + " is already taken");
    if (holder.empty()) {
        // The count is the labels this key already holds: with a quota of 10 and 10 held, an
        // eleventh is refused.
        const size_t held = static_cast<size_t>(std::count_if(
            names.begin(), names.end(), [&](const Json& entry) { return base::StringMember(entry, "pubkey") == key; }));
        const size_t quota = Quota(registry);
        if (held >= quota)
            return base::Fail(ErrorKind::Refused,
                              "paymail quota reached (" + std::to_string(quota) + " free labels per identity)");
    }

    Json entry = {{"pubkey", key}};
    if (!address.empty()) entry["address"] = address;
    std::string ord = base::StringMember(old, "ord");
    // ord comes from the old entry, else from another label of the same key.
    if (ord.empty()) ord = FromSiblings(names, key, label, "ord");
    if (!ord.empty()) entry["ord"] = ord;
    std::string avatar = base::StringMember(old, "avatar");
    // avatar comes from the old entry, then the "avatars" map for this key, then another label of
    // the same key.
    if (avatar.empty() && registry.contains("avatars")) avatar = base::StringMember(registry["avatars"], key.c_str());
    if (avatar.empty()) avatar = FromSiblings(names, key, label, "avatar");
    if (!avatar.empty()) entry["avatar"] = avatar;
    // The entry is replaced whole, so members other than pubkey, address, ord and avatar are
    // dropped.
    names[label] = entry;
    // "self" always points at the most recent successful claim.
    registry["self"] = label;
    return SaveOrFail(registry);
}

base::Result<void> SyncAvatars(const WalletState& wallet) {
    const std::string key = base::LowerAscii(wallet.identityPublicKey);
    if (key.empty()) return base::Fail(base::ErrorKind::Invalid, "no identity pubkey");
    std::lock_guard<std::mutex> lock(PaymailMutex());
    Json registry = LoadPaymailRegistry();
    if (!registry.contains("avatars") || !registry["avatars"].is_object()) registry["avatars"] = Json::object();
    const std::string& avatar = wallet.ordAvatar;
    // An empty avatar removes it from the map and from every label of the key.
    if (avatar.empty())
        registry["avatars"].erase(key);
    else
        registry["avatars"][key] = avatar;
    for (auto& [label, entry] : registry["names"].items()) {
        if (base::StringMember(entry, "pubkey") != key) continue;
        if (avatar.empty())
            entry.erase("avatar");
        else
            entry["avatar"] = avatar;
    }
    return SaveOrFail(registry);
}

void SetHostRole(const std::string& role) {
    std::string value = base::LowerAscii(role);
    // An unknown role is cleared, which removes "host_role" and so returns the quota to 10.
    if (value != "dev" && value != "agent" && value != "operator" && value != "architect") value.clear();
    std::lock_guard<std::mutex> lock(PaymailMutex());
    Json registry = LoadPaymailRegistry();
    // The file is left untouched when the stored role already equals the new one, counting an
    // absent member as equal to an empty role.
    if (base::StringMember(registry, "host_role") == value && (registry.contains("host_role") || value.empty())) return;
    if (value.empty())
        registry.erase("host_role");
    else
        registry["host_role"] = value;
    SavePaymailRegistry(registry);
}

void NameWalletAfterPaymail(const WalletState& wallet, const std::string& id) {
    RenameRegistryWallet(id, NormalizeAlias(wallet.paymail));
}

void RefreshPaymailName(WalletState& wallet, bool announce) {
    // Only HD wallets that have an identity key take part.
    if (!wallet.hd || wallet.identityPublicKey.empty()) return;
    std::string alias = NormalizeAlias(wallet.paymail);
    const bool fromRegistry = alias.empty();
    // Without an alias of its own, the wallet adopts the registry's label for its identity key.
    if (fromRegistry) alias = PaymailLabelForPubkey(wallet.identityPublicKey);
    if (alias.empty()) return;
    wallet.paymail = alias;
    // A refusal here leaves the registry as it was; the alias still names the
    // wallet, and every later refresh claims it again.
    (void)ClaimPaymailName(wallet, wallet.identityPublicKey, wallet.receiveAddress);
    // The wallet is renamed with the alias whether or not the local claim was accepted.
    NameWalletAfterPaymail(wallet, wallet.boundWalletId);
    if (!fromRegistry) return;
    // Only the alias is written back: the counters in memory may be older
    // than the file's, which Satchel changes too.
    if (!BoundWalletId().empty())
        (void)UpdateWalletFile(WalletFilePath(), [&](nlohmann::json& doc) { doc["paymail"] = alias; });
    // This step is reached only for an alias that came from the registry, and only then is the
    // event sent.
    if (announce) platform::SendEvent("paymail", {PaymailAddress(wallet)});
}

// The paymail event is sent on every call, with an empty address when no alias was found; after a
// registry-derived alias it follows the one RefreshPaymailName already sent.
void AfterConnectRefresh(WalletState& wallet) {
    RereadWalletMembers(wallet);
    RefreshPaymailName(wallet, true);
    // An avatar that could not be copied is copied at the next refresh.
    if (!wallet.identityPublicKey.empty()) (void)SyncAvatars(wallet);
    platform::SendEvent("paymail", {PaymailAddress(wallet)});
}

}  // namespace wallet::pairing
