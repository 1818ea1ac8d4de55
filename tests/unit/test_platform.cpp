// Files replaced whole, the single-instance channel and detached starts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/instance_channel.h"
#include "platform/process.h"
#include "tests/support/temp_data_folder.h"

namespace {

using testing_support::TempDataFolder;

// Tests three platform helpers inside a throwaway TempDataFolder. The first checks whole-file
// replacement with WriteFileAtomically, read back with ReadWholeFile. The second checks the named
// single-instance channel: one ClaimInstance holder receives queued request lines from later
// starts. The third checks StartDetached running a program in a chosen working folder. The channel
// test releases every claim it takes.
TEST(Files, AtomicWriteReplacesWholeWithTheGivenMode) {
    TempDataFolder temp;
    const std::string path = temp.root() + "/doc.json";
    ASSERT_TRUE(platform::WriteFileAtomically(path, "first", 0644));
    // The second write is longer and asks for a different mode. The checks below show that both
    // the text and the permission bits come from this write, not from the earlier file.
    ASSERT_TRUE(platform::WriteFileAtomically(path, "second, longer", 0600));
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(path, &text));
    EXPECT_EQ(text, "second, longer");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp.root())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);  // no temporary file left behind
    EXPECT_FALSE(platform::WriteFileAtomically(temp.root() + "/missing/doc.json", "x", 0644));
}

TEST(InstanceChannel, FirstHolderIsRaisedByLaterStarts) {
    TempDataFolder temp;
    const std::string name = "WyrmTestShell";
    EXPECT_FALSE(platform::InstanceRunning(name));
    EXPECT_FALSE(platform::RaiseRunningInstance(name));
    platform::InstanceChannel first, second;
    ASSERT_TRUE(platform::ClaimInstance(name, first));
    EXPECT_FALSE(platform::ClaimInstance(name, second));
    EXPECT_TRUE(platform::InstanceRunning(name));
    ASSERT_TRUE(platform::RaiseRunningInstance(name));
    // A plain raise arrives as the single line "raise". Taking drains the queue, so the next take
    // returns nothing.
    EXPECT_EQ(platform::TakeInstanceRequests(first), std::vector<std::string>{"raise"});
    EXPECT_TRUE(platform::TakeInstanceRequests(first).empty());
    // A start with something to hand over sends its own line, one per start.
    ASSERT_TRUE(platform::HandOverToRunningInstance(name, "watch " + std::string(64, 'b') + " 8"));
    // With no payload the hand-over sends the same "raise" line. Lines come out in the order the
    // starts sent them.
    ASSERT_TRUE(platform::HandOverToRunningInstance(name));
    EXPECT_EQ(platform::TakeInstanceRequests(first),
              (std::vector<std::string>{"watch " + std::string(64, 'b') + " 8", "raise"}));
    platform::ReleaseInstance(first);
    EXPECT_FALSE(platform::InstanceRunning(name));
    ASSERT_TRUE(platform::ClaimInstance(name, second));  // a restart after the holder is gone
    platform::ReleaseInstance(second);
}

TEST(Process, StartsDetachedInTheGivenFolder) {
    TempDataFolder temp;
    const std::string out = temp.root() + "/pwd.txt";
    // The shell writes to a .part file and renames it, so the polling below never reads a
    // half-written result.
    ASSERT_TRUE(platform::StartDetached("/bin/sh", {"-c", "pwd > " + out + ".part && mv " + out + ".part " + out},
                                        temp.root()));
    std::string text;
    // Polls up to 200 times with 10 ms sleeps, about two seconds, for the detached child to
    // finish.
    for (int i = 0; i < 200 && !platform::ReadWholeFile(out, &text); ++i) ::usleep(10000);
    EXPECT_EQ(text, temp.root() + "\n");
    EXPECT_FALSE(platform::StartDetached(temp.root() + "/no-such-program", {}, temp.root()));
}

}  // namespace
