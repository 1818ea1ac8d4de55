// Pairing with Satchel: the request and reply files, the binding the reply
// leaves, the wallet it loads, and starting or raising Satchel.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "base/result.h"
#include "platform/instance_channel.h"
#include "platform/sinks.h"
#include "tests/support/temp_data_folder.h"
#include "tests/support/wallet_files.h"
#include "wallet/pairing/binding.h"
#include "wallet/pairing/connect.h"
#include "wallet/wallet_file.h"

namespace wallet::pairing {
namespace {

using namespace testing_support;
using Json = nlohmann::json;

// A data folder with two wallets, so the game starts unbound.
class ConnectTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddWallet("w1", HdWallet("ann"));
        AddWallet("w2", HdWallet());
        // Both wallets are added before InitAppBinding because a start-up that finds exactly one
        // wallet binds to it at once; with two, the binding stays empty until a connect reply
        // names one.
        InitAppBinding(temp_.root() + "/game", "Wyrmstrike");
        // Each logged line carries its own trailing newline, so appending them gives one
        // searchable text, and tests look for whole messages ending in "\n".
        platform::SetLogSink([this](const std::string& line) { log_ += line; });
        // A short poll interval keeps ConnectSatchel's wait loop fast; options_.polls, set in some
        // tests, bounds how many polls it makes before giving up.
        options_.interval = std::chrono::milliseconds(5);
        options_.programFolder = temp_.root() + "/game";  // no satchel there
    }
    void TearDown() override {
        // The sink captures this fixture, so it is cleared before the fixture is destroyed;
        // otherwise a later log line would write into a dead log_.
        platform::SetLogSink(nullptr);
        // ConnectSatchel can leave a wallet loaded in the process-wide state, so it is unloaded
        // under WalletMutex, the same lock the other tests take around ProcessWallet.
        std::lock_guard<std::mutex> lock(WalletMutex());
        UnloadWallet(ProcessWallet());
    }

    // Answers the first unanswered connect request with `reply`, as Satchel would.
    std::thread Satchel(const std::string& reply) {
        // The thread checks the connect folder up to 2000 times, 2 ms apart, and answers one
        // request at most. If none appears it ends quietly, so join never hangs.
        return std::thread([reply, folder = temp_.data() + "/connect"] {
            for (int i = 0; i < 2000; ++i) {
                std::error_code ec;
                // The error_code overload yields an empty loop while the connect folder does not
                // yet exist, instead of throwing before the first request is written.
                for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
                    const std::string name = entry.path().filename().string();
                    // ".req.json" is 9 characters, so shorter names cannot carry it. Stripping it
                    // gives the id: "abc.req.json" becomes "abc" and the reply path becomes
                    // "abc.rep.json".
                    if (name.size() < 9 || name.substr(name.size() - 9) != ".req.json") continue;
                    const std::string replyPath = folder + "/" + name.substr(0, name.size() - 9) + ".rep.json";
                    if (platform::PathExists(replyPath)) continue;  // answered before
                    WriteTextFile(replyPath, reply);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }

    // Writes a fresh request, puts the reply file beside it before polling, and returns the status
    // string PollConnectReply gives on its first read: "ok", "denied" or "pending".
    std::string ReplyFor(const std::string& text) {
        const std::string id = WriteConnectRequest();
        WriteTextFile(temp_.data() + "/connect/" + id + ".rep.json", text);
        return PollConnectReply(id);
    }

    TempDataFolder temp_;
    ConnectOptions options_;
    std::string log_;
};

TEST_F(ConnectTest, ApprovedReplyBindsAndLoadsTheWallet) {
    std::thread satchel = Satchel(R"({"ok": true, "wallet_id": "w1"})");
    // ConnectSatchel writes a request and polls until the helper thread answers it, then writes
    // the binding and loads w1.
    EXPECT_TRUE(ConnectSatchel(options_).ok());
    satchel.join();
    EXPECT_EQ(ReadBinding(), "w1");
    EXPECT_TRUE(IsSatchelConnected());
    EXPECT_NE(log_.find("Waiting for Satchel to approve this app...\n"), std::string::npos);
    EXPECT_NE(log_.find("Connected to Satchel wallet ann\n"), std::string::npos);  // named after its paymail

    // Bound and loadable: the next connect asks nothing.
    const size_t requests = std::distance(std::filesystem::directory_iterator(temp_.data() + "/connect"), {});
    // If the second connect had written a request, the connect folder would hold one more entry;
    // equal counts show it returned on the existing binding alone.
    EXPECT_TRUE(ConnectSatchel(options_).ok());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_.data() + "/connect"), {}), requests);
}

