// The weekly board against a local TLS server in the place of the platform
// and the explorer: where ids come from, which records count, board order,
// the best ever, the cache of checked records, local merges and avatars.
#include <gtest/gtest.h>

#include "arcade/avatars.h"
#include "arcade/board.h"
#include "arcade/board_cache.h"
#include "arcade/board_sources.h"
#include "tests/unit/board_fixture.h"

namespace {

using namespace board_test;
using nettest::Answer;

const std::string kUnconfirmed = "/v1/bsv/main/address/1KW29uRA9ZYKP7VWVk65MV4q868t6Ypif9/unconfirmed/history";
const std::string kUnspent = "/v1/bsv/main/address/1KW29uRA9ZYKP7VWVk65MV4q868t6Ypif9/unspent";
const std::string kConfirmed = "/v1/bsv/main/address/1KW29uRA9ZYKP7VWVk65MV4q868t6Ypif9/confirmed/history";

class Board : public BoardFixture {};

arcade::BoardEntry Entry(const std::string& handle, const std::string& paymail = "", const std::string& payAddr = "") {
    arcade::BoardEntry e;
    e.handle = handle;
    e.paymail = paymail;
    e.payAddr = payAddr;
    return e;
}

TEST_F(Board, OnlyThisWeeksValidRecordsInBoardOrderAndTheBestOfAllWeeks) {
    const std::vector<Json> records = Oracle({{"alice", 500, kWeek, 100},
                                              {"bob", 500, kWeek, 200},  // same score, later: first
                                              {"carol", 5000, kLastWeek, 50},
                                              {"dave", 500, kWeek, 60, "wyrmstrike", 0},
                                              {"erin", 8000, kWeek, 70, "otherGame"},
                                              {"fred", 2000, kWeek, 80}});
    const int64_t score = ScoreOf(records[0]);
    ASSERT_EQ(ScoreOf(records[1]), score);
    ASSERT_GT(ScoreOf(records[2]), score);
    ASSERT_GT(ScoreOf(records[4]), ScoreOf(records[2]));  // the best, were it of this game
    // fred's signing key is not the one the directory publishes.
    Publish("fred", records_test::WriterFor("someone else").publicKey);
    const arcade::WeeklyBoard board = Load();
    EXPECT_EQ(Lines(board), (std::vector<std::pair<std::string, int64_t>>{{"bob", score}, {"alice", score}}));
    ASSERT_EQ(board.entries.size(), 2u);
    EXPECT_EQ(board.entries[0].txid, Txid(1));
    EXPECT_EQ(board.entries[0].paymail, "bob@" + host);
    EXPECT_EQ(board.entries[0].payAddr, "1Pay");
    ASSERT_TRUE(board.hasBest);
    EXPECT_EQ(board.best.handle, "carol");
    EXPECT_EQ(board.best.score, ScoreOf(records[2]));
    EXPECT_EQ(board.weekKey, "2026-W01");
    EXPECT_EQ(board.message, "");
    EXPECT_TRUE(server.Seen(kUnconfirmed).empty());
}

// A record signed by its writer but naming another player does not count: the
// directory vouches for the writer, not for the name the record shows.
TEST_F(Board, ScoresCountOnlyUnderTheirWritersName) {
    Json forged = Record({"mallory", 5000, kWeek, 100});
    forged["handle"] = "@Alice ";
    forged = records_test::Signed(KeyOf("mallory"), forged);
    Json honest = Record({"bob", 500, kWeek, 100});
    honest["handle"] = " $BOB";  // the same name written another way still counts
    honest = records_test::Signed(KeyOf("bob"), honest);
    Serve(Txid(0), forged);
    Serve(Txid(1), honest);
    server.Script(kOraclePath, {{200, Json{{"txids", {Txid(0), Txid(1)}}}.dump()}});
    const arcade::WeeklyBoard board = Load();
    EXPECT_EQ(Lines(board), (std::vector<std::pair<std::string, int64_t>>{{" $BOB", ScoreOf(honest)}}));
    EXPECT_EQ(board.best.score, ScoreOf(honest));
}

TEST_F(Board, MessagesWhenThisWeekIsEmpty) {
    Oracle({{"carol", 5000, kLastWeek, 50}});
    arcade::WeeklyBoard board = Load();
    EXPECT_TRUE(board.entries.empty());
    EXPECT_TRUE(board.hasBest);
    EXPECT_EQ(board.message, "No scores for this week yet.");

    // An empty oracle list is an answer: the explorer is not asked.
    server.Script(kOraclePath, {{200, R"({"txids":[]})"}});
    board = Load();
    EXPECT_FALSE(board.hasBest);
    EXPECT_EQ(board.message, "No scores posted yet.");
    for (const std::string& path : {kUnconfirmed, kUnspent, kConfirmed}) EXPECT_TRUE(server.Seen(path).empty());
}

TEST_F(Board, ExplorerListsWhenTheOracleFails) {
    server.Script(kOraclePath, {{502, "<!DOCTYPE html><html>bad gateway</html>", "text/html"}});
    const Json alice = Record({"alice", 500, kWeek, 1});
    const Json bob = Record({"bob", 2000, kWeek, 2});
    ASSERT_GT(ScoreOf(bob), ScoreOf(alice));
    Serve(Txid(0), alice);
    // The second transaction comes from the explorer: the platform has lost it.
    server.Script("/oi/tx/" + Txid(1), {{404, "{}"}});
    server.Script("/v1/bsv/main/tx/" + Txid(1), {{200, Tx(Txid(1), bob).dump()}});
    server.Script(kUnconfirmed, {{200, Json{{"result", {{{"tx_hash", Txid(0)}}}}}.dump()}});
    server.Script(kUnspent, {{200, Json::array({{{"tx_hash", Txid(0)}, {"value", 1}}, {{"txid", Txid(1)}}}).dump()}});
    server.Script(kConfirmed, {{429, R"({"error":"rate limited"})"}});

    const arcade::WeeklyBoard board = Load();
    EXPECT_EQ(Lines(board),
              (std::vector<std::pair<std::string, int64_t>>{{"bob", ScoreOf(bob)}, {"alice", ScoreOf(alice)}}));
    for (const std::string& path : {kUnconfirmed, kUnspent, kConfirmed}) EXPECT_EQ(server.Seen(path).size(), 1u);
    EXPECT_EQ(Fetches(0), 1u);  // listed twice, looked at once
}

TEST_F(Board, TransactionIdsFromEveryListShape) {
    std::vector<std::string> ids;
    std::set<std::string> seen;
    const std::string a = Txid(0), b = Txid(1), c = Txid(2);
    // Only 64 hex digits go into a URL path: the id with a slash is dropped.
    const std::string slashed = std::string(60, 'a') + "/../";
    arcade::AppendTxids(Json::array({a, {{"tx_hash", b}}, {{"txid", c}}, a, "short", 7, slashed}), ids, seen);
    arcade::AppendTxids(Json{{"txids", {c}}, {"result", {Txid(3)}}}, ids, seen);  // "txids" wins over "result"
    arcade::AppendTxids(Json{{"result", {{{"tx_hash", 5}, {"txid", Txid(4)}}}}}, ids, seen);
    EXPECT_EQ(ids, (std::vector<std::string>{a, b, c, Txid(4)}));

    // A page answers how many elements it held, so a full page asks for the next.
    Json many = Json::array();
    for (int i = 0; i < 300; ++i) many.push_back(Txid(100 + i));
    EXPECT_EQ(arcade::AppendTxids(many, ids, seen), 300u);
    EXPECT_EQ(ids.size(), 304u);
}

// The oracle lists newest first, a page at a time: pages are read while they
// are full and until one reaches back past the start of last week.
TEST_F(Board, PagesAreReadUntilTheyReachPastLastWeek) {
    arcade::BoardCacheFile known;  // transactions without records, known from an earlier load
    const auto page = [&](int first, int64_t time, const std::string& record) {
        Json ids = Json::array();
        for (int i = first; ids.size() + 1 < arcade::kOraclePageIds; ++i) {
            const std::string id = Txid("filler " + std::to_string(i));
            ids.push_back(id);
            known.txs[id].look = {arcade::TxLook::Kind::NoRecord, Json(), kEntryHeight, time};
        }
        ids.push_back(record);
        return Json{{"txids", ids}}.dump();
    };
    const Json alice = Record({"alice", 500, kWeek, 1});
    const Json bob = Record({"bob", 2000, kWeek, 2});
    Serve(Txid(0), alice);
    Serve(Txid(1), bob);
    Serve(Txid(2), Record({"carol", 5000, kWeek, 3}));
    const std::string pageOne = page(0, kWeek + 100, Txid(0));
    const std::string pageTwo = page(10000, kWeek + 50, Txid(1));
    known.txs[Txid("filler 10000")].look.time = kLastWeek - 1;
    server.Script(kOraclePath, {{200, pageOne}, {200, pageTwo}, {200, Json{{"txids", {Txid(2)}}}.dump()}});
    ASSERT_TRUE(arcade::WriteBoardCache(known));

    const arcade::WeeklyBoard board = Load(true);
    EXPECT_EQ(Lines(board),
              (std::vector<std::pair<std::string, int64_t>>{{"bob", ScoreOf(bob)}, {"alice", ScoreOf(alice)}}));
    EXPECT_EQ(server.Seen(kOraclePath).size(), 2u);
    EXPECT_EQ(Fetches(2), 0u);
    EXPECT_TRUE(server.Seen("/oi/tx/" + Txid("filler 1")).empty());
}

TEST_F(Board, TheRecordIsTheFirstScoreOutput) {
    const Json score = {{"type", "arcade_score"}, {"score", 1}};
    const auto out = [](const std::string& text) {
        return Json{{"scriptPubKey",
                     {{"hex", base::HexEncode(wallet::DataOutputScript(base::Bytes(text.begin(), text.end())))}}}};
    };
    const Json tx = {{"vout",
                      {out("not json"), out(R"({"type":"report"})"), out(R"(["arcade_score"])"), Json(5),
                       out(score.dump()), out(R"({"type":"arcade_score","score":2})")}}};
    EXPECT_EQ(arcade::FindScoreRecord(tx), score);
    EXPECT_FALSE(arcade::FindScoreRecord(Json{{"vout", {out("{}")}}}));
    EXPECT_FALSE(arcade::FindScoreRecord(Json::array()));
}

TEST_F(Board, ASecondLoadUsesTheCacheButStillAsksTheDirectory) {
    const std::vector<Json> records =
        Oracle({{"alice", 2000, kWeek, 1}, {"bob", 500, kWeek, 2}, {"carol", 500, kWeek, 3, "otherGame"}});
    const arcade::WeeklyBoard first = Load(true);
    ASSERT_EQ(first.entries.size(), 2u);
    const Json file = wallet::pairing::ReadJsonFile(arcade::BoardCachePath());
    // The file keeps what the tape replayed to, not the tape; another game's
    // transaction is kept as one without a record.
    EXPECT_FALSE(file["txs"][Txid(0)]["record"].contains("tape"));
    EXPECT_EQ(file["txs"][Txid(0)]["tape"]["replayed"], ScoreOf(records[0]));
    EXPECT_TRUE(file["txs"][Txid(2)].is_object());
    EXPECT_FALSE(file["txs"][Txid(2)].contains("record"));

    const arcade::WeeklyBoard second = Load(true);
    EXPECT_EQ(Lines(second), Lines(first));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Fetches(i), 1u) << i;
    EXPECT_EQ(server.Seen(IdPath("alice")).size(), 1u);

