// The real wyrmstrike program under the offscreen platform, in a temporary
// data folder: it starts up to its event loop, and a second start hands over
// to the first and leaves with 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/instance_channel.h"
#include "tests/support/temp_data_folder.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr const char* kGame = WYRM_GAME_BIN;
constexpr const char* kChannel = "OrbweaveWyrmstrikeShell";

pid_t StartGame() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char* argv[] = {const_cast<char*>(kGame), nullptr};
    pid_t pid = -1;
    return ::posix_spawn(&pid, kGame, nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

// The exit code, or -1 when the program did not end in time or did not exit.
int WaitExit(pid_t pid, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

template <class Condition>
bool Within(std::chrono::milliseconds limit, Condition condition) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TEST(GameProgram, StartsOnceAndASecondStartHandsOver) {
    testing_support::TempDataFolder temp;
    const std::string uiFile = temp.data() + "/wyrmstrike_ui.json";
    const pid_t first = StartGame();
    ASSERT_GT(first, 0);
    // Running its event loop: the channel is held and the window's place is written.
    ASSERT_TRUE(Within(20s, [&] { return platform::InstanceRunning(kChannel) && platform::PathExists(uiFile); }));

    const pid_t second = StartGame();
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitExit(second, 20s), 0);
    EXPECT_EQ(::kill(first, 0), 0) << "the first game keeps running";

    ::kill(first, SIGTERM);
    EXPECT_NE(WaitExit(first, 10s), 0);  // ended by the signal
    EXPECT_FALSE(platform::InstanceRunning(kChannel));
}

}  // namespace
