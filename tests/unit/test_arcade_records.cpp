// The score record and the report as the game writes them, and the two small
// checks against outside pages: the download page's build and the frozen
// identity.
#include <gtest/gtest.h>

#include "arcade/identity_check.h"
#include "arcade/report.h"
#include "arcade/score_record.h"
#include "arcade/update_check.h"
#include "arcade/week.h"
#include "base/bytes.h"
#include "base/result.h"
#include "relay/record.h"
#include "tests/unit/records_fixture.h"

namespace {

using namespace records_test;

// The end marker alone at 15000 ms on a 40 x 40 field.
const std::string kShortTapeHex = "01022800280001000000983a0000ff";

// Builds the smallest tape the tests use: a fresh 40 x 40 tape with only the end-of-run entry.
// FieldsAndTheirForm asserts that its serialized hex equals kShortTapeHex, so the other tests can
// compare against that constant.
game::InputTape ShortTape() {
    game::InputTape tape;
    game::ResetTape(tape, 40, 40);
    game::AppendTapeEntry(tape, 15000, game::kCodeEndOfRun);
    return tape;
}

// Pins the exact text BuildScoreRecord emits. The expected dump lists keys in alphabetical order
// and adds game, location, protocol and type, which the caller never sets. It derives tape_hash
// from the hex tape through TapeHash and keeps a negative score as given.
TEST(ScoreRecord, FieldsAndTheirForm) {
    arcade::ScoreRecordFields f;
    f.handle = "alice";
    f.score = -5;
    f.week = 1766966400;
    f.entry = std::string(64, 'E');
    f.payAddr = "1Pay";
    f.tapeHex = base::HexEncode(game::SerializeTape(ShortTape()));
    f.ts = 1767225600;
    // Checked first so that a change in how tapes serialize fails here with a short diff, not
    // inside the long record comparison below.
    ASSERT_EQ(f.tapeHex, kShortTapeHex);
    const Json record = arcade::BuildScoreRecord(f);
    EXPECT_EQ(record.dump(), R"({"entry":")" + f.entry +
                                 R"(","game":"wyrmstrike","handle":"alice","location":"arcade",)"
                                 R"("pay_addr":"1Pay","protocol":"Orb-Relay","score":-5,"tape":")" +
                                 kShortTapeHex + R"(","tape_hash":")" + game::TapeHash(kShortTapeHex) +
                                 R"(","ts":1767225600,"type":"arcade_score","week":1766966400})");
}

class ArcadeRecords : public RecordsFixture {};

TEST_F(ArcadeRecords, PrepareScoreRecordSignsTheFinishedRun) {
    // The writer and the moment are the caller's; signing needs the wallet.
    const arcade::RecordWriter writer{"alice", testing_support::kTestReceive0, 1767225600};
    // The three attempts walk the preconditions in order. With no wallet connected the error is
    // "Connect Satchel". A wallet whose identity lookup is scripted to 404 fails naming the host's
    // PKI. Signing succeeds only once the key is published.
    base::Result<std::string> signedRecord =
        arcade::PrepareScoreRecord(1234, std::string(64, 'e'), ShortTape(), writer);
    EXPECT_FALSE(signedRecord.ok());
    EXPECT_EQ(signedRecord.message(), "Connect Satchel");

    Connect("alice");
    server.Script(IdPath("alice"), {{404, "{}"}});
    signedRecord = arcade::PrepareScoreRecord(1234, std::string(64, 'e'), ShortTape(), writer);
    EXPECT_EQ(signedRecord.message(), "identity signature did not verify against " + host + " PKI");

    Publish("alice", testing_support::kTestIdentityKey);
    // Clearing the identity key cache makes the next call look the key up afresh, so its result
    // does not rest on anything the 404 attempt may have stored.
    relay::ClearIdentityKeyCache();
    signedRecord = arcade::PrepareScoreRecord(1234, std::string(64, 'e'), ShortTape(), writer);
    ASSERT_TRUE(signedRecord.ok()) << signedRecord.message();
    // The returned string is the signed record itself: it parses as JSON and VerifyRecord accepts
    // it. Its actor repeats the handle, and week is computed from writer.now by WeekStart rather
    // than passed in.
    const Json record = Json::parse(*signedRecord);
    EXPECT_TRUE(relay::VerifyRecord(record));
    EXPECT_EQ(record["handle"], "alice");
    EXPECT_EQ(record["actor"], "alice");
    EXPECT_EQ(record["score"], 1234);
    EXPECT_EQ(record["pay_addr"], testing_support::kTestReceive0);
    EXPECT_EQ(record["tape"], kShortTapeHex);
    EXPECT_EQ(record["tape_hash"], game::TapeHash(record["tape"].get<std::string>()));
    EXPECT_EQ(record["ts"], writer.now);
    EXPECT_EQ(record["week"], arcade::WeekStart(writer.now));
    // After Connect, CurrentRecordWriter reports the wallet's first test receive address, the same
    // pay address this test gave its own writer.
    EXPECT_EQ(arcade::CurrentRecordWriter().payAddr, testing_support::kTestReceive0);
}