    // Half an hour on, bob's name has moved to another key: his cached record
    // no longer counts.
    relay::AgeIdentityKeyCache(relay::kIdentityKeyLifetime);
    Publish("bob", records_test::WriterFor("bob's new key").publicKey);
    const arcade::WeeklyBoard third = Load(true);
    EXPECT_EQ(Lines(third), (std::vector<std::pair<std::string, int64_t>>{{"alice", ScoreOf(records[0])}}));
    EXPECT_EQ(server.Seen(IdPath("alice")).size(), 2u);
    EXPECT_EQ(Fetches(1), 1u);

    // A broken cache file is only a slower load.
    testing_support::WriteTextFile(arcade::BoardCachePath(), "{\"version\":\"x\"");
    EXPECT_EQ(Lines(Load(true)), Lines(third));
    EXPECT_EQ(Fetches(0), 2u);
}

TEST_F(Board, OwnScoresMergeOnce) {
    const int64_t chain = ScoreOf(Oracle({{"alice", 500, kWeek, 1}})[0]);
    ASSERT_LT(chain, 650);
    arcade::WeeklyBoard board = Load();
    arcade::BoardRunState run;
    run.weekScores = Json::array({
        {{"week", kWeek}, {"score", chain}, {"txid", Txid(0)}, {"paymail", "alice@" + host}},  // on the chain already
        {{"week", kWeek}, {"score", 800}, {"txid", "ab"}, {"paymail", "alice@" + host}},       // not yet
        {{"week", kWeek}, {"score", 800}, {"txid", "ab"}},                                     // the same again
        {{"week", kLastWeek}, {"score", 2000}, {"txid", "cd"}},
        {{"week", kWeek}, {"score", 0}, {"txid", "ef"}},
        "junk",
    });
    arcade::MergeLocalScores(board, run, kWeek);
    EXPECT_EQ(Lines(board), (std::vector<std::pair<std::string, int64_t>>{{"alice@" + host, 800}, {"alice", chain}}));
    ASSERT_FALSE(board.entries.empty());
    EXPECT_EQ(board.entries[0].ts, 0);
    EXPECT_EQ(board.entries[0].game, "wyrmstrike");

    // The finished run's score, not recorded yet, with no wallet connected.
    run.weekScores = Json::array();
    run.phase = game::RunPhase::Finished;
    run.currentScore = 650;
    arcade::MergeLocalScores(board, run, kWeek);
    arcade::MergeLocalScores(board, run, kWeek);
    ASSERT_EQ(board.entries.size(), 3u);
    EXPECT_EQ(board.entries[1].score, 650);
    EXPECT_EQ(board.entries[1].txid, "");
}

