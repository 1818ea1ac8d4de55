// The wallet file that Satchel writes (an HD wallet with a mnemonic, or a
// single private key): loading it into the wallet state, writing back the
// members the game keeps, re-reading what Satchel changes, and forgetting the
// wallet again. Caller holds the wallet mutex.
#pragma once

#include <string>

#include "wallet/wallet_state.h"

namespace wallet {

// Loads the bound wallet's file (pairing::WalletFilePath). Succeeds at once when the
// wallet is already loaded. Fails when nothing is bound, the file cannot be
// read or parsed, the mnemonic is invalid, the private key is not 64 hex
// digits, or a key cannot be derived.
bool LoadWallet(WalletState& wallet);
// Loads the wallet file at `path`, whatever is bound (Satchel, which keeps
// every wallet and binds none); the same checks as LoadWallet, always reading
// the file. The state's boundWalletId becomes `walletId` (the wallet's files
// of spent coins and balance are named after it; empty: after its identity).
bool LoadWalletFile(const std::string& path, WalletState& wallet, const std::string& walletId = {});

// Writes the wallet file whole (temporary file, sync, rename; mode 0600), so
// that a crash mid-write never costs the only copy of a mnemonic. Members of
// the file that the game does not know are kept.
bool SaveWallet(WalletState& wallet);
// The same, to the wallet file at `path`.
bool SaveWalletFile(const std::string& path, WalletState& wallet);

// Takes "recv", "show", "ord_avatar" and "paymail" from the file again while
// the wallet stays loaded; new counters take effect at once.
void RereadWalletMembers(WalletState& wallet);

struct WalletSummary {
    std::string address;
    std::string paymail;  // alias@domain, empty when the wallet has no alias
    bool hd = false;
};
// From memory when loaded, else from the file without deriving any key.
WalletSummary WalletInfo(WalletState& wallet);
// The summary of the wallet file at `path`, without deriving any key.
WalletSummary WalletFileInfo(const std::string& path);

// Wipes and forgets the loaded wallet and its coin bookkeeping; the next
// LoadWallet reads the file again. The last broadcast txid survives.
void UnloadWallet(WalletState& wallet);

}  // namespace wallet
