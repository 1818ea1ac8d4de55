// Records on the real devnet with a wallet made by the real satchel: a run
// entered, played by the autopilot, recorded and found on the board with its
// score and week; a long run's record that needs a four-byte push length; and
// a report whose record reaches the chain signed and encrypted.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "arcade/board.h"
#include "arcade/board_sources.h"
#include "arcade/payments.h"
#include "arcade/report.h"
#include "arcade/score_record.h"
#include "arcade/week.h"
#include "base/result.h"
#include "config/config.h"
#include "game/autopilot.h"
#include "net/fetch.h"
#include "relay/data_push.h"
#include "relay/identity_directory.h"
#include "relay/record.h"
#include "tests/integration/payments_fixture.h"
#include "tests/support/wallet_files.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/pairing/host_claim.h"
#include "wallet/pairing/key_directory.h"

namespace payments_test {
namespace {

using Json = nlohmann::json;

// The encryption key that the report test stores for the operator's handle, so that the second
// EncryptAndSignReport call finds a key on file.
constexpr char kOperatorKey[] = "03bd6fc939b0caf94ad1522f866f468c601a4f625c4c6296ae5ee90c6834b65a72";

class RecordsOnDevnet : public PaymentsTest {
protected:
    void SetUp() override {
        PaymentsTest::SetUp();
        // The identity key cache is cleared so that a key looked up in an earlier test does not
        // carry over into this one.
        relay::ClearIdentityKeyCache();
        // Keys stored during a test land under this test's temporary root rather than a shared
        // folder.
        wallet::pairing::SetKeyDirectory(temp.root() + "/userinfo");
    }
    void TearDown() override {
        // The key directory is reset before the base teardown runs, so no later code keeps using
        // the temporary path.
        wallet::pairing::SetKeyDirectory("");
        PaymentsTest::TearDown();
    }

    // A connected satchel wallet named `alias` on the platform, with coins.
    void PlayerNamed(const std::string& alias) {
        // The wallet is created and connected, the alias is written into its wallet.json, and the
        // paymail is synced; the devnet must then answer 200 for alias@domain before 200000 is
        // funded. A failed ASSERT here returns only from this helper, not from the test.
        const std::string id = CreateWallet();
        ASSERT_TRUE(Connect().ok());
        const std::string file = wallet::pairing::DataFolder() + "/wallets/" + id + "/wallet.json";
        Json wallet = wallet::pairing::ReadJsonFile(file);
        wallet["paymail"] = alias;
        testing_support::WriteTextFile(file, wallet.dump(2));
        wallet::pairing::PaymailSync();
        ASSERT_EQ(devnet.Get("/api/bsvalias/id/" + alias + "@" + config::GetConfig().paymailDomain).status, 200);
        Fund(ReceiveAddress(), 200000);
    }

    // The record is built from the score, the entry txid and the tape, then paid to the oracle
    // address. If building fails, the failure is reported and an empty string is paid instead.
    std::string Record(int64_t score, const std::string& entry, const game::InputTape& tape) {
        const base::Result<std::string> record =
            arcade::PrepareScoreRecord(score, entry, tape, arcade::CurrentRecordWriter());
        EXPECT_TRUE(record.ok()) << record.message();
        return Paid(arcade::PayScoreRecord(config::GetConfig().oracleAddress, record.ok() ? *record : ""));
    }