TEST_F(ArcadeRecords, ReportIsEncryptedToTheOperatorAndSigned) {
    Connect("alice");
    Publish("alice", testing_support::kTestIdentityKey);
    const arcade::RecordWriter writer = arcade::CurrentRecordWriter();
    // Without an encryption key stored for the operator handle ferrowick the report cannot be
    // encrypted, and the error names that handle.
    base::Result<std::string> report = arcade::EncryptAndSignReport("the laser sticks", writer);
    EXPECT_FALSE(report.ok());
    EXPECT_EQ(report.message(),
              "no encryption key on file for @ferrowick. They need to join a channel once with this version so "
              "their key is published.");

    // Storing the devnet operator writer's public key under ferrowick is what lets the second
    // attempt encrypt.
    wallet::pairing::StoreEncryptionKey("ferrowick", WriterFor("orbweave devnet operator").publicKey, 1);
    report = arcade::EncryptAndSignReport("the laser sticks", writer);
    ASSERT_TRUE(report.ok()) << report.message();
    const Json record = Json::parse(*report);
    EXPECT_TRUE(relay::VerifyRecord(record));
    EXPECT_EQ(record["handle"], "alice");
    EXPECT_EQ(record["to_handle"], "ferrowick");
    EXPECT_EQ(record["app"], "Wyrmstrike");
    EXPECT_EQ(record["game"], "wyrmstrike");
    // The plaintext word appears nowhere in the returned text, so the body travels only in
    // encrypted form.
    EXPECT_EQ(report->find("laser"), std::string::npos);
    // The signature covers the sender's key, not the encrypted text.
    EXPECT_EQ(relay::CanonicalMessage(record), "QX1|report|arcade|alice|alice|" +
                                                   std::to_string(record["ts"].get<int64_t>()) + "|" +
                                                   record["enc_pub"].get<std::string>());
}

