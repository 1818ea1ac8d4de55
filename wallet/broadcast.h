// Sending a signed payment to the network: the same transaction (one txid,
// computed here) is offered to the platform's intake, then the explorer's
// raw-transaction broadcast, then ARC, until one of them takes it. A service
// that gave no answer, or answered unclearly, may still have taken it: such a
// payment is pending, never replaced by another transaction. The wallet's own
// broadcast is made with the wallet mutex held.
#pragma once

#include <string>
#include <vector>

#include "base/hash.h"
#include "wallet/transaction.h"
#include "wallet/wallet_state.h"

namespace wallet {

enum class BroadcastOutcome {
    Sent,           // a service took it (or the explorer hands it back); the spend is recorded
    Pending,        // no service took it, but one may have: it may still go through
    Conflict,       // refused: a coin is spent by another transaction in the mempool
    MissingInputs,  // refused: a broadcaster does not know (or no longer has) an input
    Failed,         // refused for any other reason, or never sent
};

struct BroadcastResult {
    BroadcastOutcome outcome = BroadcastOutcome::Failed;
    std::string txid;    // the transaction's own id (empty when it could not be written)
    std::string detail;  // why it was not sent, as a person reads it
};

// What one service said of a transaction.
enum class AnswerKind {
    Took,     // it has the transaction, under our txid
    Refused,  // it said no (or was never reached)
    Unclear,  // no answer, or one that proves nothing: it may have it
};

struct ServiceAnswer {
    AnswerKind kind = AnswerKind::Refused;
    std::string text;  // the refusal, or why the answer is unclear
};

// Offers a signed transaction in its wire form to the services in turn and
// judges their answers; touches no wallet state (a payment from a key of its
// own goes out this way too).
BroadcastResult OfferTransaction(const base::Bytes& raw);

// Serialises and broadcasts the wallet's signed transaction. When sent,
// records the spend (spent set, change) before answering.
BroadcastResult BroadcastTransaction(WalletState& wallet, const std::vector<SpendInput>& inputs,
                                     const std::vector<TxOutput>& outputs, const base::Hash160& changeHash);

// POSTs {"rawTx"} to the ARC endpoint and judges its answer for `txid`.
ServiceAnswer ArcBroadcast(const std::string& rawHex, const std::string& txid);

// The txid in the explorer's answer to a broadcast: the body trimmed of
// quotes, blanks and line ends when that leaves 64 characters, else a JSON
// string or an object's string "txid". Empty when there is none.
std::string ExplorerReplyTxid(const std::string& body);

}  // namespace wallet
