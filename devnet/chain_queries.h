// Read-only views of the chain for the explorer, the oracle and the status
// page: one transaction with its place in the chain, an address's coins and
// history, the transactions that pay an address, and the chain's totals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/hash.h"
#include "devnet/store.h"

namespace devnet {

struct StoredTransaction {
    base::Bytes raw;
    bool confirmed = false;
    int64_t height = 0;  // when confirmed
    std::string blockHash;
    int64_t blockTime = 0;
    int64_t tipHeight = 0;
    int64_t seen = 0;  // Unix time it entered the ledger
};

std::optional<StoredTransaction> FindTransaction(Store& store, const base::Hash256& txid);

// One unspent output of an address. `spentInMempool` marks a coin that a
// mempool transaction already spends (still unspent in the chain's blocks).
struct Coin {
    std::string txid;
    int64_t vout = 0;
    int64_t value = 0;
    bool confirmed = false;
    int64_t height = 0;
    bool spentInMempool = false;
};

enum class CoinScope { All, Confirmed, Unconfirmed };

// In the order the coins arrived.
std::vector<Coin> UnspentCoins(Store& store, const base::Hash160& owner, CoinScope scope);

struct HistoryEntry {
    std::string txid;
    int64_t height = 0;  // 0 in the mempool
};

// Transactions that pay the address or spend its coins, newest first.
std::vector<HistoryEntry> AddressHistory(Store& store, const base::Hash160& owner, bool confirmed, int64_t limit,
                                         int64_t offset);

// Transactions with an output to the address, newest first.
std::vector<std::string> TransactionsPaying(Store& store, const base::Hash160& owner, int64_t limit, int64_t offset);

struct ChainTotals {
    int64_t height = 0;
    std::string tipHash;
    int64_t mempool = 0;
    int64_t transactions = 0;
    int64_t unspentOutputs = 0;
};

ChainTotals ReadChainTotals(Store& store);

int64_t MempoolCount(Store& store);

}  // namespace devnet