TEST(UpdateCheck, BuildNumbersFromTheDownloadPage) {
    // Each case is a page and the build ScrapeCurrentBuild must return, where -1 means none was
    // found. Builds are in thousandths: 1.002 gives 1002 and 1.5 gives 1500, while a bare integer
    // such as 3 stays 3.
    const struct {
        std::string page;
        int32_t build;
    } cases[] = {
        {"<p>Current build: <b>Version 1.002</b></p>", 1002},
        {"<p>CURRENT&nbsp;BUILD</p><i>ver</i>sion&#160;1.002", -1},  // a tag inside the word
        {"<p>Old version 0.900</p><p>Current<br>build</p><p>VERSION&NBSP;:\t1.002</p><p>Next version 2.000</p>", 1002},
        {"Version 9.000 old<p>Current build</p> then version 1.002 and version 5.000", 1002},
        {"Current build: 1.002", -1},
        {"Version 0.005", 5},
        {"version 3", 3},
        {"Version beta", -1},
        {"version=1.5", 1500},
        {"version: -2", -1},
        {"version 0.0015", 2},  // rounded half away from zero
        {"version 99999999999", -1},
        {"Version 2.000 " + std::string(24000, ' '), -1},  // outside the last 24000 bytes
        {std::string(24000, ' ') + "Version 2.000", 2000},
    };
    // The cases show the scraper's rules. The word version is required, so "Current build: 1.002"
    // gives -1. After a Current build heading, the first version that follows wins over earlier
    // and later ones. Case is ignored. Spaces, &nbsp;, &#160; and tags may separate words, but a
    // tag inside a word breaks it. Negative, non-numeric and oversized numbers give -1, and only
    // the last 24000 bytes are searched.
    for (const auto& c : cases) EXPECT_EQ(arcade::ScrapeCurrentBuild(c.page), c.build) << c.page.substr(0, 80);
    // ParseBuildNumber skips surrounding blanks and reads the leading number, ignoring trailing
    // junk: " 1.234x " gives 1234, and blank text gives -1.
    EXPECT_EQ(arcade::ParseBuildNumber("  \n"), -1);
    EXPECT_EQ(arcade::ParseBuildNumber(" 1.234x "), 1234);
    // BuildText turns thousandths back into major.minor with three decimals; -1 gives 0.001, the
    // text VersionLabelText shows. The IsUpdateAvailable results fit a running build of 1, where
    // only a larger number counts.
    EXPECT_EQ(arcade::BuildText(1234), "1.234");
    EXPECT_EQ(arcade::BuildText(-1), "0.001");
    EXPECT_EQ(arcade::VersionLabelText(false), "Version 0.001");
    EXPECT_FALSE(arcade::IsUpdateAvailable(0));
    EXPECT_FALSE(arcade::IsUpdateAvailable(1));
    EXPECT_TRUE(arcade::IsUpdateAvailable(2));
}

TEST_F(ArcadeRecords, LatestBuildAndFrozenIdentity) {
    config::Config config = config::GetConfig();
    config.downloadPage = server.LocalUrl("/download/wyrmstrike");
    config::SetConfig(config);
    server.Script("/download/wyrmstrike", {{200, "<p>Current build: Version 1.002</p>", "text/html"}, {500, "x"}});
    EXPECT_EQ(arcade::FetchLatestBuild(), 1002);
    EXPECT_EQ(arcade::FetchLatestBuild(), std::nullopt);
    EXPECT_EQ(arcade::VersionLabelText(true), "Update available, " + config.downloadPage);

    // The note starts non-empty to show that CheckIdentityFrozen clears it even when it returns
    // false because no wallet is connected.
    std::string note = "stale";
    EXPECT_FALSE(arcade::CheckIdentityFrozen(&note));  // no wallet: nothing to ask
    EXPECT_EQ(note, "");
    Connect("alice");
    const std::string path = std::string("/api/paymail/identity/") + testing_support::kTestIdentityKey;
    // Four scripted answers. Only a JSON true for frozen counts, and then frozenNote is copied
    // into the note. Wrongly typed fields, a missing frozen field and an HTML page all give false
    // and an empty note.
    server.Script(path, {{200, R"({"frozen":true,"frozenNote":"chargeback"})"},
                         {200, R"({"frozen":"yes","frozenNote":7})"},
                         {200, R"({"pubkey":"x"})"},
                         {200, "<html>down</html>", "text/html"}});
    EXPECT_TRUE(arcade::CheckIdentityFrozen(&note));
    EXPECT_EQ(note, "chargeback");
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(arcade::CheckIdentityFrozen(&note)) << i;
        EXPECT_EQ(note, "") << i;
    }
    // Four requests reached the path, so each call asks the server anew instead of reusing an
    // earlier answer.
    EXPECT_EQ(server.Seen(path).size(), 4u);
}

}  // namespace
