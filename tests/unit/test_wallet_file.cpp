// The wallet file: loading HD and single-key files of the bound wallet, the
// members read on the way, saving whole, re-reading, unloading, and the
// wallet's own keys and addresses once loaded.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "base/hash.h"
#include "config/config.h"
#include "platform/files.h"
#include "platform/sinks.h"
#include "tests/support/temp_data_folder.h"
#include "wallet/base58.h"
#include "wallet/keys.h"
#include "wallet/pairing/binding.h"
#include "wallet/wallet_file.h"
#include "wallet/wallet_keys.h"

namespace wallet {
namespace {

using Json = nlohmann::json;
using testing_support::TempDataFolder;

// The published BIP39 test mnemonic and its keys (see wallet-derivation.json).
constexpr const char* kMnemonic =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";
constexpr const char* kReceive0 = "18pBoqRpHUYf9udsab5G9LT3vQUPxEyMFf";
constexpr const char* kReceive3 = "1CPzotU6B8bjPrx3idw7MRkTXJMZvnruUo";
constexpr const char* kIdentity = "1Hg7Jm7G3DUetk4vxbAdjSf49qq3zbp8g6";
constexpr const char* kKeyOne = "0000000000000000000000000000000000000000000000000000000000000001";
constexpr const char* kKeyOneAddress = "1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH";

// A data folder with one registered wallet "w1" that this installation is bound to.
class WalletFileTest : public ::testing::Test {
protected:
    // Registers "w1" in wallets.json before binding the app folder, so that BoundWalletId can
    // resolve it; Path() and every load and save below follow from this binding.
    void SetUp() override {
        WriteText(temp_.data() + "/wallets.json", R"({"wallets": [{"id": "w1", "name": "Wallet 1"}]})");
        pairing::InitAppBinding(temp_.root() + "/game", "Wyrmstrike");
        ASSERT_EQ(pairing::BoundWalletId(), "w1");
    }
    // Unloads whatever a test left loaded, so the key material in wallet_ is wiped before the
    // fixture is destroyed.
    void TearDown() override { UnloadWallet(wallet_); }

    // Creates the parent folder first, because the atomic write does not. A failed ASSERT here
    // returns only from this helper, not from the calling test.
    static void WriteText(const std::string& path, const std::string& text) {
        platform::MakeFolders(platform::ParentFolder(path));
        ASSERT_TRUE(platform::WriteFileAtomically(path, text, 0600));
    }
    // Resolves the file of the currently bound wallet, so after RemoveBinding it no longer points
    // at w1's file.
    std::string Path() const { return pairing::WalletFilePath(); }
    void WriteWallet(const Json& doc) { WriteText(Path(), doc.dump()); }
    // The result of the read is ignored: a missing file leaves text empty, and Json::parse then
    // throws.
    Json ReadWallet() const {
        std::string text;
        platform::ReadWholeFile(Path(), &text);
        return Json::parse(text);
    }

