// The one road by which the wallet pays: coins gathered, a transaction built,
// signed and broadcast, with up to three passes around the failures an
// in-flight wallet meets (a coin spent by a transaction the explorer has not
// indexed yet, inputs a broadcaster has not seen).
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/result.h"
#include "wallet/transaction.h"

namespace wallet {

enum class PaymentStatus {
    Paid,     // the network has the transaction: `txid` is the payment
    Pending,  // `txid` was sent and no service confirmed it: it may still go through
    Refused,  // a check failed before anything was sent (no wallet, no coins, a bad address, ...)
    Failed,   // the transaction could not be sent, or every service refused it
};

struct PaymentResult {
    PaymentStatus status = PaymentStatus::Failed;
    std::string txid;    // the payment's id when paid or pending
    std::string detail;  // why it was not paid, as a person reads it

    bool paid() const { return status == PaymentStatus::Paid; }
};

inline PaymentResult PaidWith(std::string txid) { return {PaymentStatus::Paid, std::move(txid), {}}; }
inline PaymentResult NotPaid(PaymentStatus status, std::string detail) { return {status, {}, std::move(detail)}; }

// The line a person or a script reads: "success: " + txid, or "error: " and
// why (a pending payment's line names its txid).
std::string PaymentLine(const PaymentResult& result);

// Pays `requested` (change goes back to the current receive address) at the
// network's fee rate. `lock` holds the wallet mutex; it is released only
// while the fee rate and coin lists are fetched and is held again on return.
// A transaction that may have reached the network is never followed by
// another one: the payment ends pending, its coins set aside until the
// network settles it.
// `beforeSending`, when given, hears each transaction's txid after it is
// signed and before it is offered to any service (the wallet mutex held).
using BeforeSending = std::function<void(const std::string& txid)>;
PaymentResult PayOutputs(std::unique_lock<std::mutex>& lock, const std::vector<TxOutput>& requested,
                         const BeforeSending& beforeSending = {});

struct PaymentQuote {
    int64_t fee = 0;
    int64_t total = 0;  // the requested outputs and the fee: what leaves the wallet
};

// What paying `requested` would cost now, built from the same coins and rate
// as PayOutputs, without signing or sending anything. The refusal is the one
// PayOutputs would give.
base::Result<PaymentQuote> QuotePayment(std::unique_lock<std::mutex>& lock, const std::vector<TxOutput>& requested);

}  // namespace wallet
