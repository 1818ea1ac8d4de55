// Payments to paymail destinations: the wallet remembers, per address it was
// given by a paymail server, where to announce the payment, and after a
// broadcast sends each such server the transaction signed off with the
// identity key. The game's own payments go to fixed addresses and announce
// nothing.
#pragma once

#include <string>
#include <vector>

#include "wallet/transaction.h"
#include "wallet/wallet_state.h"

namespace wallet {

struct PaymailDestination {
    std::string url;        // where the payment is announced
    std::string reference;  // the server's reference for this payment
    std::string sender;     // the handle the payment comes from
};

// Remembers that `address` was obtained from a paymail server.
void RememberPaymailDestination(const std::string& address, const PaymailDestination& destination);

// For every P2PKH output to a remembered address, announces the transaction
// on a detached thread. Caller holds the wallet mutex (the identity key signs).
void NotifyPaymailDestinations(WalletState& wallet, const std::vector<TxOutput>& outputs, const std::string& txid,
                               const std::string& rawHex);

}  // namespace wallet