    // temp_ is declared before wallet_, so it is constructed first and destroyed last.
    TempDataFolder temp_;
    WalletState wallet_;
};

// Only two of the six recv counters are given; the rest read as zero. recv[1] is the highest
// receive index (3), and a show of 9 above it is clamped down to 3.
TEST_F(WalletFileTest, LoadsAnHdWalletAndClampsShowToR) {
    WriteWallet({{"mnemonic", kMnemonic}, {"recv", {0, 3}}, {"show", 9}, {"paymail", "ann"}, {"backup", true}});
    ASSERT_TRUE(LoadWallet(wallet_));
    EXPECT_TRUE(wallet_.hd);
    EXPECT_TRUE(wallet_.backup);
    EXPECT_EQ(wallet_.boundWalletId, "w1");
    EXPECT_EQ(wallet_.HighestReceiveIndex(), 3u);
    EXPECT_EQ(wallet_.show, 3u);
    EXPECT_EQ(wallet_.recv, (std::array<uint32_t, 6>{0, 3, 0, 0, 0, 0}));
    EXPECT_EQ(wallet_.receiveAddress, kReceive3);
    // The stored receive public key must be the one computed from the stored receive private key.
    EXPECT_EQ(PublicKeyFromPrivate(wallet_.receivePrivateKey), wallet_.receivePublicKey);
    EXPECT_EQ(wallet_.identityAddress, kIdentity);
    EXPECT_FALSE(wallet_.ordinalsAddress.empty());

    // Receive addresses run from index 0 up to the highest receive index, and the identity address
    // follows: 4 + 1 = 5 entries.
    const std::vector<std::string> addresses = WalletAddresses(wallet_);
    ASSERT_EQ(addresses.size(), 5u);  // receive 0..3, then identity
    EXPECT_EQ(addresses[0], kReceive0);
    EXPECT_EQ(addresses[3], kReceive3);
    EXPECT_EQ(addresses[4], kIdentity);

    const WalletSummary info = WalletInfo(wallet_);
    EXPECT_EQ(info.address, kReceive3);
    // The stored alias "ann" is reported with "@" and the configured paymail domain appended.
    EXPECT_EQ(info.paymail, "ann@" + config::GetConfig().paymailDomain);
    EXPECT_TRUE(info.hd);
}

// The seven entries map to six slots. The string "5", the fraction 2.5 and the negative -3 each
// read as 0, and the seventh entry (9) is dropped. That gives {0,0,7,1,0,4}. With recv[1] at 0 and
// no "show" member, show is 0 and the receive address is index 0.
TEST_F(WalletFileTest, ReadsOnlyIntegerCountersAndDefaultsShowToR) {
    WriteWallet({{"mnemonic", kMnemonic}, {"recv", {"5", 2.5, 7, 1, -3, 4, 9}}});
    ASSERT_TRUE(LoadWallet(wallet_));
    EXPECT_EQ(wallet_.recv, (std::array<uint32_t, 6>{0, 0, 7, 1, 0, 4}));
    EXPECT_EQ(wallet_.show, 0u);
    EXPECT_EQ(wallet_.receiveAddress, kReceive0);
    // The ordinals address is derived at recv[5] (4 here), not at the receive index.
    DerivedKey ordinals;
    ASSERT_TRUE(DeriveKey(wallet_, OrdinalsPath(4), ordinals));
    EXPECT_EQ(wallet_.ordinalsAddress, ordinals.address);
}

// Every case writes a file that a load must refuse outright. A refusal must leave nothing half
// loaded: wallet_ reports not loaded and holds no mnemonic.
TEST_F(WalletFileTest, RefusesFilesThatCannotMakeAWallet) {
    const std::string k = kKeyOne;
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {Json{{"mnemonic", "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about"}}
             .dump(),
         "11 words"},
        {Json{{"priv", k + "01"}}.dump(), "66-digit private key"},
        {Json{{"priv", k.substr(2)}}.dump(), "62-digit private key"},
        {Json{{"priv", k.substr(0, 63) + "g"}}.dump(), "private key not hex"},
        {Json{{"priv", std::string(64, '0')}}.dump(), "zero private key"},
        {Json{{"priv", k}, {"pub", "02abcd"}}.dump(), "public key without an address"},
        {"{\"mnemonic\": ", "not JSON"},
        {"[1, 2]", "not an object"},
        {"{}", "no key at all"},
        {Json{{"mnemonic", kMnemonic}, {"recv", {0, 100001}}}.dump(), "receive counter above the bound"},
        {Json{{"mnemonic", kMnemonic}, {"recv", {0, 1, 0, 0, 0, 1ull << 40}}}.dump(), "ordinals counter far above"},
        {Json{{"mnemonic", kMnemonic}, {"recv", {0, 3}}, {"show", 100001}}.dump(), "show above the bound"},
    };
    // wallet_ is reused across cases, which works only because each refused load leaves it
    // unloaded, so the next LoadWallet really reads the file.
    for (const auto& c : cases) {
        WriteText(Path(), c.text);
        EXPECT_FALSE(LoadWallet(wallet_)) << c.why;
        EXPECT_FALSE(wallet_.Loaded()) << c.why;
        EXPECT_TRUE(wallet_.mnemonic.empty()) << c.why;
    }
    // With the file gone, the load fails on reading rather than on content.
    std::filesystem::remove(Path());
    EXPECT_FALSE(LoadWallet(wallet_)) << "missing file";

