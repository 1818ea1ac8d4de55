// Records on the real devnet with a wallet made by the real satchel: a run
// entered, played by the autopilot, recorded and found on the board with its
// score and week; a long run's record that needs a four-byte push length; and
// a report whose record reaches the chain signed and encrypted.
#include <gtest/gtest.h>

#include <ctime>

#include "arcade/board.h"
#include "arcade/board_sources.h"
#include "arcade/replay_check.h"
#include "arcade/report.h"
#include "arcade/score_record.h"
#include "arcade/week.h"
#include "config/config.h"
#include "game/autopilot.h"
#include "net/fetch.h"
#include "relay/data_push.h"
#include "relay/identity_directory.h"
#include "relay/record.h"
#include "tests/integration/payments_fixture.h"
#include "tests/support/wallet_files.h"
#include "wallet/pairing/arcade_payments.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/pairing/host_claim.h"
#include "wallet/pairing/key_directory.h"

namespace payments_test {
namespace {

using Json = nlohmann::json;

constexpr char kOperatorKey[] = "03bd6fc939b0caf94ad1522f866f468c601a4f625c4c6296ae5ee90c6834b65a72";

class RecordsOnDevnet : public PaymentsTest {
protected:
    void SetUp() override {
        PaymentsTest::SetUp();
        relay::ClearIdentityKeyCache();
        qx::SetKeyDirectory(temp.root() + "/userinfo");
    }
    void TearDown() override {
        qx::SetKeyDirectory("");
        PaymentsTest::TearDown();
    }

    // A connected satchel wallet named `alias` on the platform, with coins.
    void PlayerNamed(const std::string& alias) {
        const std::string id = CreateWallet();
        ASSERT_EQ(Connect(), "success");
        const std::string file = qx::DataFolder() + "/wallets/" + id + "/wallet.json";
        Json wallet = qx::ReadJsonFile(file);
        wallet["paymail"] = alias;
        testing_support::WriteTextFile(file, wallet.dump(2));
        qx::PaymailSync();
        ASSERT_EQ(devnet.Get("/api/bsvalias/id/" + alias + "@" + cfg::GetConfig().paymailDomain).status, 200);
        Fund(ReceiveAddress(), 200000);
    }

    std::string Record(int64_t score, const std::string& entry, const wyrm::InputTape& tape) {
        const wyrm::SignedRecord record = wyrm::PrepareScoreRecord(score, entry, tape);
        EXPECT_TRUE(record.ok) << record.error;
        return Paid(qx::PayScoreRecord(cfg::GetConfig().oracleAddress, record.payload));
    }

    static const wyrm::BoardEntry* Find(const wyrm::WeeklyBoard& board, const std::string& txid) {
        for (const wyrm::BoardEntry& e : board.entries)
            if (e.txid == txid) return &e;
        return nullptr;
    }
};

TEST_F(RecordsOnDevnet, EnterPlayRecordAndTheBoardShowsIt) {
    PlayerNamed("alice");
    const cfg::Config& config = cfg::GetConfig();
    const std::string entry = Paid(qx::PayArcadeEntry(config.houseAddress, config.potAddress));

    wyrm::AutoplayOptions play;
    play.entryTxid = entry;
    play.maxMs = 20'000;
    const wyrm::RunDriver run = wyrm::Autoplay(play);
    ASSERT_EQ(run.phase, wyrm::RunPhase::Finished);
    ASSERT_GT(run.state.score, 0);
    const std::string recordTxid = Record(run.state.score, entry, run.tape);

    // The game's own load: the record is on the chain and in the UI state.
    wyrm::BoardRunState local;
    local.phase = wyrm::RunPhase::Recorded;
    local.pendingScore = run.state.score;
    local.recordTxid = recordTxid;
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    local.weekScores = Json::array({{{"week", wyrm::WeekStart(now)},
                                     {"score", run.state.score},
                                     {"txid", recordTxid},
                                     {"paymail", "alice@" + config.paymailDomain}}});
    const wyrm::WeeklyBoard board = wyrm::BoardWorker(local);
    ASSERT_EQ(board.entries.size(), 1u) << "the player's own score is merged once";
    const wyrm::BoardEntry& line = board.entries[0];
    EXPECT_EQ(line.txid, recordTxid);
    EXPECT_EQ(line.score, run.state.score);
    EXPECT_EQ(line.handle, "alice");
    EXPECT_EQ(line.entry, entry);
    EXPECT_EQ(line.pay_addr, testing_support::kTestReceive0);
    EXPECT_EQ(board.weekKey, wyrm::WeekKey(wyrm::WeekStart(now)));
    EXPECT_TRUE(board.hasBest);
    EXPECT_EQ(board.best.txid, recordTxid);

    const wyrm::ReplayCheck check = wyrm::ReplayBoardRecord(line);
    EXPECT_TRUE(check.checked) << check.problem;
    EXPECT_TRUE(check.match);
}

TEST_F(RecordsOnDevnet, ALongRunsRecordIsReadBack) {
    PlayerNamed("bob");
    // A tape of 7000 inputs: its record is longer than a two-byte push length holds.
    wyrm::InputTape tape;
    wyrm::ResetTape(tape, 40, 40);
    for (uint32_t i = 0; i < 7000; ++i)
        wyrm::AppendTapeEntry(tape, 16 * (i + 1), i % 2 ? wyrm::kCodeLeftUp : wyrm::kCodeLeftDown);
    const wyrm::SignedRecord record = wyrm::PrepareScoreRecord(4321, std::string(64, 'f'), tape);
    ASSERT_TRUE(record.ok) << record.error;
    ASSERT_GT(record.payload.size(), 65535u);
    const std::string txid = Paid(qx::PayScoreRecord(cfg::GetConfig().oracleAddress, record.payload));

    wyrm::WeeklyBoard board;
    wyrm::CollectWeeklyScores(board);
    const wyrm::BoardEntry* line = Find(board, txid);
    ASSERT_NE(line, nullptr) << "a paid record must be read back";
    EXPECT_EQ(line->score, 4321);
}

TEST_F(RecordsOnDevnet, AReportReachesTheChainEncryptedAndSigned) {
    PlayerNamed("carol");
    const std::string text = "The laser sticks after a pause.";
    EXPECT_EQ(wyrm::SendReport(text).error,
              "no encryption key on file for @ferrowick. They need to join a channel once with this version so "
              "their key is published.");

    qx::StoreEncryptionKey(cfg::GetConfig().operatorHandle, kOperatorKey, 1);
    const wyrm::ReportPayload report = wyrm::SendReport(text);
    ASSERT_TRUE(report.ok) << report.error;
    const std::string txid = Paid(wyrm::ReportWorker(report.payload));

    const std::optional<Json> tx = net::FetchJson(cfg::PlatformUrl("/oi/tx/" + txid));
    ASSERT_TRUE(tx);
    std::optional<Json> record;
    for (const Json& out : (*tx)["vout"]) {
        const std::optional<std::string> data = relay::ExtractDataPush(out["scriptPubKey"].value("hex", ""));
        if (data) record = Json::parse(*data);
    }
    ASSERT_TRUE(record);
    EXPECT_TRUE(relay::VerifyRecord(*record));
    EXPECT_EQ((*record)["type"], "report");
    EXPECT_EQ((*record)["handle"], "carol");
    EXPECT_EQ((*record)["to_handle"], "ferrowick");
    EXPECT_EQ(report.payload.find("laser"), std::string::npos);
}

}  // namespace
}  // namespace payments_test
