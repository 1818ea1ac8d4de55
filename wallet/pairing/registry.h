// The wallet registry "wallets.json" that Satchel keeps, and the lock on
// "wallets.lock" that orders every change to it between the game and Satchel.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace wallet::pairing {

// Nestable on one thread. The first level also takes an exclusive lock on
// byte 0 of "wallets.lock" (an open-file-description lock, waiting without a
// time-out), which Satchel takes too; without the file the in-process mutex
// alone still orders this process.
void LockRegistry();
void UnlockRegistry();

struct RegistryGuard {
    RegistryGuard() { LockRegistry(); }
    ~RegistryGuard() { UnlockRegistry(); }
    RegistryGuard(const RegistryGuard&) = delete;
    RegistryGuard& operator=(const RegistryGuard&) = delete;
};

// The registry as an object with a "wallets" array (a missing or broken file
// reads as {"wallets": []}; other members are kept). Caller holds the lock.
nlohmann::json LoadRegistry();
// Replaces the registry whole. Caller holds the lock.
bool SaveRegistry(const nlohmann::json& registry);

// (id, name) of every listed wallet; a wallet without a name lists under its id.
std::vector<std::pair<std::string, std::string>> ListWallets();
std::string WalletDisplayName(const std::string& id);
// Sets the registry name of wallet `id` to `name` (the wallet's paymail alias).
void RenameRegistryWallet(const std::string& id, const std::string& name);

// Moves a legacy single wallet file into the registry once, while the
// registry is still empty.
void MigrateLegacyWallet();

}  // namespace wallet::pairing
