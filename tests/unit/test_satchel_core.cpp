// Satchel's work without its window: new recovery words, new wallets and
// their ids, and the connect requests it offers and answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "satchel/connect_requests.h"
#include "satchel/new_wallet.h"
#include "satchel/wallet_book.h"
#include "tests/support/temp_data_folder.h"
#include "tests/support/wallet_files.h"
#include "wallet/mnemonic.h"
#include "wallet/pairing/connect.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/pairing/registry.h"
#include "wallet/wallet_file.h"

namespace satchel {
namespace {

using namespace testing_support;
using Json = nlohmann::json;

// Published BIP39 vectors (English, 128 bits of entropy).
TEST(NewWords, FollowTheEntropyAndItsChecksum) {
    const struct {
        uint8_t fill;
        const char* words;
    } cases[] = {
        {0x00, "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about"},
        {0x7f, "legal winner thank year wave sausage worth useful legal winner thank yellow"},
        {0x80, "letter advice cage absurd amount doctor acoustic avoid letter advice cage above"},
        {0xff, "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong"},
    };
    for (const auto& c : cases) {
        std::array<uint8_t, 16> entropy;
        entropy.fill(c.fill);
        EXPECT_EQ(wallet::MnemonicFromEntropy(entropy), c.words);
    }
    const std::string a = wallet::NewMnemonic(), b = wallet::NewMnemonic();
    EXPECT_TRUE(wallet::ValidateMnemonic(a));
    EXPECT_TRUE(wallet::ValidateMnemonic(b));
    EXPECT_NE(a, b);
}

class SatchelCoreTest : public ::testing::Test {
protected:
    std::string Folder(const std::string& name) const { return temp_.data() + "/" + name; }

    void WriteRequest(const std::string& id, int64_t ts, const std::string& app = "Wyrmstrike") {
        WriteTextFile(Folder("connect/" + id + ".req.json"),
                      Json{{"app", app}, {"id", id}, {"instance", "/games/" + id}, {"ts", ts}}.dump(2));
    }

    TempDataFolder temp_;
};

// Restored words are stored in the form their seed is made from, and the new
// wallet is listed, active and loadable as the wallet of those words.
TEST_F(SatchelCoreTest, RestoredWalletIsCanonicalActiveAndLoadable) {
    const std::string typed =
        "  Abandon abandon abandon abandon abandon abandon\nabandon abandon abandon abandon  abandon ABOUT\n";
    const NewWallet made = CreateWallet("", typed);
    ASSERT_EQ(made.error, "");
    const WalletBook book = ReadWalletBook();
    ASSERT_EQ(book.wallets.size(), 1u);
    EXPECT_EQ(book.active, made.id);
    EXPECT_EQ(book.wallets[0].name, "Wallet 1");
    EXPECT_EQ(book.wallets[0].address, kTestReceive0);

    struct stat st {};
    ASSERT_EQ(::stat(WalletPath(made.id).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(wallet::pairing::ReadJsonFile(WalletPath(made.id))["mnemonic"], kTestMnemonic);
    LoadedWallet wallet;
    const base::Result<void> loaded = LoadWalletById(made.id, wallet, true);
    ASSERT_TRUE(loaded) << loaded.message();
    EXPECT_EQ(wallet.state.identityPublicKey, kTestIdentityKey);

    EXPECT_EQ(CreateWallet("x", "abandon abandon").error, kBadWords);
    EXPECT_EQ(CreateWallet("x", std::string(kTestMnemonic) + " abandon").error, kBadWords);
    EXPECT_EQ(ReadWalletBook().wallets.size(), 1u);
}

// Another creator may hold the next ids already (same millisecond, another
// process): the new wallet takes a folder of its own and touches no other.
TEST_F(SatchelCoreTest, NewWalletNeverTakesAnotherWalletsFolder) {
    const long long now = std::stoll(wallet::pairing::NewTimeId().substr(1));
    for (long long t = now; t < now + 200; ++t) {
        std::filesystem::create_directories(Folder("wallets/w" + std::to_string(t)));
        std::ofstream(Folder("wallets/w" + std::to_string(t) + "/wallet.json")) << "taken";
    }
    const NewWallet made = CreateWallet("Mine", kTestMnemonic);
    ASSERT_EQ(made.error, "");
    EXPECT_GE(std::stoll(made.id.substr(1)), now + 200);
    std::string text;
    for (long long t = now; t < now + 200; ++t) {
        ASSERT_TRUE(platform::ReadWholeFile(Folder("wallets/w" + std::to_string(t) + "/wallet.json"), &text));
        ASSERT_EQ(text, "taken");
    }
}

// The chosen wallet's id, or the refusal's message.
std::string Chosen(const std::string& requested) {
    const base::Result<std::string> id = ChooseWallet(requested);
    return id ? *id : "refused: " + id.message();
}

TEST_F(SatchelCoreTest, ChoosesTheNamedTheActiveOrTheOnlyWallet) {
    const base::Result<std::string> none = ChooseWallet("");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.kind(), base::ErrorKind::NotFound);
    EXPECT_NE(none.message().find("satchel create"), std::string::npos);
    AddWallet("w1", HdWallet());  // listed, but not active
    EXPECT_EQ(Chosen(""), "w1");
    AddWallet("w2", HdWallet());
    const base::Result<std::string> ambiguous = ChooseWallet("");
    ASSERT_FALSE(ambiguous);
    EXPECT_EQ(ambiguous.kind(), base::ErrorKind::Invalid);
    EXPECT_NE(ambiguous.message().find("--wallet"), std::string::npos);
    EXPECT_EQ(Chosen("w2"), "w2");
    const base::Result<std::string> unlisted = ChooseWallet("w9");
    ASSERT_FALSE(unlisted);
    EXPECT_EQ(unlisted.kind(), base::ErrorKind::NotFound);
    {
        wallet::pairing::RegistryGuard guard;
        Json registry = wallet::pairing::LoadRegistry();
        registry["active"] = "w1";
        wallet::pairing::SaveRegistry(registry);
    }
    EXPECT_EQ(Chosen(""), "w1");
}

// A wallet whose file would have the load derive absurdly many keys is
// listed as not loadable, and refused with the reason when asked for.
TEST_F(SatchelCoreTest, AWalletWithAnAbsurdCounterIsListedAsNotLoadable) {
    AddWallet("w1", HdWallet());
    Json absurd = HdWallet();
    absurd["recv"] = {0, 100001};
    AddWallet("w2", absurd);
    const WalletBook book = ReadWalletBook();
    ASSERT_EQ(book.wallets.size(), 2u);
    EXPECT_EQ(book.wallets[0].problem, "");
    EXPECT_NE(book.wallets[1].problem.find("100001"), std::string::npos) << book.wallets[1].problem;
    LoadedWallet wallet;
    const base::Result<void> loaded = LoadWalletById("w2", wallet, false);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.message().find("\"recv\" counter is 100001"), std::string::npos) << loaded.message();
    EXPECT_FALSE(wallet.state.Loaded());
}

// Offered: unanswered requests whose app may still wait, oldest first.
TEST_F(SatchelCoreTest, PendingRequestsAreTheAwaitedOnesOldestFirst) {
    const int64_t now = std::time(nullptr);
    WriteRequest("w3", now - 5);
    WriteRequest("w2", now - 10);
    WriteRequest("w1", now - 10);
    WriteRequest("w0", now - kRequestLifetimeSeconds - 60);  // its app gave up long ago
    WriteRequest("w4", now - 1);
    WriteTextFile(Folder("connect/w4.rep.json"), R"({"ok": false})");  // answered
    WriteTextFile(Folder("connect/w5.req.json"), R"({"app": "Wyrm)");  // broken
    WriteTextFile(Folder("connect/w6.req.json.tmp"), "{}");
    std::vector<std::string> ids;
    for (const ConnectRequest& r : PendingRequests()) ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"w1", "w2", "w3"}));
    EXPECT_EQ(PendingRequests()[0].instance, "/games/w1");
}

