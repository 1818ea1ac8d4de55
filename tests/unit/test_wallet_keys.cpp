// Keys, hashes and addresses: hex rules, HASH160, Base58Check, public keys,
// low-S signatures, public-key recovery and signed messages.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "base/bytes.h"
#include "base/hash.h"
#include "wallet/base58.h"
#include "wallet/keys.h"
#include "wallet/message_sign.h"
#include "wallet/secret_key.h"

namespace wallet {
namespace {

// The secp256k1 group order n and n/2.
constexpr const char* kOrderHex = "fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141";
// Both strings are 64 lower-case hex digits, so comparing them as text orders them as numbers. The
// EXPECT_LE(Hex(s), kHalfOrderHex) checks below therefore assert that s <= n/2, which is the low-S
// rule.
constexpr const char* kHalfOrderHex = "7fffffffffffffffffffffffffffffff5d576e7357a4501ddfe92f46681b20a0";
// The private key 1 has the curve generator G as its public key. kKeyOnePublic is G in compressed
// form, and its 02 prefix marks an even y.
constexpr const char* kKeyOne = "0000000000000000000000000000000000000000000000000000000000000001";
constexpr const char* kKeyOnePublic = "0279be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798";
// This is the version-0 Base58Check of the HASH160 that the Hash160 test expects for
// kKeyOnePublic.
constexpr const char* kKeyOneAddress = "1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH";
constexpr const char* kSomeKey = "e8f32e723decf4051aefac8e2c93c9c5b214313817cdb01a1494b917c8436b35";

// Renders r, s and digests as lower-case hex, so they can be compared with the hex constants
// above.
std::string Hex(const std::array<uint8_t, 32>& a) { return base::HexEncode(a.data(), a.size()); }

// The key of a fixture's hex; empty for text that is not 64 hex digits.
SecretKey Key(const std::string& hex) { return SecretKey::FromHex(hex).value_or(SecretKey()); }

// WYRM_TEST_DATA is a build-time folder. If the file is missing or malformed, json::parse throws,
// and the test fails at this point.
nlohmann::json ReadData(const char* name) {
    std::ifstream file(std::string(WYRM_TEST_DATA) + "/" + name);
    return nlohmann::json::parse(file);
}

// HexEncode writes lower case, while HexDecode accepts either case.
TEST(Hex, WritesLowerCaseAndReadsEitherCase) {
    EXPECT_EQ(base::HexEncode(base::Bytes{0x00, 0xab, 0xff}), "00abff");
    EXPECT_EQ(base::HexDecode("00ABff"), (base::Bytes{0x00, 0xab, 0xff}));
    // These cover odd length, a non-hex digit, surrounding spaces and a 0x prefix. Each one must
    // give an empty result, because empty is the only failure signal HexDecode has.
    for (const char* bad : {"abc", "0g", "zz00", " 00", "00 ", "0x00"})
        EXPECT_TRUE(base::HexDecode(bad).empty()) << bad;
}

// The digest is a known vector: RIPEMD-160 of SHA-256 over the 33-byte compressed generator.
TEST(Hash160, IsRipemd160OfSha256) {
    const base::Bytes pub = base::HexDecode(kKeyOnePublic);
    const base::Hash160 h = base::Hash160Of(pub.data(), pub.size());
    EXPECT_EQ(base::HexEncode(h.data(), h.size()), "751e76e8199196d454941c45d1b3a323f1433bd6");
}

TEST(Base58Check, EncodesAddressesWithOneLeadingOnePerZeroByte) {
    // The version byte plus 20 zero hash bytes make 21 zero bytes, so the address is 21 '1'
    // characters followed by six checksum characters.
    EXPECT_EQ(EncodeAddress(0, base::Hash160{}), "1111111111111111111114oLvT2");
    base::Hash160 h = *DecodeAddress(kKeyOneAddress);
    EXPECT_EQ(base::HexEncode(h.data(), h.size()), "751e76e8199196d454941c45d1b3a323f1433bd6");
    // With the 0x5a fill, the first non-zero byte comes right after the chosen zeros. Each zero
    // byte adds one leading '1' to the '1' of version 0. For example, zeros=2 gives three leading
    // '1's, so find_first_not_of returns 3.
    for (int zeros = 0; zeros < 4; ++zeros) {
        base::Hash160 hash;
        hash.fill(0x5a);
        for (int i = 0; i < zeros; ++i) hash[i] = 0;
        const std::string address = EncodeAddress(0, hash);
        EXPECT_EQ(address.find_first_not_of('1'), static_cast<size_t>(zeros + 1)) << address;
        EXPECT_EQ(DecodeAddress(address), hash);
    }
}

TEST(Base58Check, RefusesEverythingButMainNetP2pkh) {
    const std::string good = kKeyOneAddress;
    std::string badChecksum = good;
    // The swap always changes the last character and keeps it inside the alphabet. Only the
    // checksum can then reject the address.
    badChecksum.back() = badChecksum.back() == 'H' ? 'J' : 'H';
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {badChecksum, "checksum"},
        {"3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy", "version 05"},
        {EncodeAddress(0x6f, *DecodeAddress(good)), "test-network version"},
        {good.substr(0, 10) + "0" + good.substr(11), "0 is not in the alphabet"},
        {good.substr(0, 10) + "O" + good.substr(11), "O is not in the alphabet"},
        {good.substr(0, 10) + "I" + good.substr(11), "I is not in the alphabet"},
        {good.substr(0, 10) + "l" + good.substr(11), "l is not in the alphabet"},
        {good.substr(0, 25), "25 characters"},
        {EncodeBase58Check(base::Bytes(22, 7)), "22-byte payload"},
        {good + "1", "36 characters"},
        {"", "empty"},
    };
    // Every case keeps the checksum, character or length rule broken while everything else stays
    // valid. A decode that gives a value for any of them fails, and the reason is printed.
    for (const auto& c : cases) EXPECT_FALSE(DecodeAddress(c.text)) << c.why << ": " << c.text;
}

// Key 1 must give G compressed, and G's address must be kKeyOneAddress. This ties key derivation,
// HASH160 and Base58Check together.
TEST(PublicKeyFromPrivate, DerivesCompressedKeysAndRefusesBadInput) {
    EXPECT_EQ(PublicKeyFromPrivate(Key(kKeyOne)), kKeyOnePublic);
    EXPECT_EQ(AddressFromPublicKey(kKeyOnePublic), kKeyOneAddress);
    const std::string key = kSomeKey;
    const struct {
        std::string hex;
        const char* why;
    } bad[] = {
        {key.substr(1), "63 digits"},   {key + "0", "65 digits"},       {key.substr(0, 63) + "x", "not hex"},
        {std::string(64, '0'), "zero"}, {kOrderHex, "the group order"},
    };
    // Malformed hex already becomes an empty key inside Key(). Zero and n may be refused either by
    // FromHex or by PublicKeyFromPrivate, and in every case the result has to be an empty string.
    for (const auto& c : bad) EXPECT_EQ(PublicKeyFromPrivate(Key(c.hex)), "") << c.why;
    // Without its prefix byte, the public key is only 32 bytes.
    EXPECT_EQ(AddressFromPublicKey(std::string(kKeyOnePublic).substr(2)), "");  // 32 bytes
    EXPECT_EQ(AddressFromPublicKey(std::string(kKeyOnePublic) + "00"), "");     // 34 bytes
}

// The point behind the report envelope's keys: k * P, compressed, for either
// form of P; known values from an independent implementation.
TEST(SharedPoint, IsTheCompressedProductAndRefusesBadInput) {
    // This is G with the 04 prefix and both coordinates. Pairing it with kSomeKey checks that
    // SharedPoint accepts the uncompressed form and still answers compressed.
    const std::string uncompressedG =
        "0479be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798"
        "483ada7726a3c4655da4fbfc0e1108a8fd17b448a68554199c47d08ffb10d4b8";
    const struct {
        std::string key, point, shared;
    } cases[] = {
        {kSomeKey, "03bd6fc939b0caf94ad1522f866f468c601a4f625c4c6296ae5ee90c6834b65a72",
         "026263eb38ee9d30e110a71466f31c2df9b3f6bd278c2df0299b85992074cfdb29"},
        {kSomeKey, uncompressedG, "0339a36013301597daef41fbe593a02cc513d0b55527ec2df1050e2e8ff49c85c2"},
        {"ff", "03bd6fc939b0caf94ad1522f866f468c601a4f625c4c6296ae5ee90c6834b65a72",
         "024894f0ce93c65541d92b35b5ec6b4883d972fbdd9c31f13c6b0e2836ab42b0d4"},
        {kSomeKey, "02" + std::string(64, '0'), ""},           // not on the curve
        {kSomeKey, std::string(kKeyOnePublic).substr(2), ""},  // 32 bytes
        {std::string(64, '0'), kKeyOnePublic, ""},
        {kOrderHex, kKeyOnePublic, ""},
    };
    for (const auto& c : cases) {
        // The key is left-padded to 64 digits, so "ff" becomes the scalar 255. None of the cases
        // is longer than 64 digits, which keeps the subtraction from wrapping.
        base::Bytes key = base::HexDecode(std::string(64 - c.key.size(), '0') + c.key);
        PublicKeyBytes shared{};
        // shared is zeroed in advance and read only when the call reports success. A refusal must
        // therefore compare as an empty string.
        const bool ok = SharedPoint(key.data(), base::HexDecode(c.point), shared);
        EXPECT_EQ(ok ? base::HexEncode(shared.data(), shared.size()) : "", c.shared) << c.key << " * " << c.point;
    }
}

TEST(SignDigest, GivesVerifiableLowSSignatures) {
    const base::Bytes pub = base::HexDecode(PublicKeyFromPrivate(Key(kSomeKey)));
    // Half of all raw signatures have a high s; thirty-two in a row come out low.
    for (int i = 0; i < 32; ++i) {
        // Each pass signs a different digest, so each of the 32 signatures has its own s.
        const base::Hash256 digest = base::Sha256("message " + std::to_string(i));
        const std::optional<RawSignature> raw = SignDigestRaw(Key(kSomeKey), digest);
        ASSERT_TRUE(raw);
        EXPECT_LE(Hex(raw->s), kHalfOrderHex);
        const base::Bytes der = EncodeDerSignature(*raw);
        // A low s has its top bit clear and never needs a padding byte, while r may need one. That
        // gives at most 2 + (2+33) + (2+32) = 71 bytes, starting with the 0x30 SEQUENCE tag.
        EXPECT_LE(der.size(), 71u);
        EXPECT_EQ(der[0], 0x30);
        EXPECT_TRUE(VerifyDigest(pub, digest, der));
        EXPECT_FALSE(VerifyDigest(pub, base::Sha256("other"), der));
    }
    const base::Bytes der = SignDigest(Key(kSomeKey), base::Sha256("x"));
    EXPECT_TRUE(VerifyDigest(pub, base::Sha256("x"), der));
    // Dropping two digits leaves 62, which Key turns into an empty key. SignDigest must refuse
    // both this key and the zero key by returning no bytes.
    EXPECT_TRUE(SignDigest(Key(std::string(kSomeKey).substr(2)), base::Sha256("x")).empty());
    EXPECT_TRUE(SignDigest(Key(std::string(64, '0')), base::Sha256("x")).empty());
}

TEST(RecoverPublicKey, FindsTheSignerAndRefusesImpossibleInput) {
    const base::Hash256 digest = base::Sha256("recover me");
    const std::optional<RawSignature> sig = SignDigestRaw(Key(kSomeKey), digest);
    ASSERT_TRUE(sig);
    const std::string signer = PublicKeyFromPrivate(Key(kSomeKey));
    int matches = 0;
    // Each recovery id 0..3 picks a different candidate point. Exactly one of them must give back
    // the signer's compressed key.
    for (int id = 0; id < 4; ++id) {
        const auto q = RecoverPublicKey(digest, *sig, id);
        if (q && base::HexEncode(q->data(), q->size()) == signer) ++matches;
    }
    EXPECT_EQ(matches, 1);
    // Only ids 0 to 3 exist, so 4 and -1 must be refused before any curve arithmetic.
    EXPECT_FALSE(RecoverPublicKey(digest, *sig, 4));
    EXPECT_FALSE(RecoverPublicKey(digest, *sig, -1));
    // An r of zero cannot be the x coordinate of any point, so recovery must fail.
    RawSignature zero = *sig;
    zero.r = {};
    EXPECT_FALSE(RecoverPublicKey(digest, zero, 0));
    // r + n is beyond the field prime for every r above p - n.
    RawSignature big = *sig;
    // Id 2 is one of the ids that uses r + n as the x coordinate.
    big.r.fill(0xff);
    big.r[0] = 0x7f;  // below n, far above p - n
    EXPECT_FALSE(RecoverPublicKey(digest, big, 2));
}

TEST(MessageSign, DigestsMatchAnIndependentImplementation) {
    const nlohmann::json data = ReadData("wallet-derivation.json");  // alive for the whole loop
    for (const auto& c : data["message_digests"]) {
        // Each fixture row gives a message length; the message is that many 'a' bytes, and the
        // expected digest is hex.
        const std::optional<base::Hash256> d = MessageDigest(std::string(c["length"].get<size_t>(), 'a'));
        ASSERT_TRUE(d);
        EXPECT_EQ(Hex(*d), c["digest"]) << "length " << c["length"];
    }
    // The limit falls between 65535 and 65536 bytes. One byte over makes MessageDigest fail, and
    // MessageSign then returns an empty string.
    EXPECT_TRUE(MessageDigest(std::string(65535, 'a')));
    EXPECT_FALSE(MessageDigest(std::string(65536, 'a')));
    EXPECT_EQ(MessageSign(Key(kSomeKey), std::string(65536, 'a')), "");
    // Key("") is the empty key, which MessageSign must refuse.
    EXPECT_EQ(MessageSign(Key(""), "hello"), "");
}

TEST(MessageSign, GivesACompactSignatureThatRecoversTheSigner) {
    const std::string signer = PublicKeyFromPrivate(Key(kSomeKey));
    // An empty message, a short one and a 300-byte one all have to round-trip through signing and
    // recovery.
    for (const std::string& message : {std::string(), std::string("hello"), std::string(300, 'z')}) {
        const std::string first = MessageSign(Key(kSomeKey), message), second = MessageSign(Key(kSomeKey), message);
        EXPECT_NE(first, second);  // the nonce is random
        for (const std::string& b64 : {first, second}) {
            // 65 bytes take ceil(65/3) = 22 Base64 groups of 4 characters, which is 88.
            ASSERT_EQ(b64.size(), 88u);
            const base::Bytes compact = Base64Decode(b64);
            ASSERT_EQ(compact.size(), 65u);
            // The header byte minus 31 is the recovery id 0..3, which is why the range is 31 to
            // 34.
            ASSERT_GE(compact[0], 31);
            ASSERT_LE(compact[0], 34);
            RawSignature sig;
            std::copy(compact.begin() + 1, compact.begin() + 33, sig.r.begin());
            std::copy(compact.begin() + 33, compact.end(), sig.s.begin());
            EXPECT_LE(Hex(sig.s), kHalfOrderHex);
            // Recovery uses the same digest MessageSign signed, and the id read from the header.
            // It has to find the signer with no other hint.
            const auto q = RecoverPublicKey(*MessageDigest(message), sig, compact[0] - 31);
            ASSERT_TRUE(q);
            EXPECT_EQ(base::HexEncode(q->data(), q->size()), signer);
        }
    }
}

TEST(Base64, RoundTripsAndRefusesBrokenText) {
    // Lengths 1 to 6 cover every remainder modulo 3 twice, so each padding form round-trips.
    for (size_t n = 1; n < 7; ++n) {
        base::Bytes bytes(n);
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(0xf0 + i);
        EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes) << n;
    }
    // Two bytes fill three characters plus one '=' pad.
    EXPECT_EQ(Base64Encode(base::Bytes{'M', 'a'}), "TWE=");
    // Unpadded text and a character outside the alphabet must both decode to nothing.
    EXPECT_TRUE(Base64Decode("TWE").empty());
    EXPECT_TRUE(Base64Decode("TW!=").empty());
}

}  // namespace
}  // namespace wallet
