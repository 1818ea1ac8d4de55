// The outpoints this wallet has spent, remembered so that coins the explorer
// still lists in the minutes after a payment are never offered again. Each
// one keeps the wallet's transaction that spends it and when it was written,
// so that a spend the network never took gives its coin back (see
// SettleSpentSet). Kept in memory under both byte orders and saved whole to
// the data folder ("ord_snap/<wallet name>_spent.json") after every change.
// Caller holds the wallet mutex.
#pragma once

#include <cstdint>
#include <string>

#include "wallet/wallet_state.h"

namespace wallet {

// The wallet's name in cache file names: the bound wallet id, else the
// identity address, else the receive address; ASCII letters and digits kept,
// every other byte "_", at most 80 bytes, "wallet" when empty.
std::string WalletName(const WalletState& wallet);

// Marks the outpoint spent by `spender` (a txid) at `writtenAt` (Unix
// seconds). A mark already there keeps its spender unless it had none.
void AddSpent(WalletState& wallet, const std::string& txid, uint32_t vout, const std::string& spender,
              int64_t writtenAt);
bool IsSpent(const WalletState& wallet, const std::string& txid, uint32_t vout);
// The mark of a spent outpoint, either byte order; nullptr when unspent.
const SpentMark* FindSpent(const WalletState& wallet, const std::string& txid, uint32_t vout);
// Forgets the outpoint (both byte orders).
void RemoveSpent(WalletState& wallet, const std::string& txid, uint32_t vout);

std::string SpentSetPath(const WalletState& wallet);
// Writes the whole set (temporary file, sync, rename): {"outpoints": [keys],
// "marks": {key: {"spender", "at"}}}. A wallet whose name is "wallet" has no
// file of its own and writes nothing.
bool SaveSpentSet(const WalletState& wallet);
// Adds every outpoint of the file to the set; a missing or damaged file adds
// nothing. Outpoints without a mark (files of older builds) count as written
// at `loadedAt`.
void LoadSpentSet(WalletState& wallet, int64_t loadedAt);

}  // namespace wallet
