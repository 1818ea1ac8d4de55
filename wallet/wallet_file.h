// The wallet file that Satchel writes (an HD wallet with a mnemonic, or a
// single private key): loading it into the wallet state, changing it under
// the lock both programs take, re-reading what Satchel changes, and
// forgetting the wallet again. Caller holds the wallet mutex.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "base/result.h"
#include "wallet/wallet_state.h"

namespace wallet {

// Loads the bound wallet's file (pairing::WalletFilePath). Succeeds at once when the
// wallet is already loaded. Fails when nothing is bound, the file cannot be
// read or parsed, a receive counter ("recv", "show") is above 100,000, the
// mnemonic is invalid, the private key is not 64 hex digits, or a key cannot
// be derived; the reason goes to the log once.
bool LoadWallet(WalletState& wallet);
// Loads the wallet file at `path`, whatever is bound (Satchel, which keeps
// every wallet and binds none); the same checks as LoadWallet, always reading
// the file, and the reason in the error. The state's boundWalletId becomes
// `walletId` (the wallet's files of spent coins and balance are named after
// it; empty: after its identity).
base::Result<void> LoadWalletFile(const std::string& path, WalletState& wallet, const std::string& walletId = {});

// The one way either program changes a wallet file: takes the lock on byte 0
// of "<path>.lock" (waiting for the other program), reads the file again, lets
// `change` set the members this writer changes, and writes the document whole
// (temporary file, sync, rename; mode 0600), so that neither program writes
// back the other's older members and a crash mid-write never costs the only
// copy of a mnemonic. A missing file starts as {}; a file that is not a JSON
// object is left alone (Invalid). The document's strings are wiped afterwards.
base::Result<void> UpdateWalletFile(const std::string& path, const std::function<void(nlohmann::json& doc)>& change);

// Writes every member the game knows from `wallet` into the bound wallet's
// file through UpdateWalletFile (a new wallet; members the game does not know
// are kept).
bool SaveWallet(WalletState& wallet);
// The same, to the wallet file at `path`.
bool SaveWalletFile(const std::string& path, WalletState& wallet);

// Takes "recv", "show", "ord_avatar" and "paymail" from the file again while
// the wallet stays loaded; new counters take effect at once (counters out of
// bounds are logged and the old ones kept).
void RereadWalletMembers(WalletState& wallet);

struct WalletSummary {
    std::string address;
    std::string paymail;  // alias@domain, empty when the wallet has no alias
    bool hd = false;
    std::string problem;  // why the file will not load, as far as it shows without deriving keys
};
// From memory when loaded, else from the file without deriving any key.
WalletSummary WalletInfo(WalletState& wallet);
// The summary of the wallet file at `path`, without deriving any key.
WalletSummary WalletFileInfo(const std::string& path);

// Wipes and forgets the loaded wallet and its coin bookkeeping; the next
// LoadWallet reads the file again. The last broadcast txid survives.
void UnloadWallet(WalletState& wallet);

}  // namespace wallet
