// The payout's rule and record: the winners picked from a week's verdicts,
// the pot split by place with the remainder to first, the payout record read
// back and its signature covering every winner's share, and which records a
// check holds against a payout that went out before them.
#include <gtest/gtest.h>

#include <numeric>

#include "arcade/payout_check.h"
#include "arcade/payout_record.h"
#include "arcade/payout_rule.h"
#include "relay/canonical.h"
#include "relay/record.h"
#include "wallet/keys.h"
#include "wallet/pairing/identity.h"

namespace arcade {
namespace {

// Builds a checked record whose handle is its pubkey and whose pay address is "addr-" plus the
// pubkey, so a winner's address shows which record it came from.
CheckedRecord Rec(const std::string& txid, const std::string& pubkey, int64_t score, int64_t ts,
                  Verdict verdict = Verdict::Counted) {
    CheckedRecord c;
    c.record.txid = txid;
    c.record.pubkey = pubkey;
    c.record.handle = pubkey;
    c.record.payAddr = "addr-" + pubkey;
    c.record.score = score;
    c.record.ts = ts;
    c.checked = true;
    c.verdict = verdict;
    return c;
}

// Reduces a pick to its winners' txids, in place order, so each case can compare against a plain
// list.
std::vector<std::string> Txids(const WinnersPick& pick) {
    std::vector<std::string> txids;
    for (const PayoutWinner& w : pick.winners) txids.push_back(w.txid);
    return txids;
}

// Each case runs PickWinners on records in board order and compares the winners' txids and the
// unsettled txid.
TEST(PayoutRule, WinnersAreTheBestCountedRunOfEachOfTheTopThreeIdentities) {
    using V = std::vector<std::string>;
    const struct {
        const char* what;
        std::vector<CheckedRecord> records;  // in the order the board checked them
        V winners;
        // Names the txid of a record not checked yet that could still change the winners; it stays
        // empty when every record that matters has a verdict.
        std::optional<std::string> unsettled = std::nullopt;
    } cases[] = {
        {"the three best, in order",
         {Rec("a", "ka", 900, 1), Rec("b", "kb", 800, 1), Rec("c", "kc", 700, 1), Rec("d", "kd", 600, 1)},
         V{"a", "b", "c"}},
        {"records that do not count are passed over",
         {Rec("x", "kx", 9999, 1, Verdict::UnpaidEntry), Rec("y", "ky", 9000, 1, Verdict::ReplayMismatch),
          Rec("a", "ka", 900, 1), Rec("z", "kz", 850, 1, Verdict::EntryReused), Rec("b", "kb", 800, 1)},
         V{"a", "b"}},
        {"one prize per identity, at its best run",
         {Rec("a1", "ka", 900, 1), Rec("a2", "ka", 880, 1), Rec("b", "kb", 800, 1), Rec("a3", "KA", 790, 1),
          Rec("c", "kc", 700, 1)},
         V{"a1", "b", "c"}},
        {"equal scores: the later record first, as on the board",
         {Rec("early", "ka", 500, 10), Rec("late", "kb", 500, 20), Rec("c", "kc", 400, 1)},
         V{"late", "early", "c"}},
        {"equal scores and times keep the board's order",
         {Rec("first", "ka", 500, 10), Rec("second", "kb", 500, 10)},
         V{"first", "second"}},
        {"a record not checked yet that could place leaves the winners unsettled",
         {Rec("a", "ka", 900, 1), Rec("n", "kn", 850, 1, Verdict::NotChecked), Rec("b", "kb", 800, 1),
          Rec("c", "kc", 700, 1)},
         V{"a", "b", "c"},
         "n"},
        {"as does one that could take a place nobody holds",
         {Rec("a", "ka", 900, 1), Rec("n", "kn", 10, 1, Verdict::NotChecked)},
         V{"a"},
         "n"},
        {"one below the third place cannot change anything",
         {Rec("a", "ka", 900, 1), Rec("b", "kb", 800, 1), Rec("c", "kc", 700, 1),
          Rec("n", "kn", 699, 1, Verdict::NotChecked)},
         V{"a", "b", "c"}},
        {"no record counts", {Rec("x", "kx", 900, 1, Verdict::BadSignature)}, V{}},
    };
    // In the identity case, "KA" at 790 would beat "c" at 700 if it were a new identity, so
    // expecting a1, b, c means the pick treats pubkeys without regard to case.
    for (const auto& c : cases) {
        const WinnersPick pick = PickWinners(c.records);
        EXPECT_EQ(Txids(pick), c.winners) << c.what;
        EXPECT_EQ(pick.unsettled, c.unsettled) << c.what;
    }
    // A single counted record checks that the winner carries the record's own pay address and
    // score, not the handle.
    const WinnersPick pick = PickWinners({Rec("a", "ka", 900, 1)});
    ASSERT_EQ(pick.winners.size(), 1u);
    EXPECT_EQ(pick.winners[0].payAddr, "addr-ka") << "paid at the winning record's address";
    EXPECT_EQ(pick.winners[0].score, 900);
}

// Each case also checks that the shares add up to the whole pot whenever there is a winner.
TEST(PayoutRule, ThePotIsSplitByPlaceAndTheRemainderGoesToFirst) {
    const struct {
        int64_t sats;
        size_t winners;
        std::vector<int64_t> amounts;
    } cases[] = {
        {10000, 3, {5000, 3000, 2000}},
        {8934, 3, {4468, 2680, 1786}},
        {5962, 2, {3578, 2384}},
        {2976, 1, {2976}},
        {7, 3, {4, 2, 1}},
        {2, 3, {2, 0, 0}},
        {0, 2, {0, 0}},
        {1000, 0, {}},
        // The whole supply in satoshis: no product of the split overflows.
        {2'100'000'000'000'000, 3, {1'050'000'000'000'000, 630'000'000'000'000, 420'000'000'000'000}},
    };
    // Worked example: 8934 among three is 50/30/20, giving 4467, 2680 and 1786 after rounding
    // down, which sum to 8933, so the leftover 1 goes to first for 4468. Two winners split 60/40:
    // 5962 gives 3577 and 2384, and first gets the remainder for 3578.
    for (const auto& c : cases) {
        const std::vector<int64_t> amounts = SplitPot(c.sats, c.winners);
        EXPECT_EQ(amounts, c.amounts) << c.sats << " among " << c.winners;
        if (c.winners > 0) {
            EXPECT_EQ(std::accumulate(amounts.begin(), amounts.end(), int64_t{0}), c.sats);
        }
    }
    // With more than three winners there are no shares at all, not a padded list.
    EXPECT_EQ(PrizeShares(4), std::vector<int64_t>{});
}

// The three amounts, 4468, 2680 and 1786, sum to 8934, which is the pot of 9000 less the fee of
// 66.
PayoutRecord ThreeWinners() {
    return {"2026-W50",
            9000,
            66,
            {{{}, "alice", std::string(64, 'a'), {}, 0, 4468},
             {{}, "bob", std::string(64, 'b'), {}, 0, 2680},
             {{}, "carol", std::string(64, 'c'), {}, 0, 1786}},
            {}};
}

// The record goes through the relay's serializer and is parsed again, so reading works on what is
// written, not only on the in-memory JSON.
TEST(PayoutRecord, ReadsBackWhatWasWritten) {
    const nlohmann::json record = BuildPayoutRecord(ThreeWinners(), 1765000000);
    EXPECT_EQ(record["protocol"], "Orb-Relay");
    EXPECT_EQ(record["type"], "arcade_payout");
    const std::optional<PayoutRecord> read = ReadPayoutRecord(nlohmann::json::parse(relay::SerializeRecord(record)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->week, "2026-W50");
    EXPECT_EQ(read->pot, 9000);
    EXPECT_EQ(read->fee, 66);
    ASSERT_EQ(read->winners.size(), 3u);
    EXPECT_EQ(read->winners[1].handle, "bob");
    EXPECT_EQ(read->winners[1].txid, std::string(64, 'b'));
    EXPECT_EQ(read->winners[1].amount, 2680);
    // A record that was never signed reads back with an empty signer, so the signer shows only who
    // signed.
    EXPECT_EQ(read->signer, "") << "not signed";

    // Each spoiled copy breaks one field that reading needs, and reading then yields nothing
    // instead of a partial record.
    const struct {
        const char* what;
        std::function<void(nlohmann::json&)> spoil;
    } bad[] = {
        {"another type", [](nlohmann::json& r) { r["type"] = "arcade_score"; }},
        {"no week", [](nlohmann::json& r) { r.erase("week"); }},
        {"no winners", [](nlohmann::json& r) { r["winners"] = "alice"; }},
        {"a winner without a record", [](nlohmann::json& r) { r["winners"][0].erase("txid"); }},
    };
    for (const auto& b : bad) {
        nlohmann::json spoilt = record;
        b.spoil(spoilt);
        EXPECT_FALSE(ReadPayoutRecord(spoilt)) << b.what;
    }
}

// The key comes from the hash of a fixed label, so every run signs with the same key.
TEST(PayoutRecord, TheSignatureCoversTheWeekAndEveryWinnersShare) {
    const wallet::SecretKey key(base::Sha256("payout unit operator"));
    nlohmann::json record = BuildPayoutRecord(ThreeWinners(), 1765000000);
    // The signer read back equals this handle once the signature checks, which shows that the name
    // comes from the signed fields.
    record["handle"] = record["actor"] = "ferrowick";
    const base::Result<wallet::pairing::IdentitySignature> signature =
        wallet::pairing::SignWithIdentityKey(key, relay::CanonicalMessage(record));
    ASSERT_TRUE(signature.ok());
    EXPECT_EQ(signature->publicKeyHex, wallet::PublicKeyFromPrivate(key));
    record["pubkey"] = signature->publicKeyHex;
    record["sig"] = signature->signatureBase64;
    ASSERT_TRUE(relay::CheckRecordSignature(record));
    EXPECT_EQ(ReadPayoutRecord(record)->signer, "ferrowick");

    // Each change touches one field after signing, and the check must then fail. This shows that
    // the canonical message covers the week, fee, pot and every winner's handle, txid, amount and
    // place.
    const struct {
        const char* what;
        std::function<void(nlohmann::json&)> change;
    } changes[] = {
        {"another week", [](nlohmann::json& r) { r["week"] = "2026-W51"; }},
        {"a larger fee", [](nlohmann::json& r) { r["fee"] = 67; }},
        {"another pot", [](nlohmann::json& r) { r["pot"] = 9001; }},
        {"a share moved", [](nlohmann::json& r) { r["winners"][0]["amount"] = 4467; }},
        {"another record", [](nlohmann::json& r) { r["winners"][2]["txid"] = std::string(64, 'd'); }},
        {"another winner", [](nlohmann::json& r) { r["winners"][1]["handle"] = "mallory"; }},
        {"a winner left out", [](nlohmann::json& r) { r["winners"].erase(2); }},
        {"the places swapped", [](nlohmann::json& r) { std::swap(r["winners"][0], r["winners"][1]); }},
    };
    // Each change is made on a fresh copy, so only one field differs from the signed record at a
    // time.
    for (const auto& c : changes) {
        nlohmann::json changed = record;
        c.change(changed);
        EXPECT_FALSE(relay::CheckRecordSignature(changed)) << c.what;
    }
}

// Height 0 stands for the mempool in these cases: a mined record beats a payout still waiting, a
// record in the same block as the payout counts as before, and when both wait the earlier seen
// time wins.
TEST(PayoutCheck, OnlyRecordsThatReachedTheChainFirstAreHeldAgainstAPayout) {
    const struct {
        const char* what;
        int64_t recordHeight, recordTime, payoutHeight, payoutTime;
        bool before;
    } cases[] = {
        {"an earlier block", 100, 50, 101, 60, true},
        {"the same block", 101, 61, 101, 60, true},
        {"a later block", 102, 70, 101, 60, false},
        {"in a block while the payout waits in the mempool", 100, 50, 0, 60, true},
        {"still in the mempool under a mined payout", 0, 50, 101, 60, false},
        {"both in the mempool, seen first", 0, 50, 0, 60, true},
        {"both in the mempool, seen after", 0, 61, 0, 60, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CameBefore(c.recordHeight, c.recordTime, c.payoutHeight, c.payoutTime), c.before) << c.what;
}

}  // namespace
}  // namespace arcade
