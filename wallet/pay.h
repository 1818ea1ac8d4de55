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

enum class PaymentStatus {
    Paid,     // the network has the transaction: `txid` is the payment
    Refused,  // a check failed before anything was sent (no wallet, no coins, a bad address, ...)
    Failed,   // the transaction could not be sent, or no service took it
};

struct PaymentResult {
    PaymentStatus status = PaymentStatus::Failed;
    std::string txid;    // the payment's id when paid
    std::string detail;  // why it was not paid, as a person reads it

    bool paid() const { return status == PaymentStatus::Paid; }
};

inline PaymentResult PaidWith(std::string txid) { return {PaymentStatus::Paid, std::move(txid), {}}; }
inline PaymentResult NotPaid(PaymentStatus status, std::string detail) { return {status, {}, std::move(detail)}; }

// The line a person or a script reads: "success: " + txid, or "error: " and
// why.
std::string PaymentLine(const PaymentResult& result);

// Pays `requested` (change goes back to the current receive address). `lock`
// holds the wallet mutex; it is released only while coin lists are fetched
// and is held again on return.
PaymentResult PayOutputs(std::unique_lock<std::mutex>& lock, const std::vector<TxOutput>& requested);

}  // namespace wallet
