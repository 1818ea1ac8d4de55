/*
 * Keeps the wallet list in the data folder's wallets.json and orders every access to it.
 * LockRegistry and UnlockRegistry pair one process-wide recursive mutex with a file lock held only
 * at the outermost level, and RegistryGuard ties the two to a scope. ListWallets,
 * RenameRegistryWallet and MigrateLegacyWallet each take the guard, read through LoadRegistry,
 * which repairs a missing or malformed file, and, when changing it, write the whole document back
 * through SaveRegistry.
 */
#include "registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "base/json_members.h"
#include "platform/files.h"
#include "wallet/pairing/connect.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/wipe.h"

namespace wallet::pairing {
namespace {

// depth counts nested LockRegistry calls by the thread holding the mutex; fd is the lock file's
// descriptor while depth is at least 1, else -1.
struct RegistryLockState {
    std::recursive_mutex mutex;
    uint32_t depth = 0;
    int fd = -1;
};

RegistryLockState& LockState() {
    static RegistryLockState state;
    return state;
}

std::string RegistryPath() { return DataFolder() + "/wallets.json"; }

}  // namespace

void LockRegistry() {
    RegistryLockState& s = LockState();
    s.mutex.lock();
    // Only the first level opens the lock file: Lock, Lock makes depth 2 with one file lock, and
    // the second Unlock closes it.
    if (++s.depth != 1) return;
    s.fd = platform::OpenLockedFile(DataFolder() + "/wallets.lock", 0644);
}

// Must run on the thread that locked, as the recursive mutex requires; the file lock is closed
// before the mutex is released, so no other thread can reopen it in between.
void UnlockRegistry() {
    RegistryLockState& s = LockState();
    if (s.depth == 1) {
        platform::CloseLockedFile(s.fd);
        s.fd = -1;
    }
    --s.depth;
    s.mutex.unlock();
}

nlohmann::json LoadRegistry() {
    nlohmann::json registry = ReadJsonFile(RegistryPath());
    if (!registry.is_object()) registry = nlohmann::json::object();
    // A "wallets" member that is missing or not an array becomes empty, so callers may iterate it
    // without checks.
    if (!registry.contains("wallets") || !registry["wallets"].is_array()) registry["wallets"] = nlohmann::json::array();
    return registry;
}

bool SaveRegistry(const nlohmann::json& registry) { return WriteJsonFile(RegistryPath(), registry, true); }

std::vector<std::pair<std::string, std::string>> ListWallets() {
    RegistryGuard guard;
    std::vector<std::pair<std::string, std::string>> wallets;
    const nlohmann::json registry = LoadRegistry();
    for (const nlohmann::json& entry : registry["wallets"]) {
        if (!entry.is_object()) continue;
        const std::string id = base::StringMember(entry, "id"), name = base::StringMember(entry, "name");
        // Every id becomes a folder name: one that is not a plain name is not listed.
        if (!IsSafeWalletId(id)) continue;
        // An empty or missing name lists under the id.
        wallets.emplace_back(id, name.empty() ? id : name);
    }
    return wallets;
}

// A linear scan over the listing; an unknown id comes back as itself.
std::string WalletDisplayName(const std::string& id) {
    for (const auto& [walletId, name] : ListWallets())
        if (walletId == id) return name;
    return id;
}

// Every entry with this id is renamed, and the registry is saved even when none matched.
void RenameRegistryWallet(const std::string& id, const std::string& name) {
    if (id.empty() || name.empty()) return;
    RegistryGuard guard;
    nlohmann::json registry = LoadRegistry();
    for (nlohmann::json& entry : registry["wallets"])
        if (entry.is_object() && entry.contains("id") && entry["id"] == id) entry["name"] = name;
    SaveRegistry(registry);
}

void MigrateLegacyWallet() {
    RegistryGuard guard;
    const std::string legacy = DataFolder() + "/orbweave_satchel.json";
    if (!platform::PathExists(legacy)) return;
    nlohmann::json registry = LoadRegistry();
    if (!registry["wallets"].empty()) return;  // Satchel already keeps wallets: leave the old file alone
    const std::string id = NewTimeId();
    const std::string folder = DataFolder() + "/wallets/" + id;
    platform::MakeFolders(folder);
    // The moved file holds the words: only its owner may read it or list its
    // folder, as with the wallets Satchel makes.
    ::chmod(folder.c_str(), 0700);
    const std::string target = folder + "/wallet.json";
    // When rename fails, the content is copied instead, and the legacy file is unlinked only after
    // the copy is written; the copied text is wiped either way.
    if (::rename(legacy.c_str(), target.c_str()) == 0) {
        ::chmod(target.c_str(), 0600);
    } else {
        std::string content;
        if (platform::ReadWholeFile(legacy, &content) && platform::WriteFileAtomically(target, content, 0600))
            ::unlink(legacy.c_str());
        WipeString(content);
    }
    // The migrated wallet also becomes the active one.
    registry["wallets"].push_back({{"id", id}, {"name", "Wallet 1"}});
    registry["active"] = id;
    SaveRegistry(registry);
}

}  // namespace wallet::pairing
