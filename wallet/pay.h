// The one road by which the wallet pays: coins gathered, a transaction built,
// signed and broadcast, with up to three passes around the failures an
// in-flight wallet meets (a coin spent by a transaction the explorer has not
// indexed yet, inputs a broadcaster has not seen).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "wallet/transaction.h"

namespace wallet {

// Pays `requested` (change goes back to the current receive address) and
// answers "success: " + txid or a line that begins with "error: ". `lock`
// holds the wallet mutex; it is released only while coin lists are fetched
// and is held again on return.
std::string PayOutputs(std::unique_lock<std::mutex>& lock, const std::vector<TxOutput>& requested);

}  // namespace wallet