TEST_F(ConnectTest, RequestFileNamesTheApp) {
    const std::string id = WriteConnectRequest();
    ASSERT_FALSE(id.empty());
    const Json request = ReadJsonFile(temp_.data() + "/connect/" + id + ".req.json");
    EXPECT_EQ(request["app"], "Wyrmstrike");
    EXPECT_EQ(request["id"], id);
    EXPECT_EQ(request["instance"], temp_.root() + "/game");
    EXPECT_TRUE(request["ts"].is_number_integer());
    // A request with no reply file beside it reads as pending, not denied.
    EXPECT_EQ(PollConnectReply(id), "pending");
}

TEST_F(ConnectTest, RepliesThatDoNotApprove) {
    const struct {
        const char* reply;
        const char* status;
    } cases[] = {
        {R"({"ok": false, "wallet_id": "w1"})", "denied"},
        {R"({"ok": "yes", "wallet_id": "w1"})", "denied"},
        {R"({"wallet_id": "w1"})", "denied"},
        {"", "denied"},
        {R"({"ok": true, "wallet_)", "denied"},
        {R"({"ok": true, "wallet_id": 7})", "denied"},
        {R"({"ok": true})", "ok"},  // approved, the old binding stays
    };
    // Each case writes a new request through ReplyFor. Only a boolean true approves; a string
    // "yes", a missing or non-string id, an empty file and cut-off JSON all deny. Approval without
    // a wallet_id binds nothing, so the binding is still empty afterwards.
    for (const auto& c : cases) EXPECT_EQ(ReplyFor(c.reply), c.status) << c.reply;
    EXPECT_EQ(ReadBinding(), "");
    // An empty id reads as denied rather than pending.
    EXPECT_EQ(PollConnectReply(""), "denied");
}

TEST_F(ConnectTest, WalletIdsThatAreNotPlainNamesAreRefused) {
    for (const char* id : {"../w1", "w1/..", "a/b", "a\\\\b", "   ", "w\\u0001", "..", "."}) {
        EXPECT_EQ(ReplyFor(std::string(R"({"ok": true, "wallet_id": ")") + id + "\"}"), "denied") << id;
        EXPECT_EQ(ReadBinding(), "") << id;
    }
    EXPECT_NE(log_.find("not a plain name"), std::string::npos);
    // After every refusal, a plain id still binds, so the refusals left no state that blocks a
    // later approval.
    EXPECT_EQ(ReplyFor(R"({"ok": true, "wallet_id": "w2"})"), "ok");
    EXPECT_EQ(ReadBinding(), "w2");
}

TEST_F(ConnectTest, DeniedTimedOutAndUnloadable) {
    std::thread satchel = Satchel(R"({"ok": false})");
    base::Result<void> connected = ConnectSatchel(options_);
    // An explicit "ok": false reply ends the wait early with a Refused result.
    EXPECT_EQ(connected.kind(), base::ErrorKind::Refused);
    EXPECT_EQ(connected.message(), "connect denied in Satchel.");
    satchel.join();

    // With only three polls and no thread answering, the connect gives up with Unavailable.
    options_.polls = 3;
    connected = ConnectSatchel(options_);
    EXPECT_EQ(connected.kind(), base::ErrorKind::Unavailable);
    EXPECT_EQ(connected.message(), "Satchel did not approve in time. Open Satchel and try Connect again.");

    // Satchel() answers the first unanswered request, so without this removal the new thread would
    // answer the stale request and the new connect would never see a reply.
    std::filesystem::remove_all(temp_.data() + "/connect");   // the timed-out request stays unanswered
    satchel = Satchel(R"({"ok": true, "wallet_id": "w9"})");  // a wallet that is not there
    options_.polls = 2000;
    EXPECT_EQ(ConnectSatchel(options_).message(), "approved, but the wallet would not load.");
    satchel.join();
    // The reply wrote the binding before the load failed, and nothing removes it; without a loaded
    // wallet, IsSatchelConnected is false.
    EXPECT_EQ(ReadBinding(), "w9");  // the binding the reply wrote stays
    EXPECT_FALSE(IsSatchelConnected());
}