    // The file itself is valid here, so the failure comes only from there being no bound wallet to
    // locate a file for.
    WriteWallet({{"mnemonic", kMnemonic}});
    pairing::RemoveBinding();
    EXPECT_FALSE(LoadWallet(wallet_)) << "nothing bound";
}

// A counter that would have the load derive more keys than a wallet uses
// is refused with the reason, in the log for the game and in the result for
// Satchel; a re-read keeps the counters it has.
TEST_F(WalletFileTest, CountersAboveTheBoundAreRefusedWithTheReason) {
    // The sink collects log lines so the test can count them. Two identical refused loads must
    // produce a single line naming the counter value and the file path.
    std::vector<std::string> logged;
    platform::SetLogSink([&](const std::string& line) { logged.push_back(line); });
    WriteWallet({{"mnemonic", kMnemonic}, {"recv", {0, 100001}}});
    EXPECT_FALSE(LoadWallet(wallet_));
    EXPECT_FALSE(LoadWallet(wallet_));
    platform::SetLogSink(nullptr);
    ASSERT_EQ(logged.size(), 1u) << "the same reason is logged once";
    EXPECT_NE(logged[0].find("\"recv\" counter is 100001"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find(Path()), std::string::npos) << logged[0];

    // LoadWalletFile gives the refusal as a Result whose message tells the user how to recover.
    // WalletFileInfo reports the same problem without loading the wallet.
    const base::Result<void> loaded = LoadWalletFile(Path(), wallet_);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.message().find("restore the wallet from its words"), std::string::npos) << loaded.message();
    EXPECT_NE(WalletFileInfo(Path()).problem.find("100001"), std::string::npos);

    // Once the counters are back within the bound, the load succeeds and WalletFileInfo reports no
    // problem.
    WriteWallet({{"mnemonic", kMnemonic}, {"recv", {0, 2}}});
    ASSERT_TRUE(LoadWallet(wallet_));
    EXPECT_EQ(WalletFileInfo(Path()).problem, "");
    // A show of 200000 is above the bound. After the re-read, the highest receive index stays 2,
    // show ends at 2 and the new paymail is taken, all without a reload.
    WriteWallet({{"mnemonic", kMnemonic}, {"recv", {0, 2}}, {"show", 200000}, {"paymail", "gus"}});
    RereadWalletMembers(wallet_);
    EXPECT_EQ(wallet_.HighestReceiveIndex(), 2u);
    EXPECT_EQ(wallet_.show, 2u);
    EXPECT_EQ(wallet_.paymail, "gus");
}

// Only "priv" is given: the public key and address are computed from it, and the wallet is marked
// as not HD.
TEST_F(WalletFileTest, LoadsASingleKeyWalletAndComputesWhatIsMissing) {
    WriteWallet({{"priv", kKeyOne}, {"paymail", "bob"}});
    ASSERT_TRUE(LoadWallet(wallet_));
    EXPECT_FALSE(wallet_.hd);
    EXPECT_EQ(wallet_.receivePublicKey, PublicKeyFromPrivate(*SecretKey::FromHex(kKeyOne)));
    EXPECT_EQ(wallet_.receiveAddress, kKeyOneAddress);
    // A single-key wallet has exactly one address and no identity address.
    EXPECT_EQ(WalletAddresses(wallet_), std::vector<std::string>{kKeyOneAddress});
    // Refreshing succeeds even though there is nothing to derive, while DeriveKey on an HD path
    // fails because there is no mnemonic.
    EXPECT_TRUE(RefreshDerivedKeys(wallet_));
    DerivedKey key;
    EXPECT_FALSE(DeriveKey(wallet_, ReceivePath(0), key));
    // The key is found only for the wallet's one address, and its private key is the loaded one.
    ASSERT_TRUE(FindKeyForAddress(wallet_, kKeyOneAddress, key));
    EXPECT_EQ(key.privateKey.Hex(), kKeyOne);
    EXPECT_FALSE(FindKeyForAddress(wallet_, kReceive0, key));
    EXPECT_FALSE(WalletInfo(wallet_).hd);
}

// Fills the runtime caches with arbitrary entries so the test can check which ones UnloadWallet
// clears.
TEST_F(WalletFileTest, StaysLoadedUntilUnloadedAndThenWipesEverything) {
    WriteWallet({{"mnemonic", kMnemonic}, {"recv", {0, 1}}});
    ASSERT_TRUE(LoadWallet(wallet_));
    wallet_.spent["aa:0"] = {};
    wallet_.pendingChange.push_back({{"aa", 1, 5}, {}, *SecretKey::FromHex(std::string(64, '1')), ""});
    wallet_.utxoCache.push_back({kReceive0, {}, 1, true});
    wallet_.lastBroadcastTxid = "bb";
    wallet_.shownBalance = 10;
    std::filesystem::remove(Path());
    // A wallet already in memory makes LoadWallet succeed without touching the file, so deleting
    // the file first does not matter.
    EXPECT_TRUE(LoadWallet(wallet_));  // already in memory: the file is not read

    // Unloading clears the mnemonic, keys, addresses, flags, the seed (back to all zero), the
    // counters, the spent/pending/cached coins, and resets shownBalance to -1.
    UnloadWallet(wallet_);
    EXPECT_FALSE(wallet_.Loaded());
    EXPECT_TRUE(wallet_.mnemonic.empty());
    EXPECT_TRUE(wallet_.receivePrivateKey.empty() && wallet_.receiveAddress.empty());
    EXPECT_TRUE(wallet_.identityAddress.empty() && wallet_.identityPublicKey.empty());
    EXPECT_FALSE(wallet_.seedReady || wallet_.masterReady || wallet_.hd);
    EXPECT_EQ(wallet_.seed, Hash512{});
    EXPECT_EQ(wallet_.HighestReceiveIndex(), 0u);
    EXPECT_TRUE(wallet_.spent.empty() && wallet_.pendingChange.empty() && wallet_.utxoCache.empty());
    EXPECT_EQ(wallet_.shownBalance, -1);
    // lastBroadcastTxid is the one field that survives the unload.
    EXPECT_EQ(wallet_.lastBroadcastTxid, "bb");
    // With nothing in memory and the file gone, the load now fails.
    EXPECT_FALSE(LoadWallet(wallet_));  // the file is gone now
}

// Satchel raises the highest receive index from 3 to 4. The re-read must extend the address list
// to 6, move the receive address to index 4, and pick up paymail and ord_avatar.
TEST_F(WalletFileTest, RereadTakesSatchelsNewCountersWithoutAReload) {
    WriteWallet({{"mnemonic", kMnemonic}, {"recv", {0, 3}}, {"show", 3}});
    ASSERT_TRUE(LoadWallet(wallet_));
    EXPECT_EQ(WalletAddresses(wallet_).size(), 5u);

    WriteWallet({{"mnemonic", kMnemonic}, {"recv", {0, 4}}, {"show", 4}, {"paymail", "cat"}, {"ord_avatar", "x_0"}});
    RereadWalletMembers(wallet_);
    const std::vector<std::string> addresses = WalletAddresses(wallet_);
    ASSERT_EQ(addresses.size(), 6u);
    DerivedKey four;
    ASSERT_TRUE(DeriveKey(wallet_, ReceivePath(4), four));
    EXPECT_EQ(addresses[4], four.address);
    EXPECT_EQ(wallet_.receiveAddress, four.address);
    EXPECT_EQ(wallet_.paymail, "cat");
    EXPECT_EQ(wallet_.ordAvatar, "x_0");
}

// The file mixes members the wallet reads with ones it does not ("contacts", "satchel_theme").
// Both kinds must come back after the save.
TEST_F(WalletFileTest, SavesWholeWithMode0600AndKeepsMembersItDoesNotKnow) {
    Json doc = {{"mnemonic", kMnemonic},
                {"recv", {0, 2, 0, 0, 0, 1}},
                {"show", 1},
                {"backup", true},
                {"ord_owned", {{{"origin", "o1"}, {"txid", "t1"}, {"vout", 2}, {"hidden", true}, {"created", true}}}},
                {"contacts", {{{"dest", "ann@x"}, {"note", "friend"}}}},
                {"satchel_theme", "dark"}};
    WriteWallet(doc);
    ASSERT_TRUE(LoadWallet(wallet_));
    wallet_.paymail = "dora";
    ASSERT_TRUE(SaveWallet(wallet_));

    // The saved file must be readable only by its owner, whatever the process umask.
    struct stat st {};
    ASSERT_EQ(::stat(Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(platform::ParentFolder(Path())))
        files.insert(entry.path().filename().string());
    // No temporary file left behind; the lock file stays for the next writer.
    EXPECT_EQ(files, (std::set<std::string>{"wallet.json", "wallet.json.lock"}));

    // The save writes "version" 2 and the computed "identity" and "address" next to what was
    // loaded. "paymail" takes the value set in memory, and "ord_avatar", absent when loaded, is
    // not added.
    const Json saved = ReadWallet();
    EXPECT_EQ(saved["version"], 2);
    EXPECT_EQ(saved["mnemonic"], kMnemonic);
    EXPECT_EQ(saved["recv"], Json({0, 2, 0, 0, 0, 1}));
    EXPECT_EQ(saved["show"], 1);
    EXPECT_EQ(saved["backup"], true);
    EXPECT_EQ(saved["identity"], kIdentity);
    EXPECT_EQ(saved["address"], wallet_.receiveAddress);
    EXPECT_EQ(saved["paymail"], "dora");
    EXPECT_FALSE(saved.contains("ord_avatar"));
    EXPECT_EQ(saved["ord_owned"][0]["vout"], 2);
    EXPECT_EQ(saved["ord_owned"][0]["hidden"], true);
    EXPECT_EQ(saved["contacts"][0]["note"], "friend");
    EXPECT_EQ(saved["satchel_theme"], "dark");

    // What was saved loads back to the same wallet.
    WalletState again;
    ASSERT_TRUE(LoadWallet(again));
    EXPECT_EQ(again.receiveAddress, wallet_.receiveAddress);
    EXPECT_EQ(again.paymail, "dora");
    EXPECT_EQ(again.ordOwned.size(), 1u);
    EXPECT_TRUE(again.ordOwned[0].hidden);
    UnloadWallet(again);

    // Without a binding there is no file to save to, so SaveWallet fails.
    pairing::RemoveBinding();
    EXPECT_FALSE(SaveWallet(wallet_));
}

// A single-key save writes the key back with its computed address and the alias, and never a
// "mnemonic" member.
TEST_F(WalletFileTest, SavesASingleKeyWalletWithItsAlias) {
    WriteWallet({{"priv", kKeyOne}});
    ASSERT_TRUE(LoadWallet(wallet_));
    wallet_.paymail = "eve";
    ASSERT_TRUE(SaveWallet(wallet_));
    const Json saved = ReadWallet();
    EXPECT_EQ(saved["priv"], kKeyOne);
    EXPECT_EQ(saved["address"], kKeyOneAddress);
    EXPECT_EQ(saved["paymail"], "eve");
    EXPECT_FALSE(saved.contains("mnemonic"));
}

// An update changes only what its writer sets, re-read under the lock; it
// never replaces a file it cannot read as a wallet document.
TEST_F(WalletFileTest, UpdateWritesOnlyItsOwnMembersOverTheFileAsItIsNow) {
    // wallet_ holds recv {0,2}, but the file now says {0,5}. The update must start from the file
    // as it is now, so {0,5} survives and only "paymail" is added.
    WriteWallet({{"mnemonic", kMnemonic}, {"recv", {0, 2}}, {"satchel_theme", "dark"}});
    ASSERT_TRUE(LoadWallet(wallet_));
    WriteWallet({{"mnemonic", kMnemonic}, {"recv", {0, 5}}, {"satchel_theme", "dark"}});  // Satchel moved on
    ASSERT_TRUE(UpdateWalletFile(Path(), [](Json& doc) { doc["paymail"] = "hal"; }).ok());
    EXPECT_EQ(ReadWallet(),
              (Json{{"mnemonic", kMnemonic}, {"recv", {0, 5}}, {"satchel_theme", "dark"}, {"paymail", "hal"}}));
    struct stat st {};
    ASSERT_EQ(::stat(Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A half-written document is refused with Invalid, and its text is left byte for byte as it
    // was.
    WriteText(Path(), "{\"mnemonic\": \"abandon");
    const base::Result<void> damaged = UpdateWalletFile(Path(), [](Json& doc) { doc["paymail"] = "hal"; });
    EXPECT_EQ(damaged.kind(), base::ErrorKind::Invalid);
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(Path(), &text));
    EXPECT_EQ(text, "{\"mnemonic\": \"abandon");

    // A wallet folder that does not exist yet is created, and the new file holds just the member
    // the update set.
    const std::string fresh = temp_.data() + "/wallets/w2/wallet.json";
    ASSERT_TRUE(UpdateWalletFile(fresh, [](Json& doc) { doc["priv"] = kKeyOne; }).ok());
    ASSERT_TRUE(platform::ReadWholeFile(fresh, &text));
    EXPECT_EQ(Json::parse(text), (Json{{"priv", kKeyOne}}));
}

// The game and Satchel each change their own member of one wallet file, many
// times at once: under the shared lock no update is lost, and each member's
// count proves every step landed on the file as the other left it.
TEST_F(WalletFileTest, TwoProcessesUpdatingOneFileLoseNoUpdate) {
    // Each process does 200 read-modify-write steps on its own counter, which starts from 0 via
    // doc.value. Any step that read a stale file would overwrite the other process's count,
    // leaving one total below 200.
    constexpr int kEach = 200;
    WriteWallet({{"mnemonic", kMnemonic}, {"satchel_theme", "dark"}});
    const std::string path = Path();
    auto bump = [&path](const char* member) {
        for (int i = 0; i < kEach; ++i) {
            const base::Result<void> done =
                UpdateWalletFile(path, [&](Json& doc) { doc[member] = doc.value(member, 0) + 1; });
            if (!done) return false;
        }
        return true;
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so no test teardown or exit handlers run twice. Its exit
    // status carries whether every update succeeded.
    if (child == 0) ::_exit(bump("recv_steps") ? 0 : 1);
    const bool mine = bump("paymail_steps");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(mine);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const Json saved = ReadWallet();
    EXPECT_EQ(saved["recv_steps"], kEach);
    EXPECT_EQ(saved["paymail_steps"], kEach);
    EXPECT_EQ(saved["mnemonic"], kMnemonic);
    EXPECT_EQ(saved["satchel_theme"], "dark");
}

// With nothing loaded, WalletInfo reads the file itself. It takes the stored "address" as is,
// appends the domain to the alias, and treats a mnemonic as HD, all while wallet_ stays unloaded.
TEST_F(WalletFileTest, InfoReadsTheFileWithoutLoading) {
    WriteWallet({{"mnemonic", kMnemonic}, {"address", "1Shown"}, {"paymail", "fay"}});
    const WalletSummary info = WalletInfo(wallet_);
    EXPECT_EQ(info.address, "1Shown");
    EXPECT_EQ(info.paymail, "fay@" + config::GetConfig().paymailDomain);
    EXPECT_TRUE(info.hd);
    EXPECT_FALSE(wallet_.Loaded());
    WriteWallet({{"priv", kKeyOne}});
    // A single-key file without an alias reports an empty paymail rather than just "@domain".
    EXPECT_EQ(WalletInfo(wallet_).paymail, "");
    EXPECT_FALSE(WalletInfo(wallet_).hd);
}

// The highest receive index is 3 but show is 0. Lookup still finds receive index 3, so it searches
// up to the receive counter, not to show.
TEST_F(WalletFileTest, FindsItsOwnKeysAndHashes) {
    WriteWallet({{"mnemonic", kMnemonic}, {"recv", {0, 3}}, {"show", 0}});
    ASSERT_TRUE(LoadWallet(wallet_));
    DerivedKey key;
    ASSERT_TRUE(FindKeyForAddress(wallet_, kReceive3, key));
    EXPECT_EQ(AddressFromPublicKey(PublicKeyFromPrivate(key.privateKey)), kReceive3);
    ASSERT_TRUE(FindKeyForAddress(wallet_, kIdentity, key));
    EXPECT_EQ(key.publicKey, wallet_.identityPublicKey);
    // A failed lookup, which here follows a successful one, leaves key.privateKey empty.
    EXPECT_FALSE(FindKeyForAddress(wallet_, kKeyOneAddress, key));
    EXPECT_FALSE(FindKeyForAddress(wallet_, "not an address", key));
    EXPECT_TRUE(key.privateKey.empty());

    // IsOwnHash counts the wallet's own hashes, plus an optional extra hash, plus the owner hashes
    // of the given spend inputs. The foreign and filled hashes become "own" only when passed in
    // one of those ways.
    const base::Hash160 foreign = *DecodeAddress(kKeyOneAddress);
    base::Hash160 other{};
    other.fill(7);
    EXPECT_TRUE(IsOwnHash(wallet_, *DecodeAddress(kReceive3)));
    EXPECT_TRUE(IsOwnHash(wallet_, *DecodeAddress(kIdentity)));
    EXPECT_FALSE(IsOwnHash(wallet_, foreign));
    EXPECT_TRUE(IsOwnHash(wallet_, foreign, foreign));
    SpendInput coin;
    coin.ownerHash = other;
    EXPECT_TRUE(IsOwnHash(wallet_, other, std::nullopt, std::span<const SpendInput>(&coin, 1)));
    EXPECT_FALSE(IsOwnHash(wallet_, other));
}

}  // namespace
}  // namespace wallet
