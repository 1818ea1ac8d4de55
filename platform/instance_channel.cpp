/*
 * A per-user single-instance channel built from two pieces. An open-file-description lock on byte
 * 0 of a lock file in the data folder marks the holder, and a non-blocking Unix stream socket
 * receives request lines. ClaimInstance takes the lock without waiting before binding the socket.
 * Senders check the lock before connecting, and the holder drains pending connections with
 * TakeInstanceRequests.
 */
#include "instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/data_folder.h"
#include "platform/files.h"

namespace platform {
namespace {

constexpr const char* kRaise = "raise";

// A channel's lock file lives in the data folder, so every data folder (a
// test's own included) has its channels and nothing is left elsewhere; its
// socket lives in the user's runtime folder, whose short path fits a socket
// address, named after the data folder.
std::string LockPath(const std::string& name) {
    const std::string folder = DataFolderPath();
    MakeFolders(folder);
    return folder + "/" + name + ".lock";
}

std::string SocketPath(const std::string& name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Without XDG_RUNTIME_DIR, a per-user-ID folder under /tmp is used.
    std::string folder = runtime && *runtime ? runtime : "/tmp/orbweave-" + std::to_string(::getuid());
    MakeFolders(folder);
    uint32_t hash = 2166136261u;  // FNV-1a of the data folder path
    for (unsigned char c : DataFolderPath()) hash = (hash ^ c) * 16777619u;
    char suffix[16];
    // The eight hex digits keep the sockets of different data folders apart inside one runtime
    // folder.
    std::snprintf(suffix, sizeof suffix, "-%08x", hash);
    return folder + "/" + name + suffix + ".sock";
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, so a path as long as the array is refused
    // rather than cut.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

bool ClaimInstance(const std::string& name, InstanceChannel& channel) {
    const int lockFd = ::open(LockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) return false;
    if (!LockFirstByte(lockFd, false)) {
        ::close(lockFd);
        return false;
    }
    // We hold the lock, so any socket file left behind belongs to a process that is gone.
    const std::string socketPath = SocketPath(name);
    sockaddr_un address;
    const int listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ::unlink(socketPath.c_str());
    // The old socket file was removed first, since bind fails on an existing path; any failure
    // closes both descriptors, which drops the lock.
    if (listenFd < 0 || !FillAddress(socketPath, address) ||
        ::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listenFd, 8) != 0) {
        if (listenFd >= 0) ::close(listenFd);
        ::close(lockFd);
        return false;
    }
    // lockFd stays open in the channel, because closing it releases the lock.
    channel = {lockFd, listenFd, socketPath};
    return true;
}

void ReleaseInstance(InstanceChannel& channel) {
    if (channel.listenFd >= 0) {
        ::close(channel.listenFd);
        ::unlink(channel.socketPath.c_str());
    }
    if (channel.lockFd >= 0) ::close(channel.lockFd);
    channel = {};
}

std::vector<std::string> TakeInstanceRequests(InstanceChannel& channel) {
    std::vector<std::string> requests;
    for (;;) {
        // listenFd is non-blocking, so accept4 fails once no connection waits and the loop ends.
        const int fd = ::accept4(channel.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) break;
        std::string line;
        pollfd waiting{fd, POLLIN, 0};
        char buffer[128];
        // The sender writes one short line and closes; do not hang on a silent peer.
        while (line.size() < 256 && ::poll(&waiting, 1, 200) > 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            line.append(buffer, static_cast<size_t>(n));
        }
        ::close(fd);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        // CR and LF were trimmed, so "raise\r\n" arrives as "raise"; the 256 cap is checked before
        // each 128-byte read, so up to 383 bytes can be kept.
        if (!line.empty()) requests.push_back(line);
    }
    return requests;
}

bool InstanceRunning(const std::string& name) {
    // Opened without O_CREAT: with no lock file, nobody has claimed the channel in this data
    // folder.
    const int fd = ::open(LockPath(name).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = FirstByteLockedElsewhere(fd);
    ::close(fd);
    return held;
}

bool SendInstanceRequest(const std::string& name, const std::string& request) {
    // Checking the lock first avoids connecting to a leftover socket file; a holder that has not
    // bound yet makes connect fail.
    if (!InstanceRunning(name)) return false;
    sockaddr_un address;
    if (!FillAddress(SocketPath(name), address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const std::string line = request + "\n";
    // MSG_NOSIGNAL turns a peer that closed early into a failed send instead of a SIGPIPE that
    // ends this process.
    const bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return sent;
}

bool RaiseRunningInstance(const std::string& name) { return SendInstanceRequest(name, kRaise); }

bool HandOverToRunningInstance(const std::string& name, const std::string& request) {
    // 20 tries 100 ms apart make the two seconds; a failed send is only retried while the lock is
    // still held.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (SendInstanceRequest(name, request)) return true;
        if (!InstanceRunning(name)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace platform
