// HD derivation: the BIP39 word list, mnemonic check and seed, BIP32 child
// steps against the published vectors, and the wallet's own key paths.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "base/bytes.h"
#include "base/hash.h"
#include "wallet/base58.h"
#include "wallet/hash.h"
#include "wallet/hd_key.h"
#include "wallet/mnemonic.h"
#include "wallet/wallet_keys.h"

namespace wallet {
namespace {

// The same mnemonic as in the wallet file tests; the derivation data file holds its seed and keys.
constexpr const char* kAbandon =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

// Reads a JSON file from the WYRM_TEST_DATA folder; a missing or malformed file makes parse throw.
nlohmann::json ReadData(const char* name) {
    std::ifstream file(std::string(WYRM_TEST_DATA) + "/" + name);
    return nlohmann::json::parse(file);
}

// Turns "m/0'/1" into {0|kHardened, 1}. at sits on a '/', and part is the text up to the next '/'.
// So part is "0'" at 2..3, then "1" from 5 to the end. A bare "m" gives an empty path.
std::vector<uint32_t> ParsePath(const std::string& text) {
    std::vector<uint32_t> path;
    size_t at = 1;  // after "m"
    while (at < text.size()) {
        const size_t end = text.find('/', at + 1);
        const std::string part = text.substr(at + 1, end == std::string::npos ? end : end - at - 1);
        path.push_back(part.back() == '\'' ? uint32_t(std::stoul(part.substr(0, part.size() - 1))) | kHardened
                                           : uint32_t(std::stoul(part)));
        at = end == std::string::npos ? text.size() : end;
    }
    return path;
}

// Compares a derived key with a serialised extended private key (78 bytes:
// version, depth, parent fingerprint, child number, chain code, 00 + key).
void ExpectMatchesXprv(const ExtendedKey& key, const std::vector<uint32_t>& path, const std::string& xprv) {
    // Only depth (byte 4), child number (bytes 9..12, big-endian), chain code (13..44) and key
    // (46..77) are compared; the version and parent fingerprint are not checked.
    const std::optional<base::Bytes> raw = DecodeBase58Check(xprv);
    ASSERT_TRUE(raw && raw->size() == 78) << xprv;
    EXPECT_EQ((*raw)[4], path.size());
    const uint32_t child = uint32_t((*raw)[9]) << 24 | (*raw)[10] << 16 | (*raw)[11] << 8 | (*raw)[12];
    EXPECT_EQ(child, path.empty() ? 0 : path.back());
    EXPECT_EQ(base::HexEncode(key.chainCode.data(), 32), base::HexEncode(raw->data() + 13, 32)) << xprv;
    EXPECT_EQ(base::HexEncode(key.key.data(), 32), base::HexEncode(raw->data() + 46, 32)) << xprv;
}

// The words are hashed one per line, each with a trailing newline, against a fixed digest. Index
// lookup needs an exact, lower-case, whole-word match and returns -1 otherwise.
TEST(Bip39Words, AreTheStandardEnglishList) {
    const auto& words = Bip39EnglishWords();
    std::string joined;
    for (const char* w : words) joined += std::string(w) + "\n";
    const base::Hash256 h = base::Sha256(joined);
    EXPECT_EQ(base::HexEncode(h.data(), h.size()), "2f5eed53a4727b4bf8880d8f3f199efc90e58503646d9ff8eff3a2ed3b24dbda");
    EXPECT_EQ(Bip39WordIndex("abandon"), 0);
    EXPECT_EQ(Bip39WordIndex("zoo"), 2047);
    EXPECT_EQ(Bip39WordIndex("Zoo"), -1);
    EXPECT_EQ(Bip39WordIndex("zo"), -1);
}

// Builds n copies of "abandon" separated by single spaces.
std::string Abandons(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += i ? " abandon" : "abandon";
    return text;
}

// Validation splits on runs of spaces and tabs only and looks words up lower-cased. Then it checks
// the count and the checksum: twelve "abandon" fail the checksum, and the 24-word case fails only
// on it.
TEST(ValidateMnemonic, ChecksWordsCountAndChecksum) {
    const struct {
        std::string text;
        bool valid;
        const char* why;
    } cases[] = {
        {kAbandon, true, "the published vector"},
        {"legal winner thank year wave sausage worth useful legal winner thank yellow", true, "another vector"},
        {"ABANDON abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon About", true,
         "upper case is looked up lower-cased"},
        {"  abandon  abandon abandon\tabandon abandon abandon abandon abandon abandon abandon abandon about ", true,
         "runs of spaces and tabs"},
        {Abandons(12), false, "checksum"},
        {Abandons(10) + " about", false, "11 words"},
        {std::string(kAbandon) + " abandon", false, "13 words"},
        {Abandons(23) + " art", false, "24 valid words"},
        {Abandons(11) + " abandonx", false, "word not in the list"},
        {Abandons(11) + "\nabout", false, "a line feed is no separator"},
        {"", false, "empty"},
    };
    for (const auto& c : cases) EXPECT_EQ(ValidateMnemonic(c.text), c.valid) << c.why;
}

// The seed comes from the stored text unchanged. A capitalised word or a double space still
// validates but gives a different seed, so the text must be kept exactly as entered.
TEST(MnemonicSeed, UsesTheTextExactlyAsStored) {
    const nlohmann::json data = ReadData("wallet-derivation.json");
    Hash512 seed{}, capital{}, spaced{};
    ASSERT_TRUE(MnemonicSeed(data["mnemonic"], seed));
    EXPECT_EQ(base::HexEncode(seed.data(), seed.size()), data["seed"]);
    // Both variants validate, and both give other keys.
    const std::string capitalised = "Abandon" + std::string(kAbandon).substr(7);
    const std::string doubleSpaced = "abandon  " + std::string(kAbandon).substr(8);
    ASSERT_TRUE(ValidateMnemonic(capitalised) && ValidateMnemonic(doubleSpaced));
    ASSERT_TRUE(MnemonicSeed(capitalised, capital) && MnemonicSeed(doubleSpaced, spaced));
    EXPECT_NE(capital, seed);
    EXPECT_NE(spaced, seed);
}

// Each step is derived from the master along its full path, not from the previous step; across all
// vectors 12 steps must be checked.
TEST(DerivePath, MatchesTheBip32Vectors) {
    const nlohmann::json data = ReadData("bip32-vectors.json");
    int checked = 0;
    for (const auto& vector : data["vectors"]) {
        const base::Bytes seed = base::HexDecode(vector["seed"].get<std::string>());
        ExtendedKey master;
        ASSERT_TRUE(MasterKeyFromSeed(seed.data(), seed.size(), master));
        for (const auto& step : vector["chain"]) {
            const std::vector<uint32_t> path = ParsePath(step["path"]);
            ExtendedKey key;
            ASSERT_TRUE(DerivePath(master, path, key)) << step["path"];
            ExpectMatchesXprv(key, path, step["xprv"]);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 12);

    // 0x7FFFFFFF is the last index of the public-key form; 0x80000000 the first
    // of the private-key form.
    const auto& boundary = data["boundary"];
    const base::Bytes seed = base::HexDecode(boundary["seed"].get<std::string>());
    ExtendedKey master, last, first;
    ASSERT_TRUE(MasterKeyFromSeed(seed.data(), seed.size(), master));
    ASSERT_TRUE(DeriveChild(master, 0x7fffffff, last));
    ExpectMatchesXprv(last, {0x7fffffff}, boundary["xprv"]);
    ASSERT_TRUE(DeriveChild(master, 0x80000000, first));
    ExpectMatchesXprv(first, {0x80000000}, data["vectors"][0]["chain"][1]["xprv"]);
}

// DeriveKey builds the seed and master caches on first use. WipeKeyCaches zeroes the seed, the
// master key and the chain key. The derivation after the wipe must rebuild them and give the same
// key.
TEST(DeriveKey, GivesTheWalletsKeysAlongItsPaths) {
    const nlohmann::json data = ReadData("wallet-derivation.json");
    WalletState wallet;
    wallet.hd = true;
    DerivedKey key;
    EXPECT_FALSE(DeriveKey(wallet, ReceivePath(0), key));  // no mnemonic loaded
    wallet.mnemonic = data["mnemonic"];
    const std::pair<const char*, KeyPath> roles[] = {{"receive0", ReceivePath(0)},
                                                     {"receive3", ReceivePath(3)},
                                                     {"identity", IdentityPath()},
                                                     {"encryption", EncryptionPath()},
                                                     {"ordinals2", OrdinalsPath(2)}};
    for (const auto& [name, path] : roles) {
        const auto& expected = data["keys"][name];
        EXPECT_EQ(PathText(path), expected["path"]);
        ASSERT_TRUE(DeriveKey(wallet, path, key)) << name;
        EXPECT_EQ(key.publicKey, expected["public_key"]) << name;
        EXPECT_EQ(key.address, expected["address"]) << name;
        EXPECT_FALSE(key.privateKey.empty());
    }
    EXPECT_TRUE(wallet.seedReady && wallet.masterReady);
    WipeKeyCaches(wallet);
    EXPECT_EQ(wallet.seed, Hash512{});
    EXPECT_EQ(wallet.master.key.bytes(), (std::array<uint8_t, 32>{}));
    EXPECT_EQ(wallet.chain.key.bytes(), (std::array<uint8_t, 32>{}));
    ASSERT_TRUE(DeriveKey(wallet, ReceivePath(3), key));  // nothing stale after the wipe
    EXPECT_EQ(key.publicKey, data["keys"]["receive3"]["public_key"]);
}

// A master key out of range (zero, or not below the group order n) counts mod
// n in a hardened step: the child is I[0..31] plus the key mod n.
TEST(DeriveChild, TakesAnOutOfRangeMasterKeyModTheOrder) {
    const std::string order = "fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141";
    const struct {
        std::string key;
        uint8_t added;  // the key mod n
    } cases[] = {{std::string(64, '0'), 0}, {order, 0}, {order.substr(0, 63) + "2", 1}};
    for (const auto& c : cases) {
        ExtendedKey parent, child;
        const base::Bytes key = base::HexDecode(c.key);
        parent.key = *SecretKey::FromBytes(key);
        parent.chainCode.fill(0x11);
        // 37 bytes: a leading 0x00, the 32-byte key at 1..32, then the index 0x80000000 big-endian
        // at 33..36.
        std::array<uint8_t, 37> data{};
        std::copy(key.begin(), key.end(), data.begin() + 1);
        data[33] = 0x80;
        Hash512 i{};
        ASSERT_TRUE(HmacSha512(parent.chainCode.data(), 32, data.data(), data.size(), i));
        i[31] = static_cast<uint8_t>(i[31] + c.added);  // no carry for this chain code
        ASSERT_TRUE(DeriveChild(parent, kHardened, child)) << c.key;
        EXPECT_EQ(base::HexEncode(child.key.data(), 32), base::HexEncode(i.data(), 32)) << c.key;
    }
}

}  // namespace
}  // namespace wallet
