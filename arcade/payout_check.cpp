/*
 * Checks a week's payout without any key by rebuilding what it should have been and recording each
 * mismatch as a readable line. CheckWeekPayout finds the payout on the pot's history, reloads the
 * week's board, drops records that reached the chain after the payout, and picks winners. It then
 * reads the transaction itself: SpentTotal sums the pot coins its inputs spend, PaidByAddress sums
 * what its outputs pay per address, and their difference is the fee. Shares recomputed from that
 * pot and fee are compared with the record by CompareWinners and matched, address by address,
 * against what was paid.
 */
#include "arcade/payout_check.h"

#include <map>

#include "arcade/board_fetch.h"
#include "arcade/entry_check.h"
#include "arcade/payout.h"
#include "arcade/payout_history.h"
#include "arcade/week.h"
#include "base/bytes.h"
#include "base/json_members.h"
#include "base/text.h"
#include "config/config.h"
#include "relay/data_push.h"
#include "relay/fields.h"
#include "relay/record.h"
#include "wallet/base58.h"
#include "wallet/script.h"

namespace arcade {
namespace {

using Json = nlohmann::json;

// Every satoshi there will ever be: larger sums are an explorer's nonsense.
constexpr int64_t kMaxSats = 2'100'000'000'000'000;

std::string Sats(int64_t sats) { return std::to_string(sats) + " sats"; }

// The coins the payout spent: their total, or a difference for an input
// that is not a pot coin or cannot be read.
int64_t SpentTotal(const Json& tx, const base::Hash160& pot, std::vector<std::string>& differences) {
    const Json* inputs = base::ArrayMember(tx, "vin");
    if (!inputs || inputs->empty()) {
        // With no inputs the pot is taken as 0, and the fee computed later becomes the negative of
        // the outputs' total.
        differences.push_back("the payout spends nothing");
        return 0;
    }
    std::vector<std::optional<int64_t>> values(inputs->size());
    // Coins are fetched in parallel. Each task writes only its own slot of values, so no lock is
    // needed and the messages keep input order.
    ForEachIndex(inputs->size(), kBoardFetchThreads, [&](size_t i) { values[i] = SpentCoinOf((*inputs)[i], pot); });
    int64_t total = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        // SpentCoinOf gives nullopt for an unreadable coin and 0 for one not owned by the pot.
        // Every input that is flagged is left out of the total, so the pot counts only readable
        // pot coins.
        if (!values[i])
            differences.push_back("input " + std::to_string(i) + ": its coin cannot be read from the explorer");
        else if (*values[i] <= 0)
            differences.push_back("input " + std::to_string(i) + " spends a coin that is not the pot's");
        else if (*values[i] > kMaxSats - total)
            differences.push_back("input " + std::to_string(i) + " spends more satoshis than there are");
        else
            total += *values[i];
    }
    return total;
}

// What the outputs pay, by address; data outputs apart. Outputs of any other
// script are differences.
std::map<std::string, int64_t> PaidByAddress(const Json& tx, int64_t& outputsTotal,
                                             std::vector<std::string>& differences) {
    std::map<std::string, int64_t> paid;
    const Json* outputs = base::ArrayMember(tx, "vout");
    // A transaction with no vout array gives an empty map and leaves outputsTotal at 0.
    for (size_t i = 0; outputs && i < outputs->size(); ++i) {
        const Json& output = (*outputs)[i];
        const int64_t sats = OutputSats(output);
        // An output that would overflow the total is reported and skipped: it is counted neither
        // in outputsTotal nor in paid.
        if (sats > kMaxSats - outputsTotal) {
            differences.push_back("output " + std::to_string(i) + " pays more satoshis than there are");
            continue;
        }
        outputsTotal += sats;
        const auto script = output.find("scriptPubKey");
        const std::string hex = script == output.end() ? std::string() : base::StringMember(*script, "hex");
        if (const std::optional<base::Hash160> to = wallet::P2pkhHash(base::HexDecode(hex))) {
            // Paid amounts are keyed by the version-0 address text, and the owed map in
            // CheckWeekPayout is keyed by payAddr, so the two are matched by exact string.
            paid[wallet::EncodeAddress(0x00, *to)] += sats;
        } else if (sats > 0 || !relay::ExtractDataPush(hex)) {
            differences.push_back("output " + std::to_string(i) + " pays " + Sats(sats) + " to a script of its own");
        }
    }
    return paid;
}

void CompareWinners(const PayoutCheck& check, std::vector<std::string>& differences) {
    // Places are compared up to the shorter of the two lists, and a count mismatch is reported
    // once. Txids are compared ignoring case; amounts must be equal exactly.
    const std::vector<PayoutWinner>& stated = check.payout.winners;
    if (stated.size() != check.winners.size())
        differences.push_back("the record names " + std::to_string(stated.size()) + " winners, the board gives " +
                              std::to_string(check.winners.size()));
    for (size_t i = 0; i < stated.size() && i < check.winners.size(); ++i) {
        const PayoutWinner& s = stated[i];
        const PayoutWinner& w = check.winners[i];
        const std::string place = "place " + std::to_string(i + 1) + ": ";
        if (base::LowerAscii(s.txid) != base::LowerAscii(w.txid))
            differences.push_back(place + "the record names " + s.handle + "'s record " + s.txid +
                                  ", the board gives " + w.handle + "'s record " + w.txid);
        if (s.amount != w.amount)
            differences.push_back(place + "the record states " + Sats(s.amount) + ", the rule gives " + Sats(w.amount));
    }
}

}  // namespace

