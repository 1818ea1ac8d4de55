/*
 * Picks a week's paid winners from the checked records and splits the pot among them. PickWinners
 * sorts the counted records into board order and keeps the first record of each identity, up to
 * kPaidPlaces. It then looks for a NotChecked record whose score could still place. SplitPot turns
 * the PrizeShares percentages into satoshi amounts that add up exactly to the pot.
 */
#include "arcade/payout_rule.h"

#include <algorithm>
#include <set>

#include "base/text.h"
#include "relay/fields.h"

namespace arcade {
namespace {

// A record with a key is known by its lower-cased key. Without one, it is known by its normalised,
// lower-cased handle behind a "handle:" prefix, which keeps handle identities apart from key
// identities.
std::string IdentityOf(const ScoreRecord& r) {
    return r.pubkey.empty() ? "handle:" + base::LowerAscii(relay::NormalizeIdentity(r.handle))
                            : base::LowerAscii(r.pubkey);
}

// The board's order of two records: BoardOrder on their lines.
bool BoardBefore(const CheckedRecord* a, const CheckedRecord* b) {
    if (a->record.score != b->record.score) return a->record.score > b->record.score;
    return a->record.ts > b->record.ts;
}

}  // namespace

WinnersPick PickWinners(const std::vector<CheckedRecord>& weekRecords) {
    std::vector<const CheckedRecord*> counted;
    for (const CheckedRecord& c : weekRecords)
        if (c.verdict == Verdict::Counted) counted.push_back(&c);
    // Stable: equal lines keep the order in which the board checked them.
    std::stable_sort(counted.begin(), counted.end(), BoardBefore);

    WinnersPick pick;
    std::set<std::string> paid;
    for (const CheckedRecord* c : counted) {
        if (pick.winners.size() == kPaidPlaces) break;
        if (!paid.insert(IdentityOf(c->record)).second) continue;  // a lower run of a player already placed
        const ScoreRecord& r = c->record;
        pick.winners.push_back({r.pubkey, r.handle, r.txid, r.payAddr, r.score, 0});
    }
    for (const CheckedRecord& c : weekRecords) {
        if (c.verdict != Verdict::NotChecked) continue;
        // With fewer than kPaidPlaces winners, any unchecked record could place. Otherwise a
        // record could place if it scores at least the last winner's score, because a tie is
        // decided by ts. Example: winners 900, 700 and 500 plus an unchecked 500 leave the pick
        // unsettled.
        const bool couldPlace = pick.winners.size() < kPaidPlaces || c.record.score >= pick.winners.back().score;
        if (couldPlace) {
            pick.unsettled = c.record.txid;
            break;
        }
    }
    return pick;
}

// Any count outside 1 to 3, including 0, gives no shares, so SplitPot then returns an empty
// vector.
std::vector<int64_t> PrizeShares(size_t count) {
    switch (count) {
        case 1:
            return {100};
        case 2:
            return {60, 40};
        case 3:
            return {50, 30, 20};
        default:
            return {};
    }
}

std::vector<int64_t> SplitPot(int64_t sats, size_t count) {
    std::vector<int64_t> amounts;
    int64_t given = 0;
    for (const int64_t percent : PrizeShares(count)) {
        // The share rounded down, without the product sats x percent.
        amounts.push_back(sats / 100 * percent + sats % 100 * percent / 100);
        given += amounts.back();
    }
    // The rounding remainder goes to first place so that the amounts sum to sats. Example: 1001
    // sats for three winners gives 500, 300 and 200 before this line, then 501, 300 and 200.
    if (!amounts.empty()) amounts.front() += sats - given;
    return amounts;
}

}  // namespace arcade
