/*
 * Plans and sends a finished week's pot payout. PlanPayout refuses, in this order, a week that has
 * not ended, a pot key that does not own the configured pot address, an identity key other than
 * the published one, and a week already paid. It then totals the pot's coins, picks winners from
 * the fully checked board, sizes the fee and splits the rest. The resulting plan holds unsigned
 * inputs, the outputs and the record text. SendPayout only signs those inputs with the pot key and
 * offers the serialized transaction, so everything it pays is fixed by the plan.
 */
#include "arcade/payout.h"

#include <ctime>

#include "arcade/payout_history.h"
#include "arcade/payout_record.h"
#include "arcade/week.h"
#include "base/bytes.h"
#include "config/config.h"
#include "relay/canonical.h"
#include "relay/identity_directory.h"
#include "relay/record.h"
#include "wallet/base58.h"
#include "wallet/fee_policy.h"
#include "wallet/key_spend.h"
#include "wallet/keys.h"
#include "wallet/script.h"
#include "wallet/tx_builder.h"
#include "wallet/utxo_fetch.h"

namespace arcade {
namespace {

// Every satoshi there will ever be: a larger pot is an explorer's nonsense.
constexpr int64_t kMaxSats = 2'100'000'000'000'000;

base::Error Refuse(const std::string& why) { return base::Fail(base::ErrorKind::Refused, why); }

// "Monday 2026-12-14 00:00 UTC"
std::string WeekEndText(int64_t weekEnd) {
    // The Unix seconds are broken down with gmtime_r, so the text is in UTC whatever the local
    // zone. The 40-byte buffer fits the longest weekday name plus date and time.
    const time_t t = static_cast<time_t>(weekEnd);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[40];
    std::strftime(text, sizeof text, "%A %Y-%m-%d %H:%M UTC", &tm);
    return text;
}

// The operator's identity key must be the one the directory publishes, or
// no reader would take the record as the operator's.
base::Result<void> CheckIdentityKey(const wallet::SecretKey& identityKey) {
    const config::Config& config = config::GetConfig();
    const std::string published = relay::LookupIdentityKey(config.operatorHandle, "");
    // An empty answer means the directory gave no key. That is reported as Unavailable, which
    // invites a retry, not as a refusal.
    if (published.empty())
        return base::Fail(base::ErrorKind::Unavailable, "the identity directory of " + config.platformHost +
                                                            " gives no key for " + config.operatorHandle +
                                                            ": try again when it answers");
    // The public key derived from the given secret is compared as text with the published key.
    if (wallet::PublicKeyFromPrivate(identityKey) != published)
        return Refuse("the identity key is not the key " + config.platformHost + " publishes for " +
                      config.operatorHandle + ": give the operator's identity key, or leave --identity-key out");
    return {};
}

// The record's compact text for these amounts, signed as the operator's
// when an identity key is given.
base::Result<std::string> RecordText(const PayoutRecord& payout, int64_t now, const wallet::SecretKey* identityKey) {
    nlohmann::json record = BuildPayoutRecord(payout, now);
    if (identityKey) {
        const std::string& handle = config::GetConfig().operatorHandle;
        // The handle is put into the record before signing, so it is already in the record when it
        // is signed.
        record["handle"] = handle;
        const base::Result<void> signedRecord = relay::SignRecordWithKey(record, handle, *identityKey);
        if (!signedRecord.ok()) return signedRecord.error();
    }
    const std::string text = relay::SerializeRecord(record);
    // Serialization yields empty text for a handle that is not UTF-8, and that is reported here.
    if (text.empty()) return base::Fail(base::ErrorKind::Invalid, "a winner's handle is not UTF-8");
    return text;
}

// The winners' shares in place order, then the record.
base::Result<std::vector<wallet::TxOutput>> Outputs(const std::vector<PayoutWinner>& winners,
                                                    const std::string& record) {
    std::vector<wallet::TxOutput> outputs;
    for (const PayoutWinner& w : winners) {
        const std::optional<base::Hash160> to = wallet::DecodeAddress(w.payAddr);
        // One winner whose pay address does not decode refuses the whole payout, so no winner is
        // paid while another is left out.
        if (!to)
            return Refuse("the winning record " + w.txid + " of " + w.handle + " names no address to pay (pay_addr \"" +
                          w.payAddr + "\"): nothing paid");
        outputs.push_back({w.amount, wallet::P2pkhLockingScript(*to)});
    }
    // The record goes last as a zero-value data output, after the winners in place order.
    outputs.push_back({0, wallet::DataOutputScript(base::Bytes(record.begin(), record.end()))});
    return outputs;
}

}  // namespace

WeeklyBoard LoadWeekBoard(int64_t weekStart) {
    // The week's start is given as the load's time, with every record checked. PlanPayout and
    // CheckWeekPayout both go through this one load, so they see the board the same way.
    BoardLoadOptions options;
    options.now = weekStart;
    options.checkEveryRecord = true;
    WeeklyBoard board;
    CollectWeeklyScores(board, options);
    return board;
}

base::Result<PayoutPlan> PlanPayout(const std::string& weekKey, int64_t now, const wallet::SecretKey& potKey,
                                    const wallet::SecretKey* identityKey) {
    const std::optional<int64_t> weekStart = ParseWeekKey(weekKey);
    if (!weekStart) return base::Fail(base::ErrorKind::Invalid, "\"" + weekKey + "\" is not a week such as 2026-W50");
    const int64_t weekEnd = *weekStart + kWeekLength;
    // The week counts as ended from its end instant on. At now equal to weekEnd the check passes;
    // one second earlier it refuses.
    if (now < weekEnd)
        return Refuse(weekKey + " has not ended: it ends " + WeekEndText(weekEnd) +
                      ". Its runs may still be recorded; pay it out after then");

    PayoutPlan plan;
    plan.weekKey = weekKey;
    plan.potAddress = config::GetConfig().potAddress;
    // The address is derived from the pot key and compared with the configured pot address, so a
    // wrong key file is refused before any network lookup.
    const std::string owned = wallet::AddressFromPublicKey(wallet::PublicKeyFromPrivate(potKey));
    if (owned != plan.potAddress)
        return Refuse("the pot key owns " + owned + ", not the pot address " + plan.potAddress +
                      ": give the pot's own key file");
    if (identityKey)
        if (const base::Result<void> checked = CheckIdentityKey(*identityKey); !checked.ok()) return checked.error();

    // A failed history lookup is passed up, since an unread history cannot prove the week unpaid.
    const base::Result<std::optional<FoundPayout>> earlier = FindWeekPayout(weekKey, weekEnd);
    if (!earlier.ok()) return earlier.error();
    if (*earlier)
        return Refuse(weekKey + " was already paid out by transaction " + (*earlier)->txid + ": nothing paid");

    const wallet::UtxoFetch coins = wallet::FetchUtxos(plan.potAddress);
    if (!coins.ok)
        return base::Fail(base::ErrorKind::Unavailable,
                          "cannot list the pot's coins (" + coins.error + "): try again when the explorer answers");
    plan.inputs = wallet::InputsOfCoins(coins.utxos, *wallet::DecodeAddress(plan.potAddress));
    for (const wallet::SpendInput& coin : plan.inputs) {
        // Each coin is compared against the room left under kMaxSats before it is added, so the
        // pot never exceeds kMaxSats and the int64 sum cannot overflow.
        if (coin.value > kMaxSats - plan.pot)
            return base::Fail(base::ErrorKind::Invalid, "the explorer lists more coins in the pot than there are");
        plan.pot += coin.value;
    }
    // The empty check follows the loop because the inputs are only known after the coins are
    // fetched.
    if (plan.inputs.empty()) return Refuse("the pot " + plan.potAddress + " holds no coins: nothing to pay");

    const WeeklyBoard board = LoadWeekBoard(*weekStart);
    WinnersPick pick = PickWinners(board.weekRecords);
    // A record that may still place blocks the plan with Unavailable rather than risking the wrong
    // winners.
    if (pick.unsettled)
        return base::Fail(base::ErrorKind::Unavailable, "record " + *pick.unsettled + " of " + weekKey +
                                                            " could not be checked yet and may place: try again "
                                                            "when the explorer answers");
    if (pick.winners.empty())
        return Refuse(weekKey + " has no record that counts (" + std::to_string(board.weekRecords.size()) +
                      " records, none counted): nothing to pay");
    plan.winners = std::move(pick.winners);

    // The fee is sized with every amount as long as the whole pot: the
    // record that goes out is no longer than that.
    PayoutRecord payout{weekKey, plan.pot, plan.pot, plan.winners, {}};
    for (PayoutWinner& w : payout.winners) w.amount = plan.pot;
    base::Result<std::string> text = RecordText(payout, now, identityKey);
    if (!text.ok()) return text.error();
    base::Result<std::vector<wallet::TxOutput>> outputs = Outputs(payout.winners, *text);
    if (!outputs.ok()) return outputs.error();
    // The fee is the current fee rate applied to an upper bound on the signed size of these inputs
    // and placeholder outputs.
    plan.fee = wallet::FeeFor(wallet::SignedSizeBound(plan.inputs, *outputs), wallet::CurrentFeeRate());

    // The split is taken on the pot less the fee. For example, a pot of 10000 with a fee of 300
    // splits 9700 among the winners by SplitPot's rule.
    const std::vector<int64_t> amounts = SplitPot(plan.pot - plan.fee, plan.winners.size());
    for (size_t i = 0; i < plan.winners.size(); ++i) {
        // Any share below one satoshi refuses the whole payout, which happens when the pot barely
        // covers the fee.
        if (amounts[i] < 1)
            return Refuse("the pot's " + std::to_string(plan.pot) + " sats less the fee of " +
                          std::to_string(plan.fee) + " cannot pay each of " + std::to_string(plan.winners.size()) +
                          " winners a satoshi: nothing paid");
        plan.winners[i].amount = amounts[i];
    }
    // The record is rebuilt with the real fee and amounts. The fee sized above is kept, not sized
    // again.
    payout.fee = plan.fee;
    payout.winners = plan.winners;
    // The same now is passed as in the sizing pass, so the two records differ only in their
    // amounts and fee.
    text = RecordText(payout, now, identityKey);
    if (!text.ok()) return text.error();
    plan.record = std::move(*text);
    outputs = Outputs(plan.winners, plan.record);
    if (!outputs.ok()) return outputs.error();
    plan.outputs = std::move(*outputs);
    return plan;
}

wallet::BroadcastResult SendPayout(const PayoutPlan& plan, const wallet::SecretKey& potKey) {
    // Fresh inputs copy only the coin fields, so signing writes to new objects and the const plan
    // keeps its unsigned inputs.
    std::vector<wallet::SpendInput> inputs;
    for (const wallet::SpendInput& coin : plan.inputs) {
        wallet::SpendInput copy;
        copy.txid = coin.txid;
        copy.vout = coin.vout;
        copy.value = coin.value;
        copy.ownerHash = coin.ownerHash;
        inputs.push_back(std::move(copy));
    }
    // If signing fails, the result is Failed and nothing is offered to the network.
    if (!wallet::SignEveryInput(inputs, plan.outputs, potKey))
        return {wallet::BroadcastOutcome::Failed, {}, "the pot key could not sign the payout"};
    return wallet::OfferTransaction(wallet::SerializeTransaction(inputs, plan.outputs));
}

}  // namespace arcade
