// Orb-Relay records without the network: how fields are read, the canonical
// text a signature covers, the compact form, data pushes, and signatures in
// each form a writer may use.
#include <gtest/gtest.h>

#include <openssl/bn.h>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/json_members.h"
#include "relay/canonical.h"
#include "relay/data_push.h"
#include "relay/fields.h"
#include "relay/message_signature.h"
#include "tests/unit/records_fixture.h"
#include "wallet/script.h"

namespace {

using records_test::Json;
using records_test::Writer;
using records_test::WriterFor;

// Tests the relay record helpers without a network. It covers loose reading of JSON members and
// identity names, and CanonicalMessage, the pipe-joined text a signature covers. It also covers
// SerializeRecord's compact sorted-key JSON, ExtractDataPush reading data out of an output script,
// and VerifyMessageSignature across the encodings a writer may produce. ScoreRecord is the shared
// score record. The helpers below it build script bytes, raw r and s signatures, high-S variants
// and uncompressed keys for the signature cases.
const std::string kEntry = "4a5e1e4baab89f3a32518a88c31bc87f618f76673e2cc77ab2127b7afdeda33b";
const std::string kHash = "9c56cc51b374c3ba189210d5b6d4bf57790d351c96c47c02190ecf1e430635ab";

// Every member that a score's canonical message covers, with ts and score as JSON numbers.
Json ScoreRecord() {
    return {{"protocol", "Orb-Relay"}, {"type", "arcade_score"}, {"location", "arcade"}, {"handle", "alice"},
            {"actor", "alice"},        {"ts", 1767225600},       {"game", "wyrmstrike"}, {"score", 12340},
            {"week", 1766966400},      {"entry", kEntry},        {"pay_addr", "1Pay"},   {"tape_hash", kHash}};
}

TEST(RelayFields, IntegersFromEveryJsonType) {
    const struct {
        Json value;
        int64_t expected;
    } cases[] = {
        {1767225600, 1767225600},
        {-7, -7},
        {12.9, 12},
        {-12.9, -12},
        {1e30, 0},
        {"1767225600", 1767225600},
        {"  42xyz", 42},
        {"-5", -5},
        {"abc", 0},
        {"", 0},
        {"99999999999999999999", 0},
        {18446744073709551615ull, 0},
        {true, 0},
        {nullptr, 0},
        {Json::array({1}), 0},
    };
    // Each case is wrapped as the ts member. Numbers truncate toward zero, so 12.9 gives 12 and
    // -12.9 gives -12. Text is read from its leading digits after blanks, so "  42xyz" gives 42.
    // Anything outside the int64 range, non-numeric, boolean, null or an array gives 0.
    for (const auto& c : cases) EXPECT_EQ(base::LooseIntegerMember(Json{{"ts", c.value}}, "ts"), c.expected) << c.value;
    // A missing member, or a container that is not an object, also gives 0.
    EXPECT_EQ(base::LooseIntegerMember(Json::object(), "ts"), 0);
    EXPECT_EQ(base::LooseIntegerMember(Json::array(), "ts"), 0);

    const Json keys = {{"pubkey", 5}, {"publicKey", "02ab"}, {"sig", "abc"}};
    // The first listed name whose value is a string wins. Here pubkey holds a number, so publicKey
    // is used.
    EXPECT_EQ(base::StringMember(keys, "pubkey", "publicKey"), "02ab");
    EXPECT_EQ(base::StringMember(keys, "sig", "signature"), "abc");
    EXPECT_EQ(base::StringMember(keys, "missing"), "");
    // Blanks, one leading sigil and blanks after it are removed, and case is kept. With "$$bob"
    // only the first $ goes.
    EXPECT_EQ(relay::NormalizeIdentity("  @ Alice \t"), "Alice");
    EXPECT_EQ(relay::NormalizeIdentity("$$bob"), "$bob");
}

// The fields come after the QX1 prefix in this order, joined by |: type, location, handle, actor,
// ts, game, score, week, entry, pay_addr, tape_hash.
TEST(RelayCanonical, ScoreRecordMessage) {
    EXPECT_EQ(
        relay::CanonicalMessage(ScoreRecord()),
        "QX1|arcade_score|arcade|alice|alice|1767225600|wyrmstrike|12340|1766966400|" + kEntry + "|1Pay|" + kHash);

    // Decorated names, a channel in capitals, ts as text, an upper-case hash:
    // the same message.
    Json decorated = ScoreRecord();
    decorated["handle"] = " @Alice ";
    decorated["actor"] = "$alice";
    decorated["channel"] = " Arcade ";
    decorated["ts"] = "1767225600";
    decorated["tape_hash"] = "9C56CC51B374C3BA189210D5B6D4BF57790D351C96C47C02190ECF1E430635AB";
    decorated["entry"] = "4A5E1E4BAAB89F3A32518A88C31BC87F618F76673E2CC77AB2127B7AFDEDA33B";
    // Handle and actor lose their sigils and are lower-cased, ts text is read as a number and hex
    // is lower-cased. A channel member naming the same place changes nothing, so the decorated
    // record signs the same text.
    EXPECT_EQ(relay::CanonicalMessage(decorated), relay::CanonicalMessage(ScoreRecord()));

    Json noHash = ScoreRecord();
    noHash.erase("tape_hash");
    noHash["tape"] = "0102";  // the tape itself is never covered
    // Without tape_hash the last field and its separator are left out, not written empty.
    EXPECT_EQ(relay::CanonicalMessage(noHash),
              "QX1|arcade_score|arcade|alice|alice|1767225600|wyrmstrike|12340|1766966400|" + kEntry + "|1Pay");
}

TEST(RelayCanonical, OtherTypes) {
    const Json report = {{"type", "report"}, {"location", "arcade"}, {"handle", "Alice"}, {"actor", "alice"},
                         {"ts", -3},         {"enc_pub", "03ABCD"},  {"pmessage1", "ff"}, {"to_handle", "ferrowick"}};
    // A report covers location, handle, actor, ts and the lower-cased enc_pub, but not the parts
    // or to_handle.
    EXPECT_EQ(relay::CanonicalMessage(report), "QX1|report|arcade|alice|alice|-3|03abcd");
    // Missing members become empty fields and ts becomes 0, so the text keeps all six fields even
    // when most are blank.
    EXPECT_EQ(relay::CanonicalMessage(Json{{"type", "whisper"}, {"handle", "bob"}}), "QX1|whisper||bob||0|");

    const Json gate = {{"type", "web_gate"},
                       {"handle", "@Bob Smith "},
                       {"origin", "https://Site.test"},
                       {"path", "/A"},
                       {"message", "Hi | there"},
                       {"nonce", "N1"},
                       {"ts", 5},
                       {"location", "x"}};
    // A web gate has its own field list. The handle loses its @ and is lower-cased but keeps its
    // trailing blank. Origin and path keep their case, and the message keeps its | as written.
    // Neither ts nor location is covered.
    EXPECT_EQ(relay::CanonicalMessage(gate), "QX1|web_gate|bob smith |https://Site.test|/A|Hi | there|N1");
}

TEST(RelayCanonical, CompactFormHasKeysInByteOrder) {
    Json record = ScoreRecord();
    record["tape"] = "01";
    record["paymail"] = "alice@x";
    record["pubkey"] = "02";
    record["sig"] = "s";
    record["handle"] = "zoë";
    const std::string text = relay::SerializeRecord(record);
    const char* order[] = {"actor",  "entry", "game", "handle", "location",  "pay_addr", "paymail", "protocol",
                           "pubkey", "score", "sig",  "tape",   "tape_hash", "ts",       "type",    "week"};
    // The text starts with "{", so even the first key is found past position 0 and the strictly
    // increasing check holds.
    size_t last = 0;
    for (const char* key : order) {
        const size_t at = text.find("\"" + std::string(key) + "\":");
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_NE(text.find("\"zo\xc3\xab\""), std::string::npos);  // UTF-8 as it is, not escaped
    EXPECT_NE(text.find("\"score\":12340,"), std::string::npos);
    // Text that is not valid UTF-8 makes the serialisation return an empty string.
    EXPECT_EQ(relay::SerializeRecord(Json{{"handle", "\xff"}}), "");
}

// Returns the hex of the given prefix followed by dataSize copies of 'x', for hand-made scripts.
std::string ScriptHex(const base::Bytes& prefix, size_t dataSize) {
    base::Bytes script = prefix;
    script.insert(script.end(), dataSize, 'x');
    return base::HexEncode(script);
}

TEST(RelayDataPush, PushVariants) {
    const std::string big(300, 'r');
    const base::Bytes bigBytes(big.begin(), big.end());
    const std::string withFalse = base::HexEncode(wallet::DataOutputScript(bigBytes));
    // Pins the opening bytes the wallet writes for this 300-byte push. The next case is then the
    // same script minus its first byte.
    ASSERT_EQ(withFalse.substr(0, 10), "006a4d2c01");
    const struct {
        std::string hex;
        std::optional<std::string> data;
    } cases[] = {
        {withFalse, big},
        {withFalse.substr(2), big},                                // no leading 00
        {"6a03616263", "abc"},                                     // direct length
        {"006a4c03616263", "abc"},                                 // OP_PUSHDATA1
        {"6a4e03000000616263", "abc"},                             // OP_PUSHDATA4
        {"006a4C03616263ffff", "abc"},                             // upper case, bytes after the data
        {"6a4e0300000061", std::nullopt},                          // data past the end
        {"6a00", std::nullopt},                                    // empty push
        {"6a4c", std::nullopt},                                    // length missing
        {"6a4d01", std::nullopt},                                  // half a length
        {"6a4f", std::nullopt},                                    // not a push
        {"0000", std::nullopt},                                    // no OP_RETURN
        {"006a", std::nullopt},                                    // nothing pushed
        {"6a03616", std::nullopt},                                 // odd length
        {"6a0361626g", std::nullopt},                              // not hex
        {"6a", std::nullopt},                                      // too short
        {"76a914" + std::string(40, '0') + "88ac", std::nullopt},  // P2PKH
    };
    // ExtractDataPush returns the pushed bytes as text, or nothing when the script is malformed or
    // is not a data output.
    for (const auto& c : cases) EXPECT_EQ(relay::ExtractDataPush(c.hex), c.data) << c.hex;
}

TEST(RelayDataPush, FourByteLengthsUpToTheLargestRecord) {
    // A long run's record only fits a four-byte length; the writer's script
    // must read back.
    const size_t largest = relay::kMaxRecordBytes;
    const base::Bytes record(largest, '{');
    // A record of exactly kMaxRecordBytes written by the wallet must come back whole.
    const std::optional<std::string> read = relay::ExtractDataPush(base::HexEncode(wallet::DataOutputScript(record)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), largest);

    const uint32_t over = static_cast<uint32_t>(largest + 1);
    // A hand-made head with an OP_PUSHDATA4 little-endian length one over the limit, followed by
    // that many bytes. The limit is then the only possible reason for the refusal.
    const base::Bytes head = {0x00,
                              0x6a,
                              0x4e,
                              static_cast<uint8_t>(over),
                              static_cast<uint8_t>(over >> 8),
                              static_cast<uint8_t>(over >> 16),
                              static_cast<uint8_t>(over >> 24)};
    EXPECT_FALSE(relay::ExtractDataPush(ScriptHex(head, largest + 1)));
}

// The 65-byte compact signature of the signed-message digest, and its parts.
struct Signature {
    base::Bytes compact;
    // Base64 of the compact signature without its first header bytes. Base64Without(1) gives the
    // 64 bytes after the header.
    std::string Base64Without(size_t header) const {
        return wallet::Base64Encode(base::Bytes(compact.begin() + static_cast<std::ptrdiff_t>(header), compact.end()));
    }
};

// r followed by s, with no header byte.
std::string RawBase64(const wallet::RawSignature& raw) {
    base::Bytes bytes(raw.r.begin(), raw.r.end());
    bytes.insert(bytes.end(), raw.s.begin(), raw.s.end());
    return wallet::Base64Encode(bytes);
}

// s replaced by n - s: the same signature with a high S.
wallet::RawSignature HighS(wallet::RawSignature raw) {
    BIGNUM* n = nullptr;
    BN_hex2bn(&n, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEBAAEDCE6AF48A03BBFD25E8CD0364141");
    // Reads the 32 s bytes as a big-endian number. BN_bn2binpad then writes the difference back,
    // left-padded to 32 bytes.
    BIGNUM* s = BN_bin2bn(raw.s.data(), 32, nullptr);
    BN_sub(s, n, s);
    BN_bn2binpad(s, raw.s.data(), 32);
    BN_free(n);
    BN_free(s);
    return raw;
}

// The uncompressed form of a compressed key.
std::string Uncompressed(const std::string& compressedHex) {
    EC_GROUP* group = EC_GROUP_new_by_curve_name(NID_secp256k1);
    EC_POINT* point = EC_POINT_new(group);
    const base::Bytes in = base::HexDecode(compressedHex);
    EC_POINT_oct2point(group, point, in.data(), in.size(), nullptr);
    base::Bytes out(65);
    // Writes the same point in its 65-byte uncompressed encoding.
    EC_POINT_point2oct(group, point, POINT_CONVERSION_UNCOMPRESSED, out.data(), out.size(), nullptr);
    EC_POINT_free(point);
    EC_GROUP_free(group);
    return base::HexEncode(out);
}

TEST(RelaySignature, EveryFormAWriterMayUse) {
    const Writer w = WriterFor("relay test writer");
    const std::string text = std::string(300, 'm');  // long enough for the fd length prefix
    // MessageSign returns base64 of the 65-byte compact form, as checked just below.
    const std::string compact = wallet::MessageSign(w.privateKey, text);
    const Signature sig{wallet::Base64Decode(compact)};
    ASSERT_EQ(sig.compact.size(), 65u);
    // Raw signatures over a single SHA-256 and over SHA-256d of the text. These are digests a
    // writer might sign instead of the message digest.
    const wallet::RawSignature plain = *wallet::SignDigestRaw(w.privateKey, base::Sha256(text));
    const wallet::RawSignature twice =
        *wallet::SignDigestRaw(w.privateKey, base::Sha256d(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    std::string upperKey = "0X" + w.publicKey;
    for (char& c : upperKey) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string spaced = compact;
    // A line break and a blank inside the base64 text, for the blanks case.
    spaced.insert(20, "\n ");

    const struct {
        const char* name;
        std::string key, signature;
        bool valid;
    } cases[] = {
        {"65 bytes with header", w.publicKey, compact, true},
        {"64 bytes", w.publicKey, sig.Base64Without(1), true},
        {"header byte ignored", w.publicKey, wallet::Base64Encode([&] {
             base::Bytes b = sig.compact;
             b[0] = 0;
             return b;
         }()),
         true},
        {"plain SHA-256", w.publicKey, RawBase64(plain), true},
        {"SHA-256d", w.publicKey, RawBase64(twice), true},
        {"high S", w.publicKey, RawBase64(HighS(plain)), true},
        {"uncompressed key", Uncompressed(w.publicKey), compact, true},
        {"0X and capitals", " " + upperKey + " ", compact, true},
        {"blanks and no padding in base64", w.publicKey, spaced.substr(0, spaced.find('=')), true},
        {"another key", WriterFor("someone else").publicKey, compact, false},
        {"63 bytes", w.publicKey, wallet::Base64Encode(base::Bytes(sig.compact.begin() + 2, sig.compact.end())), false},
        {"not base64", w.publicKey, "!" + compact, false},
        {"key off the curve", "02" + std::string(64, '0'), compact, false},
        {"key of 32 bytes", w.publicKey.substr(2), compact, false},
        {"odd key text", w.publicKey.substr(1), compact, false},
    };
    // Accepted: with or without the header, a zeroed header, either digest, high S, an
    // uncompressed or decorated key, and base64 with blanks and no padding. Refused: another key,
    // 63 bytes, bad characters, a key off the curve, 32 bytes of key, or hex of odd length.
    for (const auto& c : cases) EXPECT_EQ(relay::VerifyMessageSignature(text, c.key, c.signature), c.valid) << c.name;
    // One added character in the text makes the same signature fail.
    EXPECT_FALSE(relay::VerifyMessageSignature(text + ".", w.publicKey, compact));
}

}  // namespace
