// The outpoints this wallet has spent, remembered so that coins the explorer
// still lists in the seconds after a payment are never offered again. Kept in
// memory under both byte orders and saved whole to the data folder
// ("ord_snap/<wallet name>_spent.json") after every change. Caller holds the
// wallet mutex.
#pragma once

#include <cstdint>
#include <string>

#include "wallet/wallet_state.h"

namespace wallet {

// The wallet's name in cache file names: the bound wallet id, else the
// identity address, else the receive address; ASCII letters and digits kept,
// every other byte "_", at most 80 bytes, "wallet" when empty.
std::string WalletName(const WalletState& wallet);

void AddSpent(WalletState& wallet, const std::string& txid, uint32_t vout);
bool IsSpent(const WalletState& wallet, const std::string& txid, uint32_t vout);

std::string SpentSetPath(const WalletState& wallet);
// Writes the whole set (temporary file, sync, rename). A wallet whose name is
// "wallet" has no file of its own and writes nothing.
bool SaveSpentSet(const WalletState& wallet);
// Adds every outpoint of the file to the set; a missing or damaged file adds
// nothing.
void LoadSpentSet(WalletState& wallet);

}  // namespace wallet
