// The devnet's chain: transactions, their outputs and spends, the mempool
// and blocks, kept in the store. Submitted transactions are checked in full
// and written all at once or not at all; the faucet mints coins; the miner
// moves the mempool into a block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/result.h"
#include "devnet/store.h"

namespace devnet {

// Creates the chain's tables and the genesis block when they are missing.
base::Result<void> CreateLedgerTables(Store& store);

enum class Verdict {
    Accepted,
    Malformed,      // does not parse as a transaction
    AlreadyKnown,   // "txn-already-known"
    Conflict,       // an input is spent by a mempool transaction: "txn-mempool-conflict"
    MissingInputs,  // an input is unknown or spent in a block: "Missing inputs"
    Rejected,       // any other rule (signature, amounts, fee, shape)
    StoreFailure,   // the database failed; nothing was written
};

struct SubmitResult {
    Verdict verdict = Verdict::StoreFailure;
    std::string txid;    // display order; empty when the bytes did not parse
    std::string reason;  // empty when accepted
};

// Checks `raw` against every rule and, when it passes, adds it to the
// mempool. `feePerKb` is the minimum fee in satoshis per 1000 bytes.
SubmitResult SubmitTransaction(Store& store, const base::Bytes& raw, int64_t feePerKb);

// The faucet: a new minted transaction (one input with a null prevout) that
// pays `sats` to `owner`, in the mempool. Returns its txid; Invalid when
// `sats` is out of range, Unavailable or Failed when the ledger is.
base::Result<std::string> MintCoins(Store& store, const base::Hash160& owner, int64_t sats);

struct MinedBlock {
    int64_t height = 0;
    std::string hash;
    std::vector<std::string> txids;
};

// Puts every mempool transaction, in arrival order, into a new block.
base::Result<MinedBlock> MineBlock(Store& store, int64_t unixTime);

// 64 hex digits in display order (byte-reversed) to the internal bytes, and back.
std::optional<base::Hash256> ParseTxid(const std::string& text);
std::string TxidText(const base::Hash256& internal);

}  // namespace devnet
