// The board's verdicts against the real devnet: records written straight to
// the chain by their writers' keys, one for each way a run can fail to count,
// beside a paid and played run that counts.
#include <gtest/gtest.h>

#include <ctime>
#include <map>

#include "arcade/board.h"
#include "arcade/entry_check.h"
#include "arcade/week.h"
#include "base/bytes.h"
#include "config/config.h"
#include "game/autopilot.h"
#include "game/tape.h"
#include "net/http_global.h"
#include "relay/identity_directory.h"
#include "tests/integration/board_records.h"
#include "tests/support/temp_data_folder.h"
#include "wallet/transaction.h"

namespace devnet_test {
namespace {

using Json = nlohmann::json;

// Seconds in a day; used to date a block three weeks back.
constexpr int64_t kDay = 24 * 3600;

class BoardVerdictsOnDevnet : public ::testing::Test {
protected:
    void SetUp() override {
        net::InitHttpClient();
        // The identity key cache is cleared for each test, which gets a new devnet with its own
        // directory.
        relay::ClearIdentityKeyCache();
        const base::Result<void> started = devnet.Start();
        ASSERT_TRUE(started.ok()) << started.message();
    }

    struct Run {
        int64_t score = 0;
        std::string tapeHex;
    };
    // Ten seconds of autopilot play from `entry`.
    static Run Play(const std::string& entry, uint32_t seed) {
        game::AutoplayOptions play;
        play.entryTxid = entry;
        play.seed = seed;
        play.maxMs = 10'000;
        const game::RunDriver run = game::Autoplay(play);
        return {run.state.score, base::HexEncode(game::SerializeTape(run.tape))};
    }

    // The block's time is set by `time`, which is how an entry is made to look old.
    void Mine(int64_t time) { ASSERT_EQ(devnet.Post("/devnet/mine", Json{{"time", time}}).status, 200); }

    // `data` is declared before `devnet`, so the devnet is destroyed first.
    testing_support::TempDataFolder data;
    Devnet devnet;
};

TEST_F(BoardVerdictsOnDevnet, OnlyAPaidPlayedOnceUsedRecentRunCounts) {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const int64_t week = arcade::WeekStart(now);
    const config::Config& config = config::GetConfig();
    const TestKey payer = KeyFor("verdicts payer");
    // Twelve coins cover every spend in the test: four entries, one late entry and seven records.
    const std::vector<CoinRef> coins = SplitCoins(devnet, payer, 12, 20000);
    ASSERT_EQ(coins.size(), 12u);
    size_t next = 0;
    // coins.at throws if a thirteenth coin is taken.
    const auto coin = [&] { return coins.at(next++); };
    const auto entry = [&] {
        const std::optional<std::string> txid = PostEntry(devnet, payer, coin());
        EXPECT_TRUE(txid.has_value());
        return txid.value_or("");
    };

    // An entry paid three weeks ago, and entries paid now.
    const std::string oldEntry = entry();
    // Only oldEntry is in the mempool at this point, so it alone lands in a block dated 21 days
    // before now.
    Mine(now - 21 * kDay);
    const std::string paid = entry(), spoiled = entry(), other = entry();
    // An entry signed now but sent only after a record naming it was mined.
    const base::Bytes lateRaw = SignedTransaction(
        payer, {coin()},
        {PayTo(config.houseAddress, arcade::kEntryHouseSats), PayTo(config.potAddress, arcade::kEntryPotSats)});
    // The txid is computed from the unsent bytes, so a record can name this entry before the entry
    // exists on chain.
    const std::string lateEntry = wallet::TransactionId(lateRaw);

    const Run run = Play(paid, 1), spoiledRun = Play(spoiled, 2), otherRun = Play(other, 3);
    ASSERT_GT(run.score, 0);
    const auto record = [&](const std::string& writer, int64_t score, const std::string& entryTxid,
                            const std::string& tapeHex, int64_t ts) {
        const TestKey key = KeyFor("verdicts " + writer);
        EXPECT_TRUE(ClaimAlias(devnet, key, writer)) << writer;
        return SignedScoreRecord(key, writer, score, week, ts, entryTxid, tapeHex);
    };
    const auto post = [&](const Json& signedRecord) {
        EXPECT_TRUE(PostRecord(devnet, payer, coin(), signedRecord).has_value()) << signedRecord["handle"];
    };

    const Run lateRun = Play(lateEntry, 4), oldRun = Play(oldEntry, 5);
    // Ivy's record is mined first; the late entry is broadcast only afterwards and mined in a
    // later block, so the record comes before its entry on chain.
    post(record("ivy", lateRun.score, lateEntry, lateRun.tapeHex, now - 300));
    Mine(now);
    ASSERT_EQ(devnet.Post("/v1/bsv/main/tx/raw", TxHexBody(lateRaw)).status, 200);
    Mine(now);

    post(record("alice", run.score, paid, run.tapeHex, now - 200));
    post(record("erin", run.score, paid, run.tapeHex, now - 100));  // alice's entry and run, later
    // 64 'b' characters form a txid that no transaction has.
    post(record("bob", otherRun.score, std::string(64, 'b'), otherRun.tapeHex, now - 200));
    post(record("fred", oldRun.score, oldEntry, oldRun.tapeHex, now - 200));
    // Gina claims 10 points more than the tape replays to, so the verdict names the replayed
    // score.
    post(record("gina", spoiledRun.score + 10, spoiled, spoiledRun.tapeHex, now - 200));
    Json hank = record("hank", otherRun.score, other, otherRun.tapeHex, now - 200);
    hank["tape"] = spoiledRun.tapeHex;  // signed with the other tape's hash
    // The record is signed again after the tape swap, so its signature is valid and only the tape
    // hash disagrees.
    post(SignedBy(KeyFor("verdicts hank"), hank));

    arcade::WeeklyBoard board;
    arcade::BoardLoadOptions options;
    options.useCache = false;
    options.now = now;
    // The cache is off, now is fixed to the test's clock, and every record is checked, so each
    // handle gets a verdict.
    options.checkEveryRecord = true;
    arcade::CollectWeeklyScores(board, options);
    std::map<std::string, std::string> reasons;
    for (const arcade::CheckedRecord& c : board.weekRecords)
        reasons[c.record.handle] = arcade::VerdictText(c.verdict, c.replayed);
    EXPECT_EQ(reasons, (std::map<std::string, std::string>{
                           {"alice", "counted"},
                           {"bob", "unpaid entry"},
                           {"erin", "entry reused"},
                           {"fred", "entry too old"},
                           {"gina", "replay gives " + std::to_string(spoiledRun.score)},
                           {"hank", "tape hash mismatch"},
                           {"ivy", "unpaid entry"},  // its entry was mined after it
                       }));
    // Erin reuses alice's entry with a later timestamp, so alice alone reaches the board.
    ASSERT_EQ(board.entries.size(), 1u);
    EXPECT_EQ(board.entries[0].handle, "alice");
    EXPECT_EQ(board.entries[0].score, run.score);
    // Six of the seven records fail: 7 posted minus alice's.
    EXPECT_EQ(board.notVerified, 6u);
    EXPECT_EQ(arcade::NotVerifiedText(board.notVerified), "6 records did not verify");
}

}  // namespace
}  // namespace devnet_test
