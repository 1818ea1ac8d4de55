// Sending a signed payment to the network through three services in turn:
// the platform's intake (then relayed to the explorer in the background), the
// explorer's raw-transaction broadcast, and ARC when the explorer has not seen
// the inputs. A transaction the network already has counts as sent. Caller
// holds the wallet mutex.
#pragma once

#include <string>
#include <vector>

#include "base/hash.h"
#include "base/result.h"
#include "wallet/transaction.h"
#include "wallet/wallet_state.h"

namespace wallet {

enum class BroadcastOutcome {
    Sent,           // a service took it (or the network already had it); the spend is recorded
    Conflict,       // a coin is spent by another transaction in the mempool
    MissingInputs,  // a broadcaster does not know (or no longer has) an input
    Failed,         // anything else
};

struct BroadcastResult {
    BroadcastOutcome outcome = BroadcastOutcome::Failed;
    std::string txid;    // the local txid, or the one a service reported
    std::string detail;  // why it was not sent, as a person reads it
};

// Serialises and broadcasts the signed transaction. When sent, records the
// spend (spent set, change) before answering.
BroadcastResult BroadcastTransaction(WalletState& wallet, const std::vector<SpendInput>& inputs,
                                     const std::vector<TxOutput>& outputs, const base::Hash160& changeHash);

// POSTs {"rawTx"} to the ARC endpoint. Answers the txid to use (ARC's, else
// `localTxid`) when ARC took the transaction, else why not.
base::Result<std::string> ArcBroadcast(const std::string& rawHex, const std::string& localTxid);

// The txid in the explorer's answer to a broadcast: the body trimmed of
// quotes, blanks and line ends when that leaves 64 characters, else a JSON
// string or an object's string "txid". Empty when there is none.
std::string ExplorerReplyTxid(const std::string& body);

}  // namespace wallet
