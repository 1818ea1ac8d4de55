/*
 * Builds the JSON that a payout transaction carries from a PayoutRecord, and reads such JSON back
 * into a PayoutRecord. Both directions use the same member names: week, pot, fee, a winners array
 * of handle, txid and amount, and ts. On reading, the "actor" becomes the signer only when the
 * signature lookup gives a non-empty text; otherwise signer stays empty.
 */
#include "arcade/payout_record.h"

#include "arcade/score_record.h"
#include "base/json_members.h"
#include "relay/canonical.h"

namespace arcade {

nlohmann::json BuildPayoutRecord(const PayoutRecord& payout, int64_t ts) {
    nlohmann::json winners = nlohmann::json::array();
    for (const PayoutWinner& w : payout.winners)
        winners.push_back({{"handle", w.handle}, {"txid", w.txid}, {"amount", w.amount}});
    nlohmann::json record;
    record["protocol"] = relay::kProtocol;
    record["type"] = kPayoutRecordType;
    record["location"] = "arcade";
    record["game"] = kGameName;
    record["week"] = payout.week;
    record["pot"] = payout.pot;
    record["fee"] = payout.fee;
    record["winners"] = std::move(winners);
    record["ts"] = ts;
    return record;
}

std::optional<PayoutRecord> ReadPayoutRecord(const nlohmann::json& record) {
    if (base::StringMember(record, "type") != kPayoutRecordType) return std::nullopt;
    PayoutRecord payout;
    payout.week = base::StringMember(record, "week");
    payout.pot = base::LooseIntegerMember(record, "pot");
    payout.fee = base::LooseIntegerMember(record, "fee");
    if (!base::StringMember(record, "sig", "signature").empty()) payout.signer = base::StringMember(record, "actor");
    const nlohmann::json* winners = base::ArrayMember(record, "winners");
    // A record without a week or without a winners array is not a payout. An empty winners array
    // still passes and gives a payout with no winners.
    if (payout.week.empty() || !winners) return std::nullopt;
    for (const nlohmann::json& w : *winners) {
        PayoutWinner winner;
        winner.handle = base::StringMember(w, "handle");
        winner.txid = base::StringMember(w, "txid");
        winner.amount = base::LooseIntegerMember(w, "amount");
        // A single winner without a txid rejects the whole record rather than being skipped, so
        // every winner that is read names a score record.
        if (winner.txid.empty()) return std::nullopt;
        payout.winners.push_back(std::move(winner));
    }
    return payout;
}

}  // namespace arcade