TEST_F(ConnectTest, UnbindForgetsTheBindingAndTheWallet) {
    WriteBinding("w1");
    // Writing a binding to a wallet that exists is enough for IsSatchelConnected to be true, with
    // no connect round trip.
    ASSERT_TRUE(IsSatchelConnected());
    std::vector<std::string> events;
    platform::SetEventSink([&](const std::string& e) { events.push_back(e); });
    UnbindSatchel();
    UnbindSatchel();  // unbound already: the same outcome
    platform::SetEventSink(nullptr);
    EXPECT_FALSE(IsSatchelConnected());
    EXPECT_EQ(ReadBinding(), "");
    // Each UnbindSatchel call emits one status event, including the call that had nothing to
    // unbind, so there are two identical events.
    EXPECT_EQ(events, std::vector<std::string>(2, "[QX-SATCHEL]\x1fstatus"));
    EXPECT_NE(log_.find("This app is no longer connected to a Satchel wallet.\n"), std::string::npos);
}

TEST_F(ConnectTest, RaisesARunningSatchelInsteadOfStartingIt) {
    platform::InstanceChannel satchel;
    // Claiming the instance name makes this test the running Satchel; LaunchSatchel then sends it
    // "raise" over the channel instead of looking for a program, even though programFolder has
    // none.
    ASSERT_TRUE(platform::ClaimInstance("OrbweaveSatchelShell", satchel));
    EXPECT_TRUE(LaunchSatchel(options_.programFolder));
    EXPECT_EQ(platform::TakeInstanceRequests(satchel), std::vector<std::string>{"raise"});
    platform::ReleaseInstance(satchel);
}

TEST_F(ConnectTest, StartsSatchelFromTheParentFolder) {
    const std::string game = temp_.root() + "/games/wyrm", marker = temp_.root() + "/started";
    platform::MakeFolders(game);
    EXPECT_FALSE(LaunchSatchel(game));  // none beside the game or above it
    // The script writes its working folder to a ".part" file and renames it, so the marker appears
    // only once it is complete and is never read half-written.
    WriteTextFile(temp_.root() + "/games/satchel",
                  "#!/bin/sh\npwd > " + marker + ".part && mv " + marker + ".part " + marker + "\n");
    ::chmod((temp_.root() + "/games/satchel").c_str(), 0755);
    EXPECT_TRUE(LaunchSatchel(game));
    std::string cwd;
    // The started program runs on its own, so the test waits for the marker, up to 300 tries 10 ms
    // apart.
    for (int i = 0; i < 300 && !platform::ReadWholeFile(marker, &cwd); ++i) ::usleep(10000);
    EXPECT_EQ(cwd, game + "\n");  // run in the game's folder
}

// Satchel shares this code but never initialises an app binding. ctest runs
// every test in a process of its own, where no binding has been initialised.
TEST(ConnectOutsideAnApp, IsRefused) {
    TempDataFolder temp;
    // Whether an app binding was initialised is process-wide state, so a run that puts several
    // tests in one process cannot check this case honestly and skips it.
    if (AppBindingInitialized()) GTEST_SKIP() << "an earlier test of this process initialised an app binding";
    EXPECT_EQ(ConnectSatchel().message(), "connect is for apps, not the Satchel vault.");
}

}  // namespace
}  // namespace wallet::pairing
