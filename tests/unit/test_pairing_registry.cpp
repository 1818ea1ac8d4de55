// The wallet registry, its cross-process lock, migration and the binding.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/sinks.h"
#include "tests/support/temp_data_folder.h"
#include "wallet/pairing/binding.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/pairing/registry.h"

namespace wallet::pairing {
namespace {

using testing_support::TempDataFolder;
using Json = nlohmann::json;

// ASSERT_TRUE inside a void helper only returns from the helper, and the calling test carries on
// after a failed write.
void WriteText(const std::string& path, const std::string& text) {
    platform::MakeFolders(platform::ParentFolder(path));
    ASSERT_TRUE(platform::WriteFileAtomically(path, text, 0644));
}

TEST(Registry, SanitizedKeys) {
    // Letters are lowered and every other character becomes "_": "." gives "_", the two bytes of
    // "é" give "__", and an empty key gives "default".
    EXPECT_EQ(SanitizeKey("/home/ann/Games/Wyrm Strike"), "_home_ann_games_wyrm_strike");
    EXPECT_EQ(SanitizeKey("."), "_");
    EXPECT_EQ(SanitizeKey(""), "default");
    EXPECT_EQ(SanitizeKey("caf\xc3\xa9"), "caf__");
    const std::string longPath = "/" + std::string(100, 'a') + "/" + std::string(28, 'B');
    // The sanitised path is 130 characters ("_", 100 a, "_", 28 b); only the last 96 are kept: 67
    // a, "_" and 28 b.
    EXPECT_EQ(SanitizeKey(longPath), std::string(67, 'a') + "_" + std::string(28, 'b'));
}

TEST(Registry, BrokenRegistriesLoadEmptyAndKeepOtherMembers) {
    TempDataFolder temp;
    const std::string path = temp.data() + "/wallets.json";
    const struct {
        const char* text;
        Json expected;
    } cases[] = {
        {"[1, 2]", {{"wallets", Json::array()}}},
        {"{\"wallets\": \"x\", \"active\": \"w1\"}", {{"wallets", Json::array()}, {"active", "w1"}}},
        {"{\"wallets\": [", {{"wallets", Json::array()}}},
    };
    for (const auto& c : cases) {
        WriteText(path, c.text);
        RegistryGuard guard;
        // A registry that is not an object loads empty, a non-array "wallets" is replaced while
        // other members such as "active" survive, and cut-off JSON or a missing file also loads
        // empty. Each load runs under a RegistryGuard, as every registry use here does.
        EXPECT_EQ(LoadRegistry(), c.expected) << c.text;
    }
    std::filesystem::remove(path);
    RegistryGuard guard;
    EXPECT_EQ(LoadRegistry(), (Json{{"wallets", Json::array()}}));
}

TEST(Registry, ListsUnderTheIdWhenTheNameIsMissing) {
    TempDataFolder temp;
    WriteText(temp.data() + "/wallets.json",
              R"({"wallets": [{"id": "w1", "name": "Main"}, {"id": "w2"}, {"id": "w3", "name": ""},
                               {"id": "", "name": "ghost"}, "junk"]})");
    const std::vector<std::pair<std::string, std::string>> expected = {{"w1", "Main"}, {"w2", "w2"}, {"w3", "w3"}};
    // An entry with no name or an empty name is listed under its id; an entry with an empty id and
    // one that is not an object are dropped.
    EXPECT_EQ(ListWallets(), expected);
    EXPECT_EQ(WalletDisplayName("w1"), "Main");
    // An id not in the registry is shown as itself.
    EXPECT_EQ(WalletDisplayName("w9"), "w9");
}

// Two processes appending under the lock never lose an entry.
TEST(Registry, LockOrdersTwoProcesses) {
    TempDataFolder temp;
    constexpr int kEach = 40;
    // Each append is a read-modify-write under the guard; without the guard two processes could
    // read the same list and one save would drop the other's entry, leaving fewer than 80.
    auto append = [](const std::string& who) {
        for (int i = 0; i < kEach; ++i) {
            RegistryGuard guard;
            Json registry = LoadRegistry();
            registry["wallets"].push_back({{"id", who + std::to_string(i)}});
            SaveRegistry(registry);
        }
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        append("c");
        ::_exit(0);
    }
    append("p");
    int status = 0;
    ::waitpid(child, &status, 0);
    RegistryGuard guard;
    EXPECT_EQ(LoadRegistry()["wallets"].size(), 2u * kEach);
}

