// Identity signatures, the player's encryption keys, the key directory and
// the local paymail registry.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/result.h"
#include "config/config.h"
#include "tests/support/temp_data_folder.h"
#include "tests/support/wallet_files.h"
#include "wallet/keys.h"
#include "wallet/message_sign.h"
#include "wallet/pairing/binding.h"
#include "wallet/pairing/identity.h"
#include "wallet/pairing/key_directory.h"
#include "wallet/pairing/paymail.h"
#include "wallet/wallet_file.h"

namespace wallet::pairing {
namespace {

using namespace testing_support;
using Json = nlohmann::json;

// Each test starts with an app binding but no wallets, so nothing is bound until Connect adds w1
// and binds it.
class IdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The key directory is process-wide; TearDown resets it to empty so the free-standing
        // KeyDirectory tests, which set their own, do not inherit this one.
        SetKeyDirectory(temp_.root() + "/userinfo");
        InitAppBinding(temp_.root() + "/game", "Wyrmstrike");
    }
    void TearDown() override {
        SetKeyDirectory("");
        std::lock_guard<std::mutex> lock(WalletMutex());
        UnloadWallet(ProcessWallet());
    }
    // Writing the binding directly skips the connect round trip; the identity calls then work with
    // the bound wallet w1.
    void Connect(const Json& wallet) {
        AddWallet("w1", wallet);
        WriteBinding("w1");
    }
    // Splits the 64-byte compact signature into r (first 32 bytes) and s (last 32), re-encodes it
    // as DER and checks it against kTestIdentityKey. The digest is either the plain SHA-256 of the
    // text or the signed-message digest, as plainSha selects. Any other decoded length fails
    // before the copies.
    static bool Verifies(const std::string& digestOf, const std::string& signatureBase64, bool plainSha) {
        const base::Bytes compact = Base64Decode(signatureBase64);
        if (compact.size() != 64) return false;
        RawSignature raw;
        std::copy(compact.begin(), compact.begin() + 32, raw.r.begin());
        std::copy(compact.begin() + 32, compact.end(), raw.s.begin());
        const base::Hash256 digest = plainSha ? base::Sha256(digestOf) : *MessageDigest(digestOf);
        return VerifyDigest(base::HexDecode(kTestIdentityKey), digest, EncodeDerSignature(raw));
    }
    TempDataFolder temp_;
};

TEST_F(IdentityTest, SignsWithTheIdentityKey) {
    // With no wallet bound, signing fails with this message.
    EXPECT_EQ(IdentitySign("hello").message(), "Satchel HD wallet not connected");

    Connect(HdWallet("ann"));
    const base::Result<IdentitySignature> first = IdentitySign("hello");
    const base::Result<IdentitySignature> second = IdentitySign("hello");
    ASSERT_TRUE(first.ok()) << first.message();
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(first->publicKeyHex, kTestIdentityKey);
    // The signature is 64 bytes, and base64 turns them into 22 groups of 4 characters: 88.
    EXPECT_EQ(first->signatureBase64.size(), 88u);
    EXPECT_NE(first->signatureBase64, second->signatureBase64);  // a fresh nonce each time, both valid
    EXPECT_TRUE(Verifies("hello", first->signatureBase64, false));
    EXPECT_TRUE(Verifies("hello", second->signatureBase64, false));

    // Too long for a signed message: signed over the plain SHA-256 instead.
    const std::string huge(70000, 'x');
    const base::Result<IdentitySignature> ofHuge = IdentitySign(huge);
    ASSERT_TRUE(ofHuge.ok());
    // The 70000-byte message verifies only over its plain SHA-256 digest, which shows the fallback
    // was taken.
    EXPECT_TRUE(Verifies(huge, ofHuge->signatureBase64, true));
}