TEST_F(Board, BestEverFromEveryLocalSource) {
    const struct {
        const char* name;
        int64_t chainScore;
        std::string chainTxid;
        Json bestEver;
        int64_t runScore;
        int64_t bestScore;
        std::string bestTxid;
    } cases[] = {
        {"nothing anywhere", 0, "", nullptr, 0, -1, ""},
        {"a higher local best", 500, "t1", {{"score", 900}, {"txid", "t2"}}, 0, 900, "t2"},
        {"a lower local best", 500, "t1", {{"score", 400}, {"txid", "t2"}, {"ts", 99}}, 0, 500, "t1"},
        {"equal and later", 500, "t1", {{"score", 500}, {"txid", "t2"}, {"ts", 99}}, 0, 500, "t2"},
        {"equal and earlier", 500, "t1", {{"score", 500}, {"txid", "t2"}, {"ts", 1}}, 0, 500, "t1"},
        {"the current run", 500, "t1", nullptr, 600, 600, ""},
        {"equal to a best without txid", 500, "", {{"score", 500}, {"txid", "t2"}, {"ts", 1}}, 0, 500, "t2"},
    };
    for (const auto& c : cases) {
        arcade::WeeklyBoard board;
        if (c.chainScore > 0) {
            board.hasBest = true;
            board.best.score = c.chainScore;
            board.best.txid = c.chainTxid;
            board.best.ts = 50;
        }
        arcade::BoardRunState run;
        run.bestEver = c.bestEver;
        run.pendingScore = c.runScore;
        arcade::MergeLocalBest(board, run);
        EXPECT_EQ(board.hasBest, c.bestScore > 0) << c.name;
        if (!board.hasBest) continue;
        EXPECT_EQ(board.best.score, c.bestScore) << c.name;
        EXPECT_EQ(board.best.txid, c.bestTxid) << c.name;
    }
}

