/*
 * Starts the devnet program as a child process with its stdout or stderr piped back, and reads its
 * first line to learn which port it chose. Devnet owns a temporary state folder made in the
 * constructor and removed in the destructor, which first kills a child still running. Start must
 * run before Url, Get or Post, since port_ stays 0 until then; Start also installs a client
 * configuration aimed at this port and folder. Stop sends a signal and polls waitpid for up to 20
 * s before falling back to SIGKILL. RunDevnet is separate: it runs a one-shot child with exactly
 * the given arguments and collects its standard error.
 */
#include "tests/integration/devnet_harness.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "config/config.h"
#include "net/request.h"
#include "tests/support/devnet_config.h"

extern char** environ;

namespace devnet_test {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kStopTimeout = std::chrono::seconds(20);
// The ready line must begin with this text, with the port number directly after it.
constexpr char kReadyPrefix[] = "listening on https://localhost:";

// Reads the child's first line; empty on time-out or end of output.
std::string ReadFirstLine(int fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        // Waiting at most 100 ms per poll means the deadline is checked at least that often; a
        // time-out or a poll error just loops again.
        if (::poll(&entry, 1, 100) <= 0) continue;
        char c = 0;
        // A read of 0 bytes means the child closed its end of the pipe before finishing a line.
        if (::read(fd, &c, 1) != 1) return "";
        // The newline itself is not part of the returned line.
        if (c == '\n') return line;
        line.push_back(c);
    }
    return "";
}

// Starts orbweave-devnet with `args`, its descriptor `fd` (stdout or stderr)
// writing into a new pipe; the pid, and the pipe's read end in *readEnd.
// -1 when it cannot start.
pid_t SpawnDevnet(const std::vector<std::string>& args, int fd, int* readEnd) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    std::vector<std::string> words = {WYRM_DEVNET_BIN};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings in `words`, so `words` must stay unchanged and alive until
    // posix_spawn has run.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, `fd` becomes the pipe's write end and the read end is closed, so only the
    // parent reads.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], fd);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = -1;
    // The parent closes its copy of the write end right after spawning, so the child holds the
    // only write end and the parent's reads see end of output once the child closes it.
    const int spawned = ::posix_spawn(&pid, WYRM_DEVNET_BIN, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return -1;
    }
    *readEnd = pipeFds[0];
    return pid;
}

}  // namespace

Devnet::Devnet() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wyrm-devnet-XXXXXX").string();
    state_ = ::mkdtemp(pattern.data());
}

Devnet::~Devnet() {
    // A child still running is killed with SIGKILL before its state folder is deleted.
    if (pid_ > 0) Stop(SIGKILL);
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(state_, ignored);
}

base::Result<void> Devnet::Start(const std::vector<std::string>& args) {
    // Port 0 lets the program pick a free port; the caller's arguments are appended after these.
    std::vector<std::string> words = {"--port", "0", "--state", state_};
    words.insert(words.end(), args.begin(), args.end());
    int out = -1;
    pid_ = SpawnDevnet(words, STDOUT_FILENO, &out);
    if (pid_ <= 0) return base::Fail(base::ErrorKind::Failed, std::string("cannot start ") + WYRM_DEVNET_BIN);
    const std::string line = ReadFirstLine(out);
    ::close(out);
    if (line.rfind(kReadyPrefix, 0) != 0) {
        Stop(SIGKILL);
        return base::Fail(base::ErrorKind::Unavailable, "no listening line, got '" + line + "'");
    }
    port_ = std::atoi(line.c_str() + sizeof kReadyPrefix - 1);
    config::SetConfig(testing_support::DevnetConfig(port_, state_));
    return {};
}

int Devnet::Stop(int signal) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child is still running; it is polled every 20 ms.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    // Only a normal exit gives a status; death by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Devnet::Url(const std::string& path) const { return "https://localhost:" + std::to_string(port_) + path; }

Reply Devnet::Get(const std::string& path) const {
    net::RequestOptions options;
    options.timeoutSeconds = 30;
    const net::Transfer transfer = net::PerformRequest(Url(path), options);
    return {transfer.status, transfer.body};
}

Reply Devnet::Post(const std::string& path, const std::string& body, long timeoutSeconds) const {
    net::RequestOptions options;
    options.timeoutSeconds = timeoutSeconds;
    options.jsonBody = &body;
    const net::Transfer transfer = net::PerformRequest(Url(path), options);
    return {transfer.status, transfer.body};
}

// Unlike Start, this adds no --port or --state, so the caller's arguments are all the child gets.
Finished RunDevnet(const std::vector<std::string>& args) {
    Finished finished;
    int err = -1;
    const pid_t pid = SpawnDevnet(args, STDERR_FILENO, &err);
    if (pid <= 0) return finished;
    // Read until the program closes its end, or the time is up.
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    char chunk[512];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{err, POLLIN, 0};
        if (::poll(&entry, 1, 100) <= 0) continue;
        const ssize_t got = ::read(err, chunk, sizeof chunk);
        // A read of 0 means every write end is closed, usually because the program has ended.
        if (got <= 0) break;
        finished.stderrText.append(chunk, static_cast<size_t>(got));
    }
    ::close(err);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        // The same deadline covers both the reading and the waiting, so the whole run is bounded
        // by 20 s.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // exitCode stays -1 when the child had to be killed.
            return finished;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    finished.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return finished;
}

}  // namespace devnet_test