bool CameBefore(int64_t recordHeight, int64_t recordTime, int64_t payoutHeight, int64_t payoutTime) {
    // Both mined: the record counts when its height is at most the payout's, so a record at 800
    // and a payout at 800 gives true. Neither mined: the times decide.
    if (recordHeight > 0 && payoutHeight > 0) return recordHeight <= payoutHeight;
    if (recordHeight > 0) return true;   // the payout is still in the mempool
    if (payoutHeight > 0) return false;  // the record is not in a block even now
    return recordTime <= payoutTime;
}

PayoutCheck CheckWeekPayout(const std::string& weekKey) {
    PayoutCheck check;
    std::vector<std::string>& differences = check.differences;
    const std::optional<int64_t> weekStart = ParseWeekKey(weekKey);
    const std::optional<base::Hash160> pot = wallet::DecodeAddress(config::GetConfig().potAddress);
    // An unreadable week key and an undecodable pot address both produce the same week message.
    if (!weekStart || !pot) {
        differences.push_back("\"" + weekKey + "\" is not a week such as 2026-W50");
        return check;
    }
    const base::Result<std::optional<FoundPayout>> found = FindWeekPayout(weekKey, *weekStart + kWeekLength);
    if (!found.ok() || !*found) {
        // A lookup error becomes the only difference, and found stays false, so ok() is false.
        differences.push_back(found.ok() ? "no payout of " + weekKey + " on the pot's history" : found.message());
        return check;
    }
    const FoundPayout& payout = **found;
    check.found = true;
    check.txid = payout.txid;
    check.payout = payout.payout;

    // The board as the payout could see it.
    WeeklyBoard board = LoadWeekBoard(*weekStart);
    // Records the payout could not have seen are removed before winners are picked, so a later
    // record never counts against it.
    std::erase_if(board.weekRecords,
                  [&](const CheckedRecord& c) { return !CameBefore(c.height, c.time, payout.height, payout.time); });
    WinnersPick pick = PickWinners(board.weekRecords);
    if (pick.unsettled)
        differences.push_back("record " + *pick.unsettled + " could not be checked yet and may place: try again");
    check.winners = std::move(pick.winners);

    // The pot comes from the coins the transaction spent, not from the record's stated pot.
    check.pot = SpentTotal(payout.tx, *pot, differences);
    int64_t outputsTotal = 0;
    const std::map<std::string, int64_t> paid = PaidByAddress(payout.tx, outputsTotal, differences);
    // For example, spent inputs of 10000 and outputs of 9700 give a fee of 300, whatever the
    // record states.
    check.fee = check.pot - outputsTotal;
    if (check.payout.pot != check.pot)
        differences.push_back("the record states a pot of " + Sats(check.payout.pot) + ", the payout spent " +
                              Sats(check.pot));
    if (check.payout.fee != check.fee)
        differences.push_back("the record states a fee of " + Sats(check.payout.fee) + ", the payout left " +
                              Sats(check.fee));
    // Shares are split from pot less fee, which equals outputsTotal, so the check asks whether the
    // transaction's own outputs follow the rule.
    const std::vector<int64_t> amounts = SplitPot(check.pot - check.fee, check.winners.size());
    std::map<std::string, int64_t> owed;
    std::map<std::string, std::string> names;  // by address, for the lines
    for (size_t i = 0; i < check.winners.size(); ++i) {
        check.winners[i].amount = amounts[i];
        // Winners sharing an address are owed the sum of their shares, and names keeps the last of
        // their handles for the message.
        owed[check.winners[i].payAddr] += amounts[i];
        names[check.winners[i].payAddr] = check.winners[i].handle;
    }
    CompareWinners(check, differences);
    // Each owed address is checked against what was paid there; an address paid nothing shows as
    // paid 0 sats.
    for (const auto& [address, sats] : owed) {
        const auto it = paid.find(address);
        const int64_t got = it == paid.end() ? 0 : it->second;
        if (got != sats)
            differences.push_back(names[address] + " (" + address + ") is owed " + Sats(sats) + " and was paid " +
                                  Sats(got));
    }
    for (const auto& [address, sats] : paid)
        if (!owed.count(address)) differences.push_back(address + " is no winner and was paid " + Sats(sats));

    // A signed record must hold as the operator's.
    if (!check.payout.signer.empty()) {
        const std::string& operatorHandle = config::GetConfig().operatorHandle;
        // The signer is normalized and compared with the operator handle ignoring case, and the
        // record's signature must also verify; either failure adds the same line.
        if (base::LowerAscii(relay::NormalizeIdentity(check.payout.signer)) != base::LowerAscii(operatorHandle) ||
            !relay::VerifyRecord(payout.record))
            differences.push_back("the record's signature is not " + operatorHandle + "'s");
    }
    return check;
}

}  // namespace arcade