TEST_F(IdentityTest, OwnEncryptionKeysNeedAnAliasAndArePublished) {
    Connect(HdWallet());
    base::Result<EncryptionKeyPair> keys = OwnEncryptionKeys();
    EXPECT_FALSE(keys.ok());
    // A wallet with no alias has no handle to publish its key under, so this fails.
    EXPECT_EQ(keys.message(), "Connect Satchel");

    {
        // The loaded wallet still holds the alias-less state; unloading makes the next call read
        // w1 again from disk, now rewritten with an alias.
        std::lock_guard<std::mutex> lock(WalletMutex());
        UnloadWallet(ProcessWallet());
    }
    AddWallet("w1", HdWallet("Ann"));  // the same wallet with an alias now
    keys = OwnEncryptionKeys();
    ASSERT_TRUE(keys.ok()) << keys.message();
    const std::string& pub = keys->publicKeyHex;
    EXPECT_EQ(pub, "0343bdc4700d96c8084bff1ac971ecfd505e2c606e56b158e92b232a2af92b56ad");
    // The returned private key yields the returned public key, so the pair belongs together.
    EXPECT_EQ(PublicKeyFromPrivate(keys->privateKey), pub);
    // "@ANN " finds the key stored under "ann": the lookup drops the @ and the spaces and ignores
    // case, which shows OwnEncryptionKeys published the key under the alias.
    EXPECT_EQ(LookupEncryptionKey("@ANN "), pub);
}

TEST(KeyDirectory, CanonicalPublicKeys) {
    const std::string key = "0343bdc4700d96c8084bff1ac971ecfd505e2c606e56b158e92b232a2af92b56ad";
    std::string out;
    EXPECT_TRUE(
        NormalizePublicKeyHex(" 0x0343BDC4700D96C8084BFF1AC971ECFD505E2C606E56B158 E92B232A2AF92B56AD\n", &out));
    EXPECT_EQ(out, key);
    EXPECT_FALSE(NormalizePublicKeyHex("04" + std::string(128, 'a'), &out));  // uncompressed, 65 bytes
    // 65 hex digits is an odd count and cannot form whole bytes, so it is refused; the next line
    // fails on non-hex digits.
    EXPECT_FALSE(NormalizePublicKeyHex(key.substr(1), &out));
    EXPECT_FALSE(NormalizePublicKeyHex(key.substr(0, 64) + "zz", &out));
    // NormalizeHandle trims spaces and drops one leading sigil, @ or $, and keeps case: "$$bob"
    // loses only its first $.
    EXPECT_EQ(NormalizeHandle("  @Alice "), "Alice");
    EXPECT_EQ(NormalizeHandle("$$bob"), "$bob");
}

TEST(KeyDirectory, NewestStampWinsAndMinusOneForces) {
    TempDataFolder temp;
    SetKeyDirectory(temp.root() + "/userinfo");
    const std::string a = "02" + std::string(64, 'a'), b = "02" + std::string(64, 'b'), c = "03" + std::string(64, 'c');
    StoreEncryptionKey("carol", a, 200);
    // "@Carol" maps to the same entry as "carol"; stamp 100 is older than the stored 200, so it is
    // ignored although it was written later.
    StoreEncryptionKey("@Carol", b, 100);
    EXPECT_EQ(LookupEncryptionKey("carol"), a);
    // Stamp -1 replaces the entry whatever stamp is stored, and is itself written as -1.
    StoreEncryptionKey("carol", c, -1);
    EXPECT_EQ(LookupEncryptionKey("carol"), c);
    std::string file;
    ASSERT_TRUE(platform::ReadWholeFile(temp.root() + "/userinfo/encpub-carol.txt", &file));
    // The file holds the key on one line and its stamp on the next.
    EXPECT_EQ(file, c + "\n-1\n");

    WriteTextFile(temp.root() + "/userinfo/encpub-dave.txt", b);  // no stamp line: stamp 0
    EXPECT_EQ(LookupEncryptionKey("Dave"), b);
    // The file written without a stamp counts as stamp 0, so stamp 1 is newer and wins.
    StoreEncryptionKey("dave", a, 1);
    EXPECT_EQ(LookupEncryptionKey("dave"), a);
    EXPECT_EQ(LookupEncryptionKey("nobody"), "");
    SetKeyDirectory("");
}

