// Records checked against the identity directory, and records signed with
// the connected wallet's identity key, with a local TLS server in the place
// of the platform host.
#include <gtest/gtest.h>

#include "base/result.h"
#include "relay/record.h"
#include "tests/unit/records_fixture.h"

namespace {

using namespace records_test;
using nettest::Answer;

// Fixture for VerifyRecord, LookupIdentityKey and SignRecord, which fetch identity keys from the
// directory served by the fixture's local TLS server. Publish and server.Script set what the
// directory answers, and Signed signs a record with a writer's key. Lookups counts the directory
// requests a name caused, which shows when a cached key was reused. Score builds a score record
// whose handle, actor and paymail all name the given actor.
class RelayVerify : public RecordsFixture {
protected:
    Json Score(const std::string& actor = "alice") const {
        return {{"protocol", "Orb-Relay"},
                {"type", "arcade_score"},
                {"location", "arcade"},
                {"handle", actor},
                {"actor", actor},
                {"paymail", actor + "@" + host},
                {"ts", 1767225600},
                {"game", "wyrmstrike"},
                {"score", 500},
                {"week", 1766966400},
                {"entry", std::string(64, 'e')},
                {"pay_addr", "1Pay"},
                {"tape_hash", std::string(64, 'a')}};
    }
    size_t Lookups(const std::string& name) const { return server.Seen(IdPath(name)).size(); }

