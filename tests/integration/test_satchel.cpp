// The real satchel program against a temporary data folder: its commands for
// scripts, the game's connect (through wyrmstrike-cli) approved, denied and
// watched, the registry shared with another process under the lock, and the
// window's single instance.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "base/json_members.h"
#include "config/config.h"
#include "platform/files.h"
#include "platform/instance_channel.h"
#include "tests/integration/devnet_harness.h"
#include "tests/support/temp_data_folder.h"
#include "tests/support/wallet_files.h"
#include "wallet/mnemonic.h"
#include "wallet/pairing/connect.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/pairing/registry.h"

extern char** environ;

namespace {

using namespace testing_support;
using Json = nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kSatchel = WYRM_SATCHEL_BIN;
constexpr const char* kCli = WYRM_CLI_BIN;
constexpr const char* kChannel = "OrbweaveSatchelShell";

struct Ran {
    int rc = -1;  // -1: killed after the time limit
    std::string out, err;
};

std::vector<char*> Argv(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Runs a program to its end with `input` on its standard input; killed when
// it outlives `limit` (a window that should have handed over to another).
Ran RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input = "",
               std::chrono::milliseconds limit = 60s) {
    int in[2], out[2], err[2];
    Ran ran;
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) return ran;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = -1;
    std::vector<char*> argv = Argv(program, args);
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned == 0 && !input.empty()) (void)!::write(in[1], input.data(), input.size());
    ::close(in[1]);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&ran.out, &ran.err};
    int open = 2;
    while (spawned == 0 && open > 0 && std::chrono::steady_clock::now() < deadline) {
        if (::poll(fds, 2, 100) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    ::close(out[0]);
    ::close(err[0]);
    if (spawned != 0) return ran;
    if (open > 0) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ran.rc = open > 0 ? -1 : ExitCode(status);
    return ran;
}

// Starts a program in the background, its output discarded.
pid_t Start(const std::string& program, const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    std::vector<char*> argv = Argv(program, args);
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Sends `signal` and waits for the end; the exit code, or -1.
int Stop(pid_t pid, int signal) {
    ::kill(pid, signal);
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return ExitCode(status);
        std::this_thread::sleep_for(10ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

bool Alive(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class SatchelProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A window started by any test draws nowhere, display or not.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // No platform host unless a test starts a devnet: nothing listens on port 1.
        ::setenv("ORBWEAVE_DEVNET_PORT", "1", 1);
    }
    void TearDown() override {
        if (window_ > 0) Stop(window_, SIGTERM);
    }

    Ran Satchel(const std::vector<std::string>& args, const std::string& input = "") {
        return RunProgram(kSatchel, args, input);
    }

    // A new wallet (new words unless `words` are given); its id.
    std::string Create(const std::string& name, const std::string& words = "") {
        std::vector<std::string> args{"create", "--name", name};
        if (!words.empty()) args.insert(args.end(), {"--mnemonic", words});
        const Ran made = Satchel(args);
        EXPECT_EQ(made.rc, 0) << made.err;
        return FirstLine(made.out);
    }

    // The Satchel window, running until the test ends; ready once it answers
    // on its channel.
    void StartWindow() {
        window_ = Start(kSatchel, {});
        ASSERT_GT(window_, 0);
        for (int i = 0; i < 500 && !platform::RaiseRunningInstance(kChannel); ++i) std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(platform::InstanceRunning(kChannel));
    }

    // The wallet the game (wyrmstrike-cli, from its folder) is bound to.
    std::string BoundWallet() const {
        std::error_code ec;
        for (const auto& file : std::filesystem::directory_iterator(temp_.data() + "/binds", ec))
            return base::StringMember(wallet::pairing::ReadJsonFile(file.path().string()), "wallet_id");
        return {};
    }

    std::string Path(const std::string& name) const { return temp_.data() + "/" + name; }

    TempDataFolder temp_;
    pid_t window_ = -1;
};

TEST_F(SatchelProgramTest, CommandsForScripts) {
    const std::string main = Create("Main", kTestMnemonic);
    const Ran fresh = Satchel({"create"});
    ASSERT_EQ(fresh.rc, 0) << fresh.err;
    const std::string other = FirstLine(fresh.out);
    EXPECT_EQ(fresh.out, other + "\n");  // the id alone: new words are never printed unasked
    const std::string words =
        base::StringMember(wallet::pairing::ReadJsonFile(Path("wallets/" + other + "/wallet.json")), "mnemonic");
    EXPECT_TRUE(wallet::ValidateMnemonic(words));
    struct stat st {};
    ASSERT_EQ(::stat(Path("wallets/" + other + "/wallet.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const Json list = Json::parse(Satchel({"list"}).out, nullptr, false);
    ASSERT_TRUE(list.is_object());
    EXPECT_EQ(list["active"], other);  // the newest wallet is the active one
    ASSERT_EQ(list["wallets"].size(), 2u);
    EXPECT_EQ(list["wallets"][0]["id"], main);
    EXPECT_EQ(list["wallets"][0]["name"], "Main");
    EXPECT_EQ(list["wallets"][0]["address"], kTestReceive0);
    EXPECT_EQ(list["wallets"][1]["name"], "Wallet 2");

    EXPECT_EQ(Satchel({"address", "--wallet", main}).out, std::string(kTestReceive0) + "\n");
    EXPECT_EQ(Satchel({"address"}).out, list["wallets"][1]["address"].get<std::string>() + "\n");

    // With the platform host out of reach the name is still the wallet's.
    const Ran named = Satchel({"paymail", " @Ann@elsewhere.example", "--wallet", main});
    EXPECT_EQ(named.rc, 1);
    EXPECT_NE(named.err.find("the name is set in this wallet, but the platform host refused it"), std::string::npos)
        << named.err;
    EXPECT_EQ(named.out, "ann@" + config::GetConfig().paymailDomain + "\n");
    EXPECT_EQ(wallet::pairing::ReadJsonFile(Path("wallets/" + main + "/wallet.json"))["paymail"], "ann");
    EXPECT_EQ(wallet::pairing::ReadJsonFile(Path("orbweave_paymail.json"))["names"]["ann"]["pubkey"], kTestIdentityKey);
    const Ran taken = Satchel({"paymail", "ann"});  // the active wallet has another identity
    EXPECT_EQ(taken.rc, 1);
    EXPECT_NE(taken.err.find("is already taken"), std::string::npos) << taken.err;
    EXPECT_FALSE(wallet::pairing::ReadJsonFile(Path("wallets/" + other + "/wallet.json")).contains("paymail"));

    // Words from standard input stay out of the process list.
    const Ran piped = Satchel({"create", "--mnemonic", "-"}, std::string(kTestMnemonic) + "\n");
    ASSERT_EQ(piped.rc, 0) << piped.err;
    EXPECT_EQ(Satchel({"address"}).out, std::string(kTestReceive0) + "\n");

    // Asked for, new words are shown once, and they are the wallet's.
    const Ran shown = Satchel({"create", "--show-words"});
    ASSERT_EQ(shown.rc, 0) << shown.err;
    const std::string id = FirstLine(shown.out);
    EXPECT_EQ(shown.out, id + "\n" +
                             base::StringMember(wallet::pairing::ReadJsonFile(Path("wallets/" + id + "/wallet.json")),
                                                "mnemonic") +
                             "\n");
}

// On a devnet: the paymail name reaches the platform's identity directory, the
// faucet pays the wallet, and the balance shows it.
TEST_F(SatchelProgramTest, NetworkCommandsOnTheDevnet) {
    devnet_test::Devnet devnet;
    const base::Result<void> started = devnet.Start({"--block-seconds", "0"});
    ASSERT_TRUE(started.ok()) << started.message();
    // Every program of the devnet profile trusts the CA in the data folder.
    platform::MakeFolders(Path("devnet"));
    std::string ca;
    ASSERT_TRUE(platform::ReadWholeFile(devnet.state() + "/ca.pem", &ca));
    WriteTextFile(Path("devnet/ca.pem"), ca);
    ::setenv("ORBWEAVE_DEVNET_PORT", std::to_string(devnet.port()).c_str(), 1);

    const std::string id = Create("Main", kTestMnemonic);
    const Ran named = Satchel({"paymail", "bob"});
    ASSERT_EQ(named.rc, 0) << named.err;
    const Json entry = devnet.Get("/api/bsvalias/id/bob@" + config::GetConfig().paymailDomain).Json();
    EXPECT_EQ(entry.value("pubkey", ""), kTestIdentityKey);

    const Ran funded = Satchel({"fund", "50000", "--wallet", id});
    ASSERT_EQ(funded.rc, 0) << funded.err;
    EXPECT_EQ(FirstLine(funded.out).size(), 64u);
    const Ran balance = Satchel({"balance"});
    ASSERT_EQ(balance.rc, 0) << balance.err;
    EXPECT_EQ(Json::parse(balance.out, nullptr, false), (Json{{"address", kTestReceive0}, {"sats", 50000}}));
    EXPECT_EQ(Satchel({"fund", "0"}).rc, 2);
    EXPECT_EQ(Satchel({"fund", "12x"}).rc, 2);
}

TEST_F(SatchelProgramTest, ExitCodesAndComplaints) {
    Create("Main", kTestMnemonic);
    const struct {
        std::vector<std::string> args;
        int rc;
    } cases[] = {
        {{"frobnicate"}, 2},
        {{"create", "--mnemonic", "abandon abandon"}, 2},
        {{"create", "--mnemonic", kTestMnemonic, "--show-words"}, 2},
        {{"create", "--name"}, 2},
        {{"list", "extra"}, 2},
        {{"paymail"}, 2},
        {{"approve", "--timeout", "soon"}, 2},
        {{"deny", "--wallet", "w1"}, 2},
        {{"watch"}, 2},
        {{"address", "--wallet", "w404"}, 1},
        {{"paymail", "!!!"}, 1},
        {{"approve", "--timeout", "0"}, 1},  // nobody asked
        {{"deny", "--timeout", "0"}, 1},
    };
    for (const auto& c : cases) {
        const Ran ran = Satchel(c.args);
        EXPECT_EQ(ran.rc, c.rc) << c.args[0] << " " << ran.err;
        EXPECT_EQ(ran.out, "") << c.args[0];
        EXPECT_EQ(ran.err.rfind("satchel: ", 0), 0u) << ran.err;
        EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    }
}

// The game's connect, approved and then denied in Satchel, while Satchel's
// window runs: the game raises it rather than starting another.
TEST_F(SatchelProgramTest, ApproveAndDenyTheGamesConnect) {
    const std::string first = Create("First", kTestMnemonic);
    Create("Second");  // two wallets: the game starts unbound
    StartWindow();

    Ran approved;
    std::thread approver([&] { approved = Satchel({"approve", "--wallet", first, "--timeout", "30"}); });
    const Ran connected = RunProgram(kCli, {"connect"});
    approver.join();
    EXPECT_EQ(approved.rc, 0) << approved.err;
    EXPECT_EQ(connected.out, "success\n") << connected.err;
    EXPECT_EQ(connected.rc, 0);
    EXPECT_EQ(BoundWallet(), first);

    EXPECT_EQ(RunProgram(kCli, {"unbind"}).out, "success\n");
    Ran denied;
    std::thread denier([&] { denied = Satchel({"deny", "--timeout", "30"}); });
    const Ran refused = RunProgram(kCli, {"connect"});
    denier.join();
    EXPECT_EQ(denied.rc, 0) << denied.err;
    EXPECT_EQ(refused.out, "error: connect denied in Satchel.\n");
    EXPECT_EQ(refused.rc, 1);
    EXPECT_EQ(BoundWallet(), "");
    EXPECT_TRUE(Alive(window_));
}

TEST_F(SatchelProgramTest, WatchApprovesEveryRequestUntilStopped) {
    Create("First", kTestMnemonic);
    const std::string second = Create("Second");
    StartWindow();
    const pid_t watcher = Start(kSatchel, {"watch", "--approve"});  // with the active wallet
    ASSERT_GT(watcher, 0);
    for (int round = 0; round < 2; ++round) {
        const Ran connected = RunProgram(kCli, {"connect"});
        EXPECT_EQ(connected.out, "success\n") << connected.err;
        EXPECT_EQ(BoundWallet(), second);
        EXPECT_EQ(RunProgram(kCli, {"unbind"}).rc, 0);
    }
    EXPECT_EQ(Stop(watcher, SIGTERM), 0);
}

// Many creates by satchel processes and appends by this process, all under
// the registry lock: every entry survives.
TEST_F(SatchelProgramTest, RegistrySharedUnderTheLockLosesNoEntry) {
    constexpr int kCreates = 8, kAppends = 40;
    std::vector<std::string> created[2];
    std::vector<std::thread> creators;
    for (int t = 0; t < 2; ++t)
        creators.emplace_back([&, t] {
            for (int i = 0; i < kCreates; ++i) created[t].push_back(Create("c" + std::to_string(t)));
        });
    for (int i = 0; i < kAppends; ++i) {
        {
            wallet::pairing::RegistryGuard guard;
            Json registry = wallet::pairing::LoadRegistry();
            registry["wallets"].push_back({{"id", "t" + std::to_string(i)}, {"name", "test"}});
            ASSERT_TRUE(wallet::pairing::SaveRegistry(registry));
        }
        std::this_thread::sleep_for(5ms);
    }
    for (std::thread& t : creators) t.join();

    std::set<std::string> listed;
    const Json registry = wallet::pairing::ReadJsonFile(Path("wallets.json"));
    for (const Json& entry : registry["wallets"]) listed.insert(entry["id"]);
    EXPECT_EQ(listed.size(), 2u * kCreates + kAppends);
    for (const auto& ids : created)
        for (const std::string& id : ids) {
            EXPECT_TRUE(listed.count(id)) << id;
            EXPECT_TRUE(wallet::ValidateMnemonic(
                base::StringMember(wallet::pairing::ReadJsonFile(Path("wallets/" + id + "/wallet.json")), "mnemonic")))
                << id;
        }
}

TEST_F(SatchelProgramTest, RunningWindowIsRaisedNotStartedAgain) {
    // A stand-in `satchel` beside the game that records being started.
    const std::string game = temp_.root() + "/game", marker = temp_.root() + "/started";
    WriteTextFile(game + "/satchel", "#!/bin/sh\ntouch " + marker + "\n");
    ::chmod((game + "/satchel").c_str(), 0755);

    StartWindow();
    EXPECT_TRUE(wallet::pairing::LaunchSatchel(game));
    const Ran second = RunProgram(kSatchel, {}, "", 10s);
    EXPECT_EQ(second.rc, 0) << second.err;  // handed over to the first and left
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(platform::PathExists(marker));
    EXPECT_TRUE(Alive(window_));

    EXPECT_EQ(Stop(window_, SIGTERM), 0);
    window_ = -1;
    EXPECT_FALSE(platform::InstanceRunning(kChannel));
    EXPECT_TRUE(wallet::pairing::LaunchSatchel(game));  // with no window, the program is started
    for (int i = 0; i < 300 && !platform::PathExists(marker); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(platform::PathExists(marker));
}

}  // namespace
