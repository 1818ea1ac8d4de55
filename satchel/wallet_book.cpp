#include "wallet_book.h"

#include "base/json_members.h"
#include "wallet/pairing/connect.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/pairing/registry.h"
#include "wallet/wallet_file.h"

namespace satchel {

WalletBook ReadWalletBook() {
    WalletBook book;
    std::string active;
    std::vector<std::pair<std::string, std::string>> listed;
    {
        // The list and "active" in one reading; the wallet files after the
        // lock is given back, so the game never waits on them.
        wallet::pairing::RegistryGuard guard;
        active = base::StringMember(wallet::pairing::LoadRegistry(), "active");
        listed = wallet::pairing::ListWallets();
    }
    for (const auto& [id, name] : listed) {
        WalletEntry entry;
        entry.id = id;
        entry.name = name;
        // An id that is not a plain name would point outside the wallets folder.
        if (wallet::pairing::IsSafeWalletId(id)) {
            const wallet::WalletSummary info = wallet::WalletFileInfo(WalletPath(id));
            entry.address = info.address;
            entry.paymail = info.paymail;
            entry.hd = info.hd;
        }
        if (id == active) book.active = id;
        book.wallets.push_back(std::move(entry));
    }
    return book;
}

std::string WalletPath(const std::string& id) {
    return wallet::pairing::DataFolder() + "/wallets/" + id + "/wallet.json";
}

std::string ChooseWallet(const std::string& requested, std::string* error) {
    const WalletBook book = ReadWalletBook();
    if (!requested.empty()) {
        for (const WalletEntry& w : book.wallets)
            if (w.id == requested) return w.id;
        *error = "there is no wallet " + requested + " (\"satchel list\" shows the wallets)";
        return {};
    }
    if (!book.active.empty()) return book.active;
    if (book.wallets.size() == 1) return book.wallets[0].id;
    *error = book.wallets.empty()
                 ? "there is no wallet yet: create one with \"satchel create\""
                 : "no wallet is active: name one with --wallet ID (\"satchel list\" shows the wallets)";
    return {};
}

LoadedWallet::~LoadedWallet() { wallet::UnloadWallet(state); }

bool LoadWalletById(const std::string& id, LoadedWallet& wallet, bool needHd, std::string* error) {
    if (!wallet::pairing::IsSafeWalletId(id)) {
        *error = "the wallet id " + id + " is not a plain name";
        return false;
    }
    if (!wallet::LoadWalletFile(WalletPath(id), wallet.state)) {
        *error = "wallet " + id + " would not load: its file " + WalletPath(id) +
                 " is missing or damaged; restore the wallet from its words";
        return false;
    }
    if (needHd && !wallet.state.hd) {
        *error = "wallet " + id + " holds a single key without recovery words; it cannot be used here";
        return false;
    }
    return true;
}

}  // namespace satchel