    // A linear search over the board's counted entries. It returns nullptr when the txid is
    // absent, which is how the long-run test shows a record that is listed but not counted.
    static const arcade::BoardEntry* Find(const arcade::WeeklyBoard& board, const std::string& txid) {
        for (const arcade::BoardEntry& e : board.entries)
            if (e.txid == txid) return &e;
        return nullptr;
    }
};

TEST_F(RecordsOnDevnet, EnterPlayRecordAndTheBoardShowsIt) {
    PlayerNamed("alice");
    const config::Config& config = config::GetConfig();
    // The entry payment goes to the house and pot addresses; its txid ties the run and its record
    // together.
    const std::string entry = Paid(arcade::PayArcadeEntry(config.houseAddress, config.potAddress));

    game::AutoplayOptions play;
    play.entryTxid = entry;
    // Autoplay is capped at 20000 ms, and the test needs the Finished phase and a positive score.
    play.maxMs = 20'000;
    const game::RunDriver run = game::Autoplay(play);
    ASSERT_EQ(run.phase, game::RunPhase::Finished);
    ASSERT_GT(run.state.score, 0);
    const std::string recordTxid = Record(run.state.score, entry, run.tape);

    // The game's own load: the record is on the chain and in the UI state.
    arcade::BoardRunState local;
    // The local state mimics the game just after recording, with one weekScores row keyed to the
    // current week's start. The board also reads the same record from the chain.
    local.phase = game::RunPhase::Recorded;
    local.pendingScore = run.state.score;
    local.recordTxid = recordTxid;
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    local.weekScores = Json::array({{{"week", arcade::WeekStart(now)},
                                     {"score", run.state.score},
                                     {"txid", recordTxid},
                                     {"paymail", "alice@" + config.paymailDomain}}});
    const arcade::WeeklyBoard board = arcade::BuildWeeklyBoard(local, {.now = now});
    // The chain copy and the local row describe one record, so the merge must leave exactly one
    // entry.
    ASSERT_EQ(board.entries.size(), 1u) << "the player's own score is merged once";
    const arcade::BoardEntry& line = board.entries[0];
    EXPECT_EQ(line.txid, recordTxid);
    EXPECT_EQ(line.score, run.state.score);
    EXPECT_EQ(line.handle, "alice");
    EXPECT_EQ(line.entry, entry);
    EXPECT_EQ(line.payAddr, testing_support::kTestReceive0);
    EXPECT_EQ(board.weekKey, arcade::WeekKey(arcade::WeekStart(now)));
    EXPECT_TRUE(board.hasBest);
    EXPECT_EQ(board.best.txid, recordTxid);

    ASSERT_EQ(board.weekRecords.size(), 1u);
    EXPECT_EQ(board.weekRecords[0].verdict, arcade::Verdict::Counted);
    EXPECT_EQ(board.notVerified, 0u);
}

TEST_F(RecordsOnDevnet, ALongRunsRecordIsReadBack) {
    PlayerNamed("bob");
    // A tape of 7000 inputs: its record is longer than a two-byte push length holds.
    game::InputTape tape;
    game::ResetTape(tape, 40, 40);
    // The entries sit at 16 ms steps and alternate between two codes: i=0 is at 16 ms and i=6999
    // at 112000 ms. This tape makes the record exceed 65535 bytes.
    for (uint32_t i = 0; i < 7000; ++i)
        game::AppendTapeEntry(tape, 16 * (i + 1), i % 2 ? game::kCodeLeftUp : game::kCodeLeftDown);
    const base::Result<std::string> record =
        arcade::PrepareScoreRecord(4321, std::string(64, 'f'), tape, arcade::CurrentRecordWriter());
    ASSERT_TRUE(record.ok()) << record.message();
    ASSERT_GT(record->size(), 65535u);
    const std::string txid = Paid(arcade::PayScoreRecord(config::GetConfig().oracleAddress, *record));

    // Read back whole; its entry was never paid, so it is listed but does not count.
    arcade::WeeklyBoard board;
    // The collection asks for every record to be checked, so this record appears in weekRecords
    // with a verdict even though the entries list leaves it out.
    arcade::CollectWeeklyScores(board, {.now = static_cast<int64_t>(std::time(nullptr)), .checkEveryRecord = true});
    const auto line = std::find_if(board.weekRecords.begin(), board.weekRecords.end(),
                                   [&](const arcade::CheckedRecord& c) { return c.record.txid == txid; });
    ASSERT_NE(line, board.weekRecords.end()) << "a paid record must be read back";
    EXPECT_EQ(line->record.score, 4321);
    EXPECT_EQ(line->verdict, arcade::Verdict::UnpaidEntry);
    EXPECT_EQ(Find(board, txid), nullptr);
}

TEST_F(RecordsOnDevnet, AReportReachesTheChainEncryptedAndSigned) {
    PlayerNamed("carol");
    const std::string text = "The laser sticks after a pause.";
    // With no key stored yet, the call fails with a message that names the operator handle.
    EXPECT_EQ(arcade::EncryptAndSignReport(text, arcade::CurrentRecordWriter()).message(),
              "no encryption key on file for @ferrowick. They need to join a channel once with this version so "
              "their key is published.");

    // kOperatorKey is stored under the configured operator handle, with 1 as the third argument.
    wallet::pairing::StoreEncryptionKey(config::GetConfig().operatorHandle, kOperatorKey, 1);
    const base::Result<std::string> report = arcade::EncryptAndSignReport(text, arcade::CurrentRecordWriter());
    ASSERT_TRUE(report.ok()) << report.message();
    const std::string txid = Paid(arcade::PayReportFee(*report));

    const std::optional<Json> tx = net::FetchJson(config::PlatformUrl("/oi/tx/" + txid));
    ASSERT_TRUE(tx);
    std::optional<Json> record;
    // Every output's script is scanned for a data push, and the last one found is parsed as the
    // record JSON.
    for (const Json& out : (*tx)["vout"]) {
        const std::optional<std::string> data = relay::ExtractDataPush(out["scriptPubKey"].value("hex", ""));
        if (data) record = Json::parse(*data);
    }
    ASSERT_TRUE(record);
    EXPECT_TRUE(relay::VerifyRecord(*record));
    EXPECT_EQ((*record)["type"], "report");
    EXPECT_EQ((*record)["handle"], "carol");
    EXPECT_EQ((*record)["to_handle"], "ferrowick");
    // The plain word from the text must not appear in the payload, which shows the report went out
    // encrypted.
    EXPECT_EQ(report->find("laser"), std::string::npos);
}

}  // namespace
}  // namespace payments_test
