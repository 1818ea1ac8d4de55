// Checking a week's payout from outside, with no key: the payout found on the
// pot's history is held against the week's verified board as it stood when
// the payout went out, and against the rule: the right players in the right
// order, each paid their share of the pot less the fee at the address of the
// winning record, and nothing paid to anyone else.
#pragma once

#include <string>
#include <vector>

#include "arcade/payout_record.h"

namespace arcade {

struct PayoutCheck {
    bool found = false;
    std::string txid;
    PayoutRecord payout;                // as the record states it
    int64_t pot = 0, fee = 0;           // as the transaction shows them
    std::vector<PayoutWinner> winners;  // what the board and the rule give
    std::vector<std::string> differences;

    bool ok() const { return found && differences.empty(); }
};

// Every difference between the week's payout and what the board and the rule
// give, each as a line a person reads; a payout that cannot be found or
// checked is a difference too.
PayoutCheck CheckWeekPayout(const std::string& weekKey);

// Whether a record reached the chain before the payout did: in an earlier
// block or the same one, or seen before it when either is still in the
// mempool. A record written after the payout is not held against it.
bool CameBefore(int64_t recordHeight, int64_t recordTime, int64_t payoutHeight, int64_t payoutTime);

}  // namespace arcade