TEST(Registry, LegacyWalletMigratesOnlyIntoAnEmptyRegistry) {
    TempDataFolder temp;
    const std::string legacy = temp.data() + "/orbweave_satchel.json";
    WriteText(legacy, R"({"recv": 0})");
    // The legacy single-wallet file moves into a new registry entry named "Wallet 1", made active,
    // with an id starting with 'w'.
    MigrateLegacyWallet();
    EXPECT_FALSE(platform::PathExists(legacy));
    Json registry = ReadJsonFile(temp.data() + "/wallets.json");
    ASSERT_EQ(registry["wallets"].size(), 1u);
    const std::string id = registry["wallets"][0]["id"];
    EXPECT_EQ(registry["wallets"][0]["name"], "Wallet 1");
    EXPECT_EQ(registry["active"], id);
    EXPECT_EQ(id[0], 'w');
    std::string moved;
    const std::string target = temp.data() + "/wallets/" + id + "/wallet.json";
    EXPECT_TRUE(platform::ReadWholeFile(target, &moved));
    EXPECT_EQ(moved, R"({"recv": 0})");
    // Written 0644 above, it now holds the words as Satchel keeps them.
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The wallet file is readable by its owner only, and its folder the same.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(platform::ParentFolder(target).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    WriteText(legacy, R"({"recv": 1})");  // the registry is no longer empty: left alone
    MigrateLegacyWallet();
    EXPECT_TRUE(platform::PathExists(legacy));
    EXPECT_EQ(ReadJsonFile(temp.data() + "/wallets.json")["wallets"].size(), 1u);
}

// Ids that would lead out of the wallets folder, wherever they are read.
constexpr const char* kBadIds[] = {"../w1", "w1/../../etc", "..", ".", "a/b", "a\\b", "w\n1", " ", "w\x7f"};

TEST(Registry, IdsThatAreNotPlainNamesAreNotListed) {
    for (const char* bad : kBadIds) {
        TempDataFolder temp;
        // A bad id beside a good one is simply left out of the list.
        WriteText(temp.data() + "/wallets.json", Json{{"wallets", {{{"id", bad}}, {{"id", "w1"}}}}}.dump());
        const auto listed = ListWallets();
        ASSERT_EQ(listed.size(), 1u) << bad;
        EXPECT_EQ(listed[0].first, "w1");

        WriteText(temp.data() + "/wallets.json", Json{{"wallets", {{{"id", bad}}}}}.dump());
        // With the bad id as the only wallet, start-up neither binds to it nor writes a bind file.
        InitAppBinding("/games/a", "Wyrmstrike");  // the only wallet, but not one to bind to
        EXPECT_EQ(BoundWalletId(), "") << bad;
        EXPECT_FALSE(platform::PathExists(BindFilePath())) << bad;
    }
}

TEST(Binding, AnIdThatIsNotAPlainNameIsNoBinding) {
    for (const char* bad : kBadIds) {
        TempDataFolder temp;
        WriteText(temp.data() + "/wallets.json", R"({"wallets": [{"id": "w1"}, {"id": "w2"}]})");
        InitAppBinding("/games/a", "Wyrmstrike");
        // The bind file is written directly with the bad id; the next InitAppBinding rejects it,
        // logs exactly one line, and falls back to the legacy wallet path.
        WriteText(BindFilePath(), Json{{"app", "Wyrmstrike"}, {"wallet_id", bad}}.dump());
        std::vector<std::string> logged;
        platform::SetLogSink([&](const std::string& line) { logged.push_back(line); });
        InitAppBinding("/games/a", "Wyrmstrike");
        platform::SetLogSink(nullptr);
        EXPECT_EQ(BoundWalletId(), "") << bad;
        EXPECT_EQ(ReadBinding(), "") << bad;
        EXPECT_EQ(WalletFilePath(), temp.data() + "/orbweave_satchel.json") << bad;
        ASSERT_EQ(logged.size(), 1u) << bad;
        EXPECT_NE(logged[0].find("not a plain name"), std::string::npos) << logged[0];
    }
}

TEST(Binding, StartUpBindsToTheOnlyWallet) {
    for (const bool twoWallets : {false, true}) {
        TempDataFolder temp;
        WriteText(temp.data() + "/wallets.json",
                  twoWallets ? R"({"wallets": [{"id": "w1"}, {"id": "w2"}]})" : R"({"wallets": [{"id": "w1"}]})");
        InitAppBinding("/opt/Wyrm Strike", "Wyrmstrike");
        // The bind file name is SanitizeKey of the instance path: "/opt/Wyrm Strike" becomes
        // "_opt_wyrm_strike".
        const std::string bindFile = temp.data() + "/binds/_opt_wyrm_strike.json";
        EXPECT_EQ(BindFilePath(), bindFile);
        if (twoWallets) {
            EXPECT_FALSE(platform::PathExists(bindFile));
            EXPECT_EQ(BoundWalletId(), "");
            EXPECT_EQ(WalletFilePath(), temp.data() + "/orbweave_satchel.json");
            continue;
        }
        EXPECT_EQ(ReadJsonFile(bindFile),
                  (Json{{"app", "Wyrmstrike"}, {"instance", "/opt/Wyrm Strike"}, {"wallet_id", "w1"}}));
        EXPECT_EQ(ReadBinding(), "w1");
        EXPECT_EQ(WalletFilePath(), temp.data() + "/wallets/w1/wallet.json");
    }
}

TEST(Binding, WrittenBindingWinsAndRemovalUnbinds) {
    TempDataFolder temp;
    WriteText(temp.data() + "/wallets.json", R"({"wallets": [{"id": "w1"}, {"id": "w2"}]})");
    // An empty app name is replaced with "App".
    InitAppBinding("/games/a", "");
    EXPECT_EQ(AppName(), "App");
    WriteBinding("w2");
    EXPECT_EQ(ReadBinding(), "w2");
    InitAppBinding("/games/a", "Wyrmstrike");  // the next start reads it back
    EXPECT_EQ(BoundWalletId(), "w2");
    WriteText(BindFilePath(), "{\"wallet_id\": ");  // half-written by someone else: unbound
    EXPECT_EQ(ReadBinding(), "");
    // RemoveBinding deletes the bind file and clears the bound id held in memory.
    RemoveBinding();
    EXPECT_FALSE(platform::PathExists(BindFilePath()));
    EXPECT_EQ(BoundWalletId(), "");
}

}  // namespace
}  // namespace wallet::pairing
