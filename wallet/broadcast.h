// Sending a signed payment to the network through three services in turn:
// the platform's intake (then relayed to the explorer in the background), the
// explorer's raw-transaction broadcast, and ARC when the explorer has not seen
// the inputs. A transaction the network already has counts as sent. Caller
// holds the wallet mutex.
#pragma once

#include <string>
#include <vector>

#include "base/hash.h"
#include "wallet/transaction.h"
#include "wallet/wallet_state.h"

namespace wallet {

// Serialises and broadcasts the signed transaction; the local txid is written
// to *txid before the first request and replaced by the one a service
// reports. On success records the spend (spent set, change) and answers
// "success: " + txid; otherwise a line that begins with "error: ".
std::string BroadcastTransaction(WalletState& wallet, const std::vector<SpendInput>& inputs,
                                 const std::vector<TxOutput>& outputs, const base::Hash160& changeHash,
                                 std::string* txid);

// POSTs {"rawTx"} to the ARC endpoint. True when ARC took the transaction
// (*txid then becomes ARC's txid when it returned one); else *error says why.
bool ArcBroadcast(const std::string& rawHex, std::string* txid, std::string* error);

// The txid in the explorer's answer to a broadcast: the body trimmed of
// quotes, blanks and line ends when that leaves 64 characters, else a JSON
// string or an object's string "txid". Empty when there is none.
std::string ExplorerReplyTxid(const std::string& body);

}  // namespace wallet
