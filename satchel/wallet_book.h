// The wallets Satchel keeps: the registry's entries with what their files
// show, the wallet a command acts on, and a wallet file loaded by its id.
#pragma once

#include <string>
#include <vector>

#include "wallet/wallet_state.h"

namespace satchel {

struct WalletEntry {
    std::string id;
    std::string name;     // the id when the registry gives no name
    std::string address;  // current receive address as the file records it
    std::string paymail;  // alias@domain, empty when none
    bool hd = false;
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

// The wallet a command acts on: `requested` when given (it must be listed),
// else the active wallet, else the only wallet. Empty, with the reason in
// *error, when there is none.
std::string ChooseWallet(const std::string& requested, std::string* error);

// A wallet read from its file; its secrets are wiped when it goes out of scope.
struct LoadedWallet {
    wallet::WalletState state;
    LoadedWallet() = default;
    ~LoadedWallet();
    LoadedWallet(const LoadedWallet&) = delete;
    LoadedWallet& operator=(const LoadedWallet&) = delete;
};

// Loads wallet `id` from its file; with `needHd`, a single-key wallet (which
// can neither pay for an app nor sign) is refused. False with the reason in
// *error.
bool LoadWalletById(const std::string& id, LoadedWallet& wallet, bool needHd, std::string* error);

}  // namespace satchel