TEST_F(Board, Avatars) {
    const struct {
        arcade::BoardEntry entry;
        const char* key;
    } keys[] = {
        {Entry("alice"), "alice"},
        {Entry("", "bob@x.test"), "bob"},
        {Entry("carol@x.test", "other@x.test"), "carol"},
        {Entry("", "@x", "1Addr"), "1Addr"},
    };
    for (const auto& k : keys) EXPECT_EQ(arcade::AvatarKey(k.entry), k.key);

    const std::string picture(40, 'P');
    server.Script("/api/bsvalias/public-profile/alice@" + host, {{200, R"({"avatar":"http://plain","ord":"abc_0"})"}});
    server.Script("/content/abc_0", {{200, picture, "image/png"}});
    server.Script("/api/bsvalias/public-profile/bob@" + host,
                  {{200, Json{{"avatar", server.LocalUrl("/pic")}}.dump()}});
    server.Script("/pic", {{200, std::string(32, 'p'), "image/png"}});  // too small for a picture
    EXPECT_EQ(arcade::AvatarUrl("alice"), server.LocalUrl("/content/abc_0"));
    EXPECT_EQ(arcade::AvatarUrl("1Addr"), "");

    arcade::LoadAvatars({Entry("alice"), Entry("alice"), Entry("bob"), Entry("", "", "1Addr")});
    EXPECT_EQ(arcade::AvatarBytes(), (std::map<std::string, std::string>{{"alice", picture}}));
    EXPECT_EQ(server.Seen("/content/abc_0").size(), 1u);
    arcade::LoadAvatars({});
    EXPECT_TRUE(arcade::AvatarBytes().empty());
}

}  // namespace
