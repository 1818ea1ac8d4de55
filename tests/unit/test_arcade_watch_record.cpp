// A record fetched to be watched, against a scripted platform and explorer:
// what it claims and a tape that replays, or the reason it cannot be watched.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "arcade/watch_record.h"
#include "game/replay.h"
#include "tests/unit/board_fixture.h"

namespace {

using namespace board_test;

// BoardFixture supplies the scripted platform and explorer and the helpers Record, Serve,
// ServeEntry, Txid, Play, ScoreOf and KeyOf used below.
class WatchRecordTest : public BoardFixture {};

TEST_F(WatchRecordTest, ARecordGivesItsWriterScoreEntryAndTape) {
    const Json record = Record({"alice", 600, kWeek, 1});
    const std::string txid = Txid("watched");
    Serve(txid, record);

    std::string upper = txid;
    // The uppercased id shows that FetchWatchRecord accepts either case. The cast to unsigned char
    // keeps toupper defined for bytes above 127.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const base::Result<arcade::WatchRecord> watched = arcade::FetchWatchRecord(upper);
    ASSERT_TRUE(watched) << watched.message();
    EXPECT_EQ(watched->txid, txid) << "the id as the chain writes it";
    EXPECT_EQ(watched->name, "alice");
    EXPECT_EQ(watched->entry, record.at("entry"));
    EXPECT_EQ(watched->score, ScoreOf(record));
    // Replaying the returned tape from the returned entry reproduces the score the record claims,
    // so a watcher sees the run that earned it.
    EXPECT_EQ(game::ReplayTape(watched->entry, watched->tape).state.score, ScoreOf(record));
}

TEST_F(WatchRecordTest, EachReasonARecordCannotBeWatched) {
    const Json good = Record({"bob", 400, kWeek, 2});
    const std::string otherTape = Play(Txid("another entry"), 2000).tapeHex;
    const std::string garbage = "00ff00ff";
    // Each case scripts what it needs inside serve, which returns the id to watch, and gives the
    // expected error kind and message. An empty message means only the fixed opening of the text
    // is compared.
    const struct {
        const char* what;
        std::function<std::string()> serve;  // serves what the case needs; the id to watch
        base::ErrorKind kind;
        std::string message;
    } cases[] = {
        {"not an id", [] { return std::string("12ab"); }, base::ErrorKind::Invalid,
         "\"12ab\" is not a transaction id: a record's id is 64 hex digits."},
        {"nobody knows it", [] { return Txid("unknown"); }, base::ErrorKind::NotFound,
         "No service knows transaction " + Txid("unknown") +
             ". Check the id, or try again once it has reached the network."},
        {"no whole answer",
         [&] {
             // Only the platform path is scripted to fail, yet the expected message reports that
             // neither the platform nor the explorer answered in full.
             server.Script("/oi/tx/" + Txid("down"), {{500, "{}"}});
             return Txid("down");
         },
         base::ErrorKind::Unavailable,
         "Transaction " + Txid("down") +
             " could not be fetched: neither the platform nor the explorer answered in full. Try again in a moment."},
        {"a payment, no record",
         [&] {
             // An entry transaction exists and carries a payment but no score record, so it is
             // NotFound with the same text as another game's record.
             ServeEntry(Txid("payment"), EntryTx(Txid("payment"), 2000, 3000, kWeek));
             return Txid("payment");
         },
         base::ErrorKind::NotFound, "Transaction " + Txid("payment") + " holds no Wyrmstrike score record."},
        {"another game's record",
         [&] {
             Json r = good;
             r["game"] = "othergame";
             // Re-signed with bob's key so the signature holds, leaving the game field as the only
             // reason it is refused.
             Serve(Txid("other game"), records_test::Signed(KeyOf("bob"), r));
             return Txid("other game");
         },
         base::ErrorKind::NotFound, "Transaction " + Txid("other game") + " holds no Wyrmstrike score record."},
        {"a score changed after signing",
         [&] {
             Json r = good;
             r["score"] = ScoreOf(good) + 1;
             // Served without signing again, so the changed score breaks the signature and the
             // record is Refused.
             Serve(Txid("changed"), r);
             return Txid("changed");
         },
         base::ErrorKind::Refused,
         "The record in " + Txid("changed") +
             " cannot be watched: its signature does not hold, so nobody can say who played it."},
        {"no tape",
         [&] {
             Json r = good;
             // The tape is removed without re-signing, yet the expected refusal names the missing
             // tape rather than the signature.
             r.erase("tape");
             Serve(Txid("no tape"), r);
             return Txid("no tape");
         },
         base::ErrorKind::Refused, "The record in " + Txid("no tape") + " cannot be watched: it carries no tape."},
        {"another run's tape",
         [&] {
             Json r = good;
             // A real tape from another run, with the original tape_hash kept, gets its own
             // refusal rather than the missing-tape one.
             r["tape"] = otherTape;
             Serve(Txid("swapped"), r);
             return Txid("swapped");
         },
         base::ErrorKind::Refused,
         "The record in " + Txid("swapped") + " cannot be watched: its tape is not the one its signature stands for."},
        {"a signed tape that is no tape",
         [&] {
             Json r = good;
             r["tape"] = garbage;
             // tape_hash is recomputed for the garbage bytes and the record re-signed, so hash and
             // signature both hold and only reading the tape can fail.
             r["tape_hash"] = game::TapeHash(garbage);
             Serve(Txid("garbage"), records_test::Signed(KeyOf("bob"), r));
             return Txid("garbage");
         },
         base::ErrorKind::Refused, ""},
    };
    for (const auto& c : cases) {
        const base::Result<arcade::WatchRecord> watched = arcade::FetchWatchRecord(c.serve());
        ASSERT_FALSE(watched) << c.what;
        EXPECT_EQ(watched.kind(), c.kind) << c.what;
        if (!c.message.empty())
            EXPECT_EQ(watched.message(), c.message) << c.what;
        else
            EXPECT_NE(watched.message().find("its tape does not read ("), std::string::npos) << watched.message();
    }
}

}  // namespace
