// The encrypted envelope of a direct message: the sizes and shape of the
// wrapped key and the parts, which parts are written, and every refusal.
// (That the envelope opens is checked against @bsv/sdk by the interop tests.)
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/result.h"
#include "relay/direct_message.h"
#include "relay/ecies.h"
#include "tests/unit/records_fixture.h"

namespace {

using namespace records_test;

// Checks the two ciphers behind an encrypted direct message and the record that
// EncryptDirectMessage fills in. EciesEncryptHex wraps a 32-byte key for a public key, and
// AesCbcEncryptHex encrypts each part with that key. The fixture tests connect a wallet, store the
// recipient's encryption key, and inspect the pmessage, wrap and enc_ members. They also check the
// refusal texts.
const std::string kOwnEncryptionKey = "0343bdc4700d96c8084bff1ac971ecfd505e2c606e56b158e92b232a2af92b56ad";
const std::string kBie1Hex = "42494531";

TEST(RelayCiphers, WrappedKeyAndPartSizes) {
    const Writer recipient = WriterFor("envelope recipient");
    const base::Bytes key(32, 7);
    std::string wrapped, again;
    ASSERT_TRUE(relay::EciesEncryptHex(key, recipient.publicKey, &wrapped));
    ASSERT_TRUE(relay::EciesEncryptHex(key, recipient.publicKey, &again));
    // The wrapped form of a 32-byte key is 234 hex characters (117 bytes) and starts with the
    // kBie1Hex bytes.
    EXPECT_EQ(wrapped.size(), 234u);
    EXPECT_EQ(wrapped.substr(0, 8), kBie1Hex);
    EXPECT_NE(wrapped, again);  // a fresh ephemeral key each time

    std::string upper = recipient.publicKey;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Blanks, a 0x prefix and upper-case hex are all tolerated in the recipient key text.
    EXPECT_TRUE(relay::EciesEncryptHex(key, " 0x" + upper.substr(0, 30) + " " + upper.substr(30), &wrapped));
    EXPECT_FALSE(relay::EciesEncryptHex(key, recipient.publicKey.substr(2), &wrapped));  // 32 bytes
    EXPECT_FALSE(relay::EciesEncryptHex(key, "02" + std::string(64, '0'), &wrapped));    // not a point
    EXPECT_FALSE(relay::EciesEncryptHex(key, "zz", &wrapped));

    for (size_t n : {0u, 1u, 15u, 16u, 31u, 2000u}) {
        const std::string part = relay::AesCbcEncryptHex(std::string(n, 'p'), key);
        // Each part is a 32-hex-character leading value that changes on every call, followed by
        // padding that always adds at least one byte up to whole 16-byte blocks. For example, n =
        // 16 gives 2 blocks, 32 bytes, 64 hex characters, 96 in all.
        EXPECT_EQ(part.size(), 32 + 2 * (16 * (n / 16 + 1))) << n;
        EXPECT_NE(part.substr(0, 32), relay::AesCbcEncryptHex(std::string(n, 'p'), key).substr(0, 32));
    }
    // A 16-byte key is refused with an empty string instead of a part.
    EXPECT_EQ(relay::AesCbcEncryptHex("p", base::Bytes(16, 1)), "");
}

class RelayEnvelope : public RecordsFixture {
protected:
    std::array<std::string, relay::kMaxMessageParts> parts;
    const Writer operatorKey = WriterFor("orbweave devnet operator");
};

TEST_F(RelayEnvelope, PartsUpToTheFirstEmptyOne) {
    // Pins the key that WriterFor derives from this seed, so the values expected below stay tied
    // to a known key.
    ASSERT_EQ(operatorKey.publicKey, "03bd6fc939b0caf94ad1522f866f468c601a4f625c4c6296ae5ee90c6834b65a72");
    Connect("alice");
    wallet::pairing::StoreEncryptionKey("ferrowick", operatorKey.publicKey, 1);
    parts[0] = std::string(2000, 'r');
    Json record = {{"type", "report"}};
    const base::Result<void> encrypted = relay::EncryptDirectMessage(parts, "alice", "ferrowick", record);
    ASSERT_TRUE(encrypted.ok()) << encrypted.message();
    // 2000 bytes pad to 126 blocks, 2016 bytes, which is 4032 hex characters after the
    // 32-character leading value. The single part goes to pmessage1 only.
    EXPECT_EQ(record["pmessage1"].get<std::string>().size(), 32u + 4032u);
    EXPECT_FALSE(record.contains("pmessage2"));
    EXPECT_EQ(record["enc_v"], 2);
    EXPECT_EQ(record["enc_pub"], kOwnEncryptionKey);
    for (const char* wrap : {"wrap_to", "wrap_me"}) {
        EXPECT_EQ(record[wrap].get<std::string>().size(), 234u) << wrap;
        EXPECT_EQ(record[wrap].get<std::string>().substr(0, 8), kBie1Hex) << wrap;
    }
    EXPECT_EQ(wallet::pairing::LookupEncryptionKey("Alice"), kOwnEncryptionKey);  // the sender's key is on file

    // The empty second part ends the list, so the non-empty third part is never written.
    parts = {"one", "", "three"};
    Json second;
    ASSERT_TRUE(relay::EncryptDirectMessage(parts, "alice", "ferrowick", second).ok());
    EXPECT_TRUE(second.contains("pmessage1"));
    EXPECT_FALSE(second.contains("pmessage2"));
    EXPECT_FALSE(second.contains("pmessage3"));
}

TEST_F(RelayEnvelope, AnUncompressedRecipientKey) {
    Connect("alice");
    // The key directory holds compressed keys only; an uncompressed key still wraps.
    EC_GROUP* group = EC_GROUP_new_by_curve_name(NID_secp256k1);
    EC_POINT* point = EC_POINT_new(group);
    const base::Bytes in = base::HexDecode(operatorKey.publicKey);
    ASSERT_EQ(EC_POINT_oct2point(group, point, in.data(), in.size(), nullptr), 1);
    base::Bytes full(65);
    EC_POINT_point2oct(group, point, POINT_CONVERSION_UNCOMPRESSED, full.data(), full.size(), nullptr);
    EC_POINT_free(point);
    EC_GROUP_free(group);
    std::string wrapped;
    // A 65-byte uncompressed key gives a wrap of the same 234 characters as the compressed form.
    ASSERT_TRUE(relay::EciesEncryptHex(base::Bytes(32, 1), base::HexEncode(full), &wrapped));
    EXPECT_EQ(wrapped.size(), 234u);
}

TEST_F(RelayEnvelope, Refusals) {
    parts[0] = "hello";
    Json record = {{"type", "report"}};
    EXPECT_EQ(relay::EncryptDirectMessage(parts, "alice", "ferrowick", record).message(), "Connect Satchel");

    Connect("alice");
    // The recipient appears in the error text with its surrounding blanks removed.
    EXPECT_EQ(relay::EncryptDirectMessage(parts, "alice", " @Nobody ", record).message(),
              "no encryption key on file for @Nobody. They need to join a channel once with this version so their key "
              "is published.");
    // Refused calls leave the record exactly as it was passed in.
    EXPECT_EQ(record, (Json{{"type", "report"}}));
}

}  // namespace