    Writer bob = WriterFor("relay test bob");
};

TEST_F(RelayVerify, ShapeAndSignatureComeBeforeTheDirectory) {
    Publish("bob", bob.publicKey);
    Json protocolCase = Score("bob");
    protocolCase["protocol"] = "orb-relay";
    Json artProtocol = Score("bob");
    artProtocol["protocol"] = "QX-Art";
    Json tsText = Score("bob");
    tsText["ts"] = "1767225600";
    Json tsZero = Score("bob");
    tsZero["ts"] = 0;
    Json otherHandle = Score("bob");
    otherHandle["handle"] = "carol";
    Json message = Score("bob");
    message["type"] = "message";
    message["handle"] = "carol";
    Json noChannel = Score("bob");
    noChannel.erase("location");
    Json altKeys = Score("bob");
    // The alternative member names carry the same key and signature that Signed put under pubkey
    // and sig.
    const Json signedAlt = Signed(bob, altKeys);
    altKeys["publicKey"] = signedAlt["pubkey"];
    altKeys["signature"] = signedAlt["sig"];
    Json tampered = Signed(bob, Score("bob"));
    tampered["score"] = 501;

    const struct {
        const char* name;
        Json record;
        bool valid;
    } cases[] = {
        {"a signed score", Signed(bob, Score("bob")), true},
        {"protocol in other letter case", Signed(bob, protocolCase), false},
        {"the art protocol", Signed(bob, artProtocol), true},
        {"ts as decimal text", Signed(bob, tsText), true},
        {"ts 0", Signed(bob, tsZero), false},
        {"a score about another handle", Signed(bob, otherHandle), true},
        {"a message about another handle", Signed(bob, message), false},
        {"no channel", Signed(bob, noChannel), false},
        {"publicKey and signature", altKeys, true},
        {"score changed after signing", tampered, false},
        {"not an object", Json::array({1}), false},
    };
    // The protocol name matches case-sensitively, and the art protocol is accepted. ts may be
    // decimal text but not 0. A score may name another handle but a message may not. Location is
    // required.
    for (const auto& c : cases) EXPECT_EQ(relay::VerifyRecord(c.record), c.valid) << c.name;
    // Only records that passed the checks of their own reached the directory.
    EXPECT_EQ(Lookups("bob"), 1u);
}

TEST_F(RelayVerify, DirectoryKeysAreRememberedForHalfAnHour) {
    const Json record = Signed(bob, Score("bob"));
    // The first directory answer is a 500 and the second is a 200 with bob's key.
    server.Script(IdPath("bob"), {{500, "{}"}, {200, Json{{"publicKey", bob.publicKey}}.dump()}});
    EXPECT_FALSE(relay::VerifyRecord(record));  // a failure is not remembered...
    EXPECT_TRUE(relay::VerifyRecord(record));   // ...so the next look-up asks again
    EXPECT_TRUE(relay::VerifyRecord(record));
    // The name is normalised before the cache is consulted, so "@Bob " hits bob's entry and the
    // count stays at 2.
    EXPECT_EQ(relay::LookupIdentityKey("@Bob ", "bob@" + host), bob.publicKey);
    EXPECT_EQ(Lookups("bob"), 2u);

    // Aging adds up. Lifetime minus 5 s keeps the entry, and 5 s more makes it exactly
    // kIdentityKeyLifetime old, which forces a third request.
    relay::AgeIdentityKeyCache(relay::kIdentityKeyLifetime - std::chrono::seconds(5));
    EXPECT_TRUE(relay::VerifyRecord(record));
    EXPECT_EQ(Lookups("bob"), 2u);
    relay::AgeIdentityKeyCache(std::chrono::seconds(5));
    EXPECT_TRUE(relay::VerifyRecord(record));
    EXPECT_EQ(Lookups("bob"), 3u);
}

TEST_F(RelayVerify, TheSigningKeyMustBeTheOnePublished) {
    const Writer mallory = WriterFor("relay test mallory");
    Publish("bob", bob.publicKey);
    // Mallory's signature is valid on its own but does not match the key the directory gives for
    // bob.
    EXPECT_FALSE(relay::VerifyRecord(Signed(mallory, Score("bob"))));

    // Upper-case hex from the directory is the same key.
    std::string upper = bob.publicKey;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The directory answer may use the pubkey member instead of publicKey.
    server.Script(IdPath("carl"), {{200, Json{{"pubkey", upper}}.dump()}});
    EXPECT_TRUE(relay::VerifyRecord(Signed(bob, Score("carl"))));

    // A paymail of the writer's own name on another domain is refused unasked.
    Json elsewhere = Score("bob");
    elsewhere["paymail"] = "Bob@other.example";
    EXPECT_FALSE(relay::VerifyRecord(Signed(bob, elsewhere)));
    // A name with nothing published, or one left empty after normalising, gives an empty key.
    EXPECT_EQ(relay::LookupIdentityKey("nobody", ""), "");
    EXPECT_EQ(relay::LookupIdentityKey(" @ ", ""), "");
}

TEST_F(RelayVerify, SignRecordCompletesSignsAndChecks) {
    Json record = Score("ignored");
    record.erase("actor");
    record.erase("paymail");
    EXPECT_EQ(relay::SignRecord(record).message(), "Connect Satchel");

    Connect("Alice");
    Publish("alice", testing_support::kTestIdentityKey);
    record["ts"] = "soon";  // not a number: replaced by the clock
    const base::Result<void> signedRecord = relay::SignRecord(record);
    ASSERT_TRUE(signedRecord.ok()) << signedRecord.message();
    // The connected name is lower-cased for actor and reused in the paymail.
    EXPECT_EQ(record["actor"], "alice");
    EXPECT_EQ(record["paymail"], "alice@" + host);
    EXPECT_EQ(record["pubkey"], testing_support::kTestIdentityKey);
    EXPECT_GT(record["ts"].get<int64_t>(), 1700000000);
    // 88 base64 characters hold the 65-byte compact signature: 22 groups of 4, the last one
    // padded.
    EXPECT_EQ(record["sig"].get<std::string>().size(), 88u);
    EXPECT_TRUE(relay::VerifyRecord(record));

    Json kept = Score("x");
    kept["ts"] = 42;
    ASSERT_TRUE(relay::SignRecord(kept).ok());
    // A numeric ts is left as the caller set it.
    EXPECT_EQ(kept["ts"], 42);

    Json gate = {{"type", "web_gate"}, {"origin", "https://site.test"}, {"path", "/"}, {"nonce", "n"}, {"ts", 5},
                 {"fee_sats", 10},     {"protocol", "Orb-Relay"}};
    // A web gate gets the connected handle. Members it does not cover, including ts, are removed
    // before signing.
    ASSERT_TRUE(relay::SignRecord(gate).ok());
    EXPECT_EQ(gate["handle"], "alice");
    for (const char* gone : {"ts", "fee_sats", "protocol", "actor", "paymail"}) EXPECT_FALSE(gate.contains(gone));
    EXPECT_TRUE(relay::VerifyRecord(gate));
}

TEST_F(RelayVerify, SignRecordRefusesAKeyThePlatformDoesNotPublish) {
    Connect("alice");
    Publish("alice", bob.publicKey);
    Json record = Score("alice");
    // The wallet's own key must equal the one the directory publishes for its name, or SignRecord
    // refuses.
    EXPECT_EQ(relay::SignRecord(record).message(), "identity signature did not verify against " + host + " PKI");
}

}  // namespace
