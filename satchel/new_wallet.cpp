#include "new_wallet.h"

#include <sys/stat.h>

#include <cerrno>

#include "base/json_members.h"
#include "platform/files.h"
#include "satchel/wallet_book.h"
#include "wallet/mnemonic.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/pairing/registry.h"
#include "wallet/wallet_file.h"
#include "wallet/wallet_keys.h"
#include "wallet/wipe.h"

namespace satchel {
namespace {

bool Listed(const nlohmann::json& registry, const std::string& id) {
    for (const nlohmann::json& entry : registry["wallets"])
        if (base::StringMember(entry, "id") == id) return true;
    return false;
}

// A time id whose folder this call created: two creators in the same
// millisecond (two Satchel processes, or the game's migration) must never
// share a folder, or one would overwrite the other's words. Caller holds the
// registry lock.
std::string ClaimWalletFolder(const nlohmann::json& registry) {
    const std::string root = wallet::pairing::DataFolder() + "/wallets";
    platform::MakeFolders(root);
    long long stamp = std::stoll(wallet::pairing::NewTimeId().substr(1));
    for (int attempt = 0; attempt < 1000; ++attempt, ++stamp) {
        const std::string id = "w" + std::to_string(stamp);
        if (Listed(registry, id)) continue;
        if (::mkdir((root + "/" + id).c_str(), 0700) == 0) return id;
        if (errno != EEXIST) return {};
    }
    return {};
}

}  // namespace

std::string CanonicalWords(const std::string& words) {
    std::string out;
    out.reserve(words.size());  // no reallocation leaves a partial copy behind
    bool gap = false;
    for (char c : words) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            gap = !out.empty();
            continue;
        }
        if (gap) out += ' ';
        gap = false;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

NewWallet CreateWallet(const std::string& name, const std::string& words) {
    LoadedWallet wallet;
    wallet::WalletState& w = wallet.state;
    w.mnemonic = CanonicalWords(words);
    if (!wallet::ValidateMnemonic(w.mnemonic)) return {{}, kBadWords};
    w.hd = true;
    w.recv = {};
    w.show = 0;
    if (!wallet::RefreshDerivedKeys(w)) return {{}, "could not derive the wallet's keys from those words"};

    wallet::pairing::RegistryGuard guard;
    nlohmann::json registry = wallet::pairing::LoadRegistry();
    const std::string id = ClaimWalletFolder(registry);
    if (id.empty())
        return {{},
                "could not make a wallet folder in " + wallet::pairing::DataFolder() +
                    "/wallets: check that it is writable"};
    const std::string path = WalletPath(id);
    if (!wallet::SaveWalletFile(path, w)) {
        ::rmdir(platform::ParentFolder(path).c_str());
        return {{}, "could not write " + path + ": check that the data folder is writable and the disk not full"};
    }
    const std::string shownName = name.empty() ? "Wallet " + std::to_string(registry["wallets"].size() + 1) : name;
    registry["wallets"].push_back({{"id", id}, {"name", shownName}});
    registry["active"] = id;
    // The wallet file stays even when the list cannot be written: it holds
    // the only copy of the words.
    if (!wallet::pairing::SaveRegistry(registry))
        return {{},
                "the wallet was written to " + path + " but the wallet list " + wallet::pairing::DataFolder() +
                    "/wallets.json could not be updated: check that the data folder is writable"};
    return {id, {}};
}

}  // namespace satchel
