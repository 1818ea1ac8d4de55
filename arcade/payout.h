// The weekly payout: a week that has ended, its winners read from the week's
// verified board, the pot address's coins split among them by the rule less
// the miner's fee, and the transaction that pays each winner at the address
// of the winning record, with the payout record in a data output, signed with
// the pot's key. Every refusal comes before anything is signed or sent.
// Blocks on the network: for the command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arcade/board.h"
#include "arcade/payout_rule.h"
#include "base/result.h"
#include "wallet/broadcast.h"
#include "wallet/secret_key.h"
#include "wallet/transaction.h"

namespace arcade {

struct PayoutPlan {
    std::string weekKey;
    std::string potAddress;
    int64_t pot = 0;                         // every coin of the pot
    int64_t fee = 0;                         // paid from the pot before the split
    std::vector<PayoutWinner> winners;       // place order, with their amounts
    std::string record;                      // the payout record's compact text
    std::vector<wallet::SpendInput> inputs;  // the pot's coins, not signed yet
    std::vector<wallet::TxOutput> outputs;   // the winners' shares in place order, then the record
};

// The week's board as it stands, every record of it checked: the one load
// that the payout and its check share.
WeeklyBoard LoadWeekBoard(int64_t weekStart);

// The payout of `weekKey` at the moment `now`, or why nothing may be paid: the
// week has not ended, the pot key does not own the pot address, the identity
// key (when given) is not the operator's, the week already has a payout, the
// pot is empty, no record of the week counts, or the winners are not settled.
// With an identity key the payout record is signed as the operator's.
base::Result<PayoutPlan> PlanPayout(const std::string& weekKey, int64_t now, const wallet::SecretKey& potKey,
                                    const wallet::SecretKey* identityKey);

// Signs every input with the pot key and offers the transaction to the
// network through the wallet's services in turn.
wallet::BroadcastResult SendPayout(const PayoutPlan& plan, const wallet::SecretKey& potKey);

}  // namespace arcade