// A handle becomes a file name only in the handle alphabet: others are
// neither stored nor found, even when a file of that name exists.
TEST(KeyDirectory, HandlesOutsideTheAlphabetAreNeitherStoredNorFound) {
    TempDataFolder temp;
    const std::string folder = temp.root() + "/keys/userinfo";
    SetKeyDirectory(folder);
    const std::string key = "02" + std::string(64, 'a');
    // Plants files at the paths a handle like "x/y" or "x/../../leak" would reach if it were used
    // unchecked: encpub-x/../../leak.txt climbs out of userinfo and then out of keys, to
    // keys/leak.txt.
    WriteTextFile(folder + "/encpub-x/y.txt", key);
    WriteTextFile(temp.root() + "/keys/leak.txt", key);  // "x/../../leak" leads here
    for (const char* bad :
         {"x/y", "x/../../leak", "@x/../../planted", "..\\x", "a b", "ann@host", "caf\xc3\xa9", "x\ny"}) {
        StoreEncryptionKey(bad, key, 1);
        EXPECT_EQ(LookupEncryptionKey(bad), "") << bad;
    }
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(temp.root()))
        if (e.is_regular_file()) files.push_back(e.path().string());
    // Only the two planted files exist, so none of the bad handles made a file, and none of the
    // lookups read a planted one.
    EXPECT_EQ(files.size(), 2u) << "only the two planted files";
    // Trimmed, stripped of @ and lowered, " @Ann.B-c_9 " becomes "ann.b-c_9": letters, digits,
    // dot, dash and underscore are all in the alphabet.
    StoreEncryptionKey(" @Ann.B-c_9 ", key, 1);
    EXPECT_EQ(LookupEncryptionKey("ann.b-c_9"), key);
    EXPECT_TRUE(platform::PathExists(folder + "/encpub-ann.b-c_9.txt"));
    SetKeyDirectory("");
}

TEST(Paymail, LabelForms) {
    const struct {
        const char* input;
        const char* alias;
        const char* label;
    } cases[] = {
        {"  @Alice@Example.com \r\n", "alice", "alice"},
        {"$Bob!", "bob!", "bob"},
        {"Zoë.x_y-z", "zoë.x_y-z", "zo.x_y-z"},
        {"@@", "", ""},
    };
    for (const auto& c : cases) {
        // The alias is trimmed (including \r\n), lowered and loses a leading @ or $ and anything
        // from a second @ on, but keeps "!" and non-ASCII letters. The label then keeps only
        // letters, digits, dot, dash and underscore, so "bob!" gives "bob" and "zoë" gives "zo".
        EXPECT_EQ(NormalizeAlias(c.input), c.alias) << c.input;
        EXPECT_EQ(NormalizePaymailLabel(c.input), c.label) << c.input;
    }
}

class PaymailRegistryTest : public ::testing::Test {
protected:
    // Builds a wallet holding only a paymail name and claims that name for the given key with a
    // fixed address.
    base::Result<void> Claim(const std::string& name, const std::string& key) {
        WalletState wallet;
        wallet.paymail = name;
        return ClaimPaymailName(wallet, key, "1Address");
    }
    Json Registry() const { return ReadJsonFile(temp_.data() + "/orbweave_paymail.json"); }
    TempDataFolder temp_;
    const std::string keyA_ = "02" + std::string(64, 'a'), keyB_ = "02" + std::string(64, 'b');
};

TEST_F(PaymailRegistryTest, ClaimsRenewalsAndTakenLabels) {
    EXPECT_TRUE(Claim("Ann", keyA_).ok());
    EXPECT_TRUE(Claim("ann", keyA_).ok());  // the same key renews
    const Json before = Registry();
    EXPECT_EQ(before["names"]["ann"], (Json{{"pubkey", keyA_}, {"address", "1Address"}}));
    EXPECT_EQ(before["self"], "ann");
    // A different key asking for a taken label is refused, and the registry is left exactly as it
    // was.
    const base::Result<void> taken = Claim("ann", keyB_);
    EXPECT_EQ(taken.message(), "ann@" + config::GetConfig().paymailDomain + " is already taken");
    EXPECT_EQ(taken.kind(), base::ErrorKind::Refused);
    EXPECT_EQ(Registry(), before);
    const base::Result<void> unnamed = Claim("", keyA_), keyless = Claim("x", "");
    EXPECT_EQ(unnamed.message(), "need a paymail name (letters, numbers, _ - .)");
    EXPECT_EQ(unnamed.kind(), base::ErrorKind::Invalid);
    EXPECT_EQ(keyless.message(), "no Satchel identity pubkey");
    EXPECT_EQ(keyless.kind(), base::ErrorKind::Invalid);
    EXPECT_EQ(PaymailLabelForPubkey(keyA_), "ann");
    EXPECT_EQ(PaymailLabelForPubkey(keyB_), "");
}