// The game reads each answer as Satchel meant it; the first answer stands.
TEST_F(SatchelCoreTest, AnswersAreWholeFinalAndNameALoadableWallet) {
    AddWallet("w1", HdWallet());
    AddWallet("w2", Json{{"mnemonic", "abandon abandon"}});  // will not load
    const int64_t now = std::time(nullptr);
    for (const char* id : {"r1", "r2", "r3"}) WriteRequest(id, now);

    EXPECT_TRUE(ApproveRequest("r1", "w1").ok());
    EXPECT_EQ(wallet::pairing::ReadJsonFile(Folder("connect/r1.rep.json")), (Json{{"ok", true}, {"wallet_id", "w1"}}));
    EXPECT_EQ(wallet::pairing::PollConnectReply("r1"), "ok");
    EXPECT_EQ(DenyRequest("r1").kind(), base::ErrorKind::Refused);  // too late: the approval stands
    EXPECT_EQ(wallet::pairing::PollConnectReply("r1"), "ok");

    const base::Result<void> unloadable = ApproveRequest("r2", "w2");
    EXPECT_NE(unloadable.message().find("would not load"), std::string::npos);
    EXPECT_EQ(unloadable.kind(), base::ErrorKind::Unavailable);
    EXPECT_EQ(ApproveRequest("r2", "w9").kind(), base::ErrorKind::NotFound);
    EXPECT_EQ(ApproveRequest("r2", "").kind(), base::ErrorKind::Invalid);  // two wallets, none active
    EXPECT_FALSE(platform::PathExists(Folder("connect/r2.rep.json")));

    EXPECT_TRUE(DenyRequest("r3").ok());
    EXPECT_EQ(wallet::pairing::PollConnectReply("r3"), "denied");
    EXPECT_EQ(ApproveRequest("../r3", "w1").kind(), base::ErrorKind::Invalid);

    std::vector<std::string> left;
    for (const auto& file : std::filesystem::directory_iterator(Folder("connect")))
        left.push_back(file.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"r1.rep.json", "r1.req.json", "r2.req.json", "r3.rep.json",
                                              "r3.req.json"}));  // no temporary file stays behind
}

}  // namespace
}  // namespace satchel
