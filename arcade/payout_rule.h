// The weekly payout's rule: the three best players of a week's verified
// board, one prize per identity at its best run, and the pot split among them
// 50 / 30 / 20 (60 / 40 for two, everything for one), what the division
// leaves over going to first place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "arcade/board.h"

namespace arcade {

inline constexpr size_t kPaidPlaces = 3;

struct PayoutWinner {
    std::string pubkey, handle, txid, payAddr;  // of the winning record
    int64_t score = 0;
    int64_t amount = 0;  // satoshis; 0 until the pot is split
};

struct WinnersPick {
    std::vector<PayoutWinner> winners;  // board order, at most kPaidPlaces
    // A record that could not be checked yet and claims a score that could
    // place it: the winners are not settled until it is.
    std::optional<std::string> unsettled;  // its txid
};

// The winners among the week's records: only records that count, in the
// board's order (higher score first, between equal scores the later ts,
// then the order the board checked them in), the first record of each
// identity (its key, else its handle) standing for it.
WinnersPick PickWinners(const std::vector<CheckedRecord>& weekRecords);

// The percentages of `count` winners (1 to kPaidPlaces): {100}, {60, 40} or
// {50, 30, 20}.
std::vector<int64_t> PrizeShares(size_t count);

// `sats` among `count` winners: each share rounded down, what is left over
// added to first place. Nothing for no winners.
std::vector<int64_t> SplitPot(int64_t sats, size_t count);

}  // namespace arcade
