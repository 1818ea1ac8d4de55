// Which records of the week count and why the others do not, as a load of
// the weekly board finds them against a scripted platform and explorer.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "arcade/board.h"
#include "arcade/board_cache.h"
#include "tests/unit/board_fixture.h"

namespace {

using namespace board_test;

class BoardVerdicts : public BoardFixture {
protected:
    // Answers the record's entry as this transaction instead.
    void Entry(const Json& record, int64_t houseSats, int64_t potSats, int64_t blockTime = kWeek + 60,
               int64_t height = kEntryHeight) {
        const std::string entry = record.at("entry");
        ServeEntry(entry, EntryTx(entry, houseSats, potSats, blockTime, height));
    }
    std::map<std::string, std::string> Reasons(const arcade::WeeklyBoard& board) {
        std::map<std::string, std::string> reasons;
        for (const arcade::CheckedRecord& c : board.weekRecords)
            reasons[c.record.handle] = arcade::VerdictText(c.verdict, c.replayed);
        return reasons;
    }
};

TEST_F(BoardVerdicts, EachWayARecordFailsBesideOneThatCounts) {
    const Json paid = Record({"alice", 500, kWeek, 1});
    const int64_t score = ScoreOf(paid);
    const std::string other = Play(Txid("another entry"), 2000).tapeHex;
    const struct {
        const char* writer;
        std::function<void(Json&)> spoil;
        std::string reason;
    } cases[] = {
        {"alice", [](Json&) {}, "counted"},
        {"bob", [&](Json& r) { Entry(r, arcade::kEntryHouseSats - 1, arcade::kEntryPotSats); }, "unpaid entry"},
        {"carol", [&](Json& r) { Entry(r, arcade::kEntryHouseSats, arcade::kEntryPotSats - 1); }, "unpaid entry"},
        {"dave",
         [&](Json& r) {
             server.Script("/oi/tx/" + r["entry"].get<std::string>(), {{404, "{}"}});
         },
         "unpaid entry"},
        {"ivy",  // mined after the record that names it
         [&](Json& r) { Entry(r, arcade::kEntryHouseSats, arcade::kEntryPotSats, kWeek + 60, kEntryHeight + 2); },
         "unpaid entry"},
        {"erin",
         [&](Json& r) {  // alice's entry and run again, recorded later
             for (const char* key : {"entry", "tape", "tape_hash", "score"}) r[key] = paid[key];
         },
         "entry reused"},
        {"fred", [&](Json& r) { Entry(r, arcade::kEntryHouseSats, arcade::kEntryPotSats, kLastWeek - 1); },
         "entry too old"},
        {"jill",  // paid on the first second of last week: a Sunday run recorded late still counts
         [&](Json& r) { Entry(r, arcade::kEntryHouseSats, arcade::kEntryPotSats, kLastWeek); }, "counted"},
        {"gina", [](Json& r) { r["score"] = ScoreOf(r) + 10; }, "replay gives " + std::to_string(score)},
        {"hank", [&](Json& r) { r["tape"] = other; }, "tape hash mismatch"},
    };
    std::vector<Json> records;
    int64_t ts = 1;
    for (const auto& c : cases) {
        Json r = c.writer == std::string("alice") ? paid : Record({c.writer, 500, kWeek, ++ts});
        c.spoil(r);
        records.push_back(records_test::Signed(KeyOf(c.writer), r));
    }
    OracleOf(records);

    const arcade::WeeklyBoard board = Load(false, 4, /*everyRecord=*/true);
    const std::map<std::string, std::string> reasons = Reasons(board);
    for (const auto& c : cases) EXPECT_EQ(reasons.at(c.writer), c.reason) << c.writer;
    EXPECT_EQ(board.entries.size(), 2u);  // alice and jill
    EXPECT_EQ(board.notVerified, std::size(cases) - 2);
    EXPECT_EQ(arcade::NotVerifiedText(board.notVerified), "8 records did not verify");
}

// An entry answer cut short says nothing about the entry: the record is not
// checked yet, does not count against the board, and is asked about again.
TEST_F(BoardVerdicts, AnIncompleteEntryAnswerIsAskedAgain) {
    const Json record = Record({"alice", 500, kWeek, 1});
    const std::string entry = record["entry"];
    Json cut = EntryTx(entry, arcade::kEntryHouseSats, arcade::kEntryPotSats, kWeek + 60);
    cut["vout"][1]["scriptPubKey"].erase("hex");
    server.Script(
        "/oi/tx/" + entry,
        {{200, cut.dump()}, {200, EntryTx(entry, arcade::kEntryHouseSats, arcade::kEntryPotSats, kWeek + 60).dump()}});
    OracleOf({record});

    const arcade::WeeklyBoard first = Load(true);
    EXPECT_EQ(Reasons(first), (std::map<std::string, std::string>{{"alice", "not checked yet"}}));
    EXPECT_TRUE(first.entries.empty());
    EXPECT_EQ(first.notVerified, 0u);

    const arcade::WeeklyBoard second = Load(true);
    EXPECT_EQ(Reasons(second), (std::map<std::string, std::string>{{"alice", "counted"}}));
    EXPECT_EQ(Lines(second), (std::vector<std::pair<std::string, int64_t>>{{"alice", ScoreOf(record)}}));
    EXPECT_EQ(server.Seen("/oi/tx/" + entry).size(), 2u);
}

}  // namespace