TEST_F(PaymailRegistryTest, QuotaFollowsTheHostRole) {
    // The role is stored lower-cased; the "dev" role allows 20 labels per key, so n0 to n19
    // succeed and n20 is refused.
    SetHostRole("Dev");
    EXPECT_EQ(Registry()["host_role"], "dev");
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(Claim("n" + std::to_string(i), keyA_).ok()) << i;
    const base::Result<void> over = Claim("n20", keyA_);
    EXPECT_EQ(over.message(), "paymail quota reached (20 free labels per identity)");
    EXPECT_EQ(over.kind(), base::ErrorKind::Refused);
    EXPECT_TRUE(Claim("n0", keyA_).ok());  // renewing needs no free label
    SetHostRole("architect");
    // With the "architect" role a 21st label succeeds.
    EXPECT_TRUE(Claim("n20", keyA_).ok());
    SetHostRole("boss");  // not a role: back to the default
    EXPECT_FALSE(Registry().contains("host_role"));
    // Back at the default quota of 10, a key that already holds 21 labels is refused a 22nd.
    EXPECT_EQ(Claim("n21", keyA_).message(), "paymail quota reached (10 free labels per identity)");
}

TEST_F(PaymailRegistryTest, AvatarsFollowTheIdentity) {
    ASSERT_TRUE(Claim("ann", keyA_).ok());
    ASSERT_TRUE(Claim("annie", keyA_).ok());
    WalletState wallet;
    wallet.identityPublicKey = keyA_;
    wallet.ordAvatar = "abc_0";
    // SyncAvatars records the avatar under the identity key and copies it onto every label that
    // key holds.
    EXPECT_TRUE(SyncAvatars(wallet).ok());
    Json registry = Registry();
    EXPECT_EQ(registry["avatars"][keyA_], "abc_0");
    EXPECT_EQ(registry["names"]["ann"]["avatar"], "abc_0");
    EXPECT_EQ(registry["names"]["annie"]["avatar"], "abc_0");
    EXPECT_TRUE(Claim("anna", keyA_).ok());  // a new label takes the identity's avatar
    EXPECT_EQ(Registry()["names"]["anna"]["avatar"], "abc_0");
    wallet.ordAvatar.clear();
    // Clearing the avatar and syncing again removes it from the labels.
    EXPECT_TRUE(SyncAvatars(wallet).ok());
    EXPECT_FALSE(Registry()["names"]["ann"].contains("avatar"));
    const base::Result<void> keyless = SyncAvatars(WalletState{});
    EXPECT_EQ(keyless.message(), "no identity pubkey");
    EXPECT_EQ(keyless.kind(), base::ErrorKind::Invalid);
}

TEST_F(PaymailRegistryTest, RefreshTakesTheRegistryNameIntoTheWallet) {
    AddWallet("w1", HdWallet());
    InitAppBinding(temp_.root() + "/game", "Wyrmstrike");
    WriteBinding("w1");
    ASSERT_TRUE(Claim("zed", kTestIdentityKey).ok());
    std::lock_guard<std::mutex> lock(WalletMutex());
    WalletState& wallet = ProcessWallet();
    ASSERT_TRUE(LoadWallet(wallet));
    // RefreshPaymailName finds the label registered for the wallet's identity key and writes it
    // into the wallet state, its wallet.json and its entry in wallets.json.
    RefreshPaymailName(wallet, false);
    EXPECT_EQ(PaymailAddress(wallet), "zed@" + config::GetConfig().paymailDomain);
    EXPECT_EQ(ReadJsonFile(temp_.data() + "/wallets/w1/wallet.json")["paymail"], "zed");
    EXPECT_EQ(ReadJsonFile(temp_.data() + "/wallets.json")["wallets"][0]["name"], "zed");
    UnloadWallet(wallet);
}

}  // namespace
}  // namespace wallet::pairing
