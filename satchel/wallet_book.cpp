/*
 * Builds the wallet list by reading the registry's "active" value and wallet list under its guard,
 * then each wallet file after the guard is gone. ChooseWallet picks an id from that list, and
 * LoadWalletById loads one file into a LoadedWallet, whose destructor unloads it. Ids pass
 * IsSafeWalletId before a file is read, because WalletPath joins the id into the folder path as it
 * stands.
 */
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
            // A wallet whose id fails the check keeps an empty address, paymail and problem, so it
            // shows only its id and name.
            const wallet::WalletSummary info = wallet::WalletFileInfo(WalletPath(id));
            entry.address = info.address;
            entry.paymail = info.paymail;
            entry.hd = info.hd;
            entry.problem = info.problem;
        }
        // The registry's "active" value reaches the book only when it matches a listed id, so a
        // value naming no listed wallet leaves book.active empty.
        if (id == active) book.active = id;
        book.wallets.push_back(std::move(entry));
    }
    return book;
}

std::string WalletPath(const std::string& id) {
    // No check happens here; both callers in this file check the id with IsSafeWalletId before
    // building the path.
    return wallet::pairing::DataFolder() + "/wallets/" + id + "/wallet.json";
}

base::Result<std::string> ChooseWallet(const std::string& requested) {
    using base::ErrorKind;
    const WalletBook book = ReadWalletBook();
    if (!requested.empty()) {
        for (const WalletEntry& w : book.wallets)
            if (w.id == requested) return w.id;
        return base::Fail(ErrorKind::NotFound,
                          "there is no wallet " + requested + " (\"satchel list\" shows the wallets)");
    }
    // With nothing requested, the active wallet comes first, then the only wallet; for example,
    // one listed wallet and no active one gives that wallet's id.
    if (!book.active.empty()) return book.active;
    if (book.wallets.size() == 1) return book.wallets[0].id;
    if (book.wallets.empty())
        return base::Fail(ErrorKind::NotFound, "there is no wallet yet: create one with \"satchel create\"");
    return base::Fail(ErrorKind::Invalid,
                      "no wallet is active: name one with --wallet ID (\"satchel list\" shows the wallets)");
}

// This runs however LoadWalletById returned, including after a failed load or a refusal for a
// single-key wallet.
LoadedWallet::~LoadedWallet() { wallet::UnloadWallet(state); }

base::Result<void> LoadWalletById(const std::string& id, LoadedWallet& wallet, bool needHd) {
    using base::ErrorKind;
    if (!wallet::pairing::IsSafeWalletId(id))
        return base::Fail(ErrorKind::Invalid, "the wallet id " + id + " is not a plain name");
    if (base::Result<void> loaded = wallet::LoadWalletFile(WalletPath(id), wallet.state); !loaded)
        return base::Fail(ErrorKind::Unavailable, "wallet " + id + " would not load: " + loaded.message());
    if (needHd && !wallet.state.hd)
        return base::Fail(ErrorKind::Refused,
                          "wallet " + id + " holds a single key without recovery words; it cannot be used here");
    return {};
}

}  // namespace satchel
