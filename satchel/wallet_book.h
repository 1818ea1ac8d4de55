// The wallets Satchel keeps: the registry's entries with what their files
// show, the wallet a command acts on, and a wallet file loaded by its id.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "wallet/wallet_state.h"

namespace satchel {

struct WalletEntry {
    std::string id;
    std::string name;     // the id when the registry gives no name
    std::string address;  // current receive address as the file records it
    std::string paymail;  // alias@domain, empty when none
    bool hd = false;
    std::string problem;  // why the wallet will not load; empty when its file looks loadable
    bool operator==(const WalletEntry&) const = default;
};

struct WalletBook {
    std::string active;  // empty unless it names a listed wallet
    std::vector<WalletEntry> wallets;
    bool operator==(const WalletBook&) const = default;
};

// The registry's wallets and "active" (read together under its lock), with
// what each wallet file shows.
WalletBook ReadWalletBook();

// The wallet file of wallet `id` in the data folder.
std::string WalletPath(const std::string& id);

// The id of the wallet a command acts on: `requested` when given (it must be
// listed), else the active wallet, else the only wallet. NotFound when the
// requested one is not listed or there is none; Invalid when several are and
// none is active.
base::Result<std::string> ChooseWallet(const std::string& requested);

// A wallet read from its file; its secrets are wiped when it goes out of scope.
struct LoadedWallet {
    wallet::WalletState state;
    LoadedWallet() = default;
    ~LoadedWallet();
    LoadedWallet(const LoadedWallet&) = delete;
    LoadedWallet& operator=(const LoadedWallet&) = delete;
};

// Loads wallet `id` from its file into `wallet`. Invalid for an id that is
// not a plain name, Unavailable when the file does not load, and with
// `needHd` Refused for a single-key wallet (which can neither pay for an app
// nor sign).
base::Result<void> LoadWalletById(const std::string& id, LoadedWallet& wallet, bool needHd);

}  // namespace satchel
