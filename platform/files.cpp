/*
 * POSIX file helpers: whole-file reads, folder creation, crash-safe replacement through a
 * temporary file and rename, and exclusive open-file-description locks on byte 0. OpenLockedFile
 * and CloseLockedFile bracket any change to a guarded document. WriteFileAtomically syncs on its
 * own but takes no lock, so callers sharing a document lock first.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        // An interrupted write is retried as is; a zero-byte write counts as failure so the loop
        // cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open the folder is ignored: the rename has already happened, only its durability
    // is not forced.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

struct flock FirstByte(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return lock;
}

}  // namespace

bool LockFirstByte(int fd, bool wait) {
    struct flock lock = FirstByte(F_WRLCK);
    int rc;
    // F_OFD_SETLKW blocks until the holder lets go, F_OFD_SETLK fails at once while another
    // descriptor holds it; only EINTR retries.
    while ((rc = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}

void UnlockFirstByte(int fd) {
    struct flock unlock = FirstByte(F_UNLCK);
    ::fcntl(fd, F_OFD_SETLK, &unlock);
}

bool FirstByteLockedElsewhere(int fd) {
    struct flock lock = FirstByte(F_WRLCK);
    // F_OFD_GETLK rewrites l_type when a conflicting lock exists; this descriptor's own lock does
    // not conflict, so it reads F_UNLCK.
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

int OpenLockedFile(const std::string& path, mode_t mode) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    if (LockFirstByte(fd, true)) return fd;
    ::close(fd);
    return -1;
}

void CloseLockedFile(int fd) {
    if (fd < 0) return;
    UnlockFirstByte(fd);
    ::close(fd);
}

bool ReadWholeFile(const std::string& path, std::string* out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out->clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out->append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool MakeFolders(const std::string& path) {
    if (path.empty()) return false;
    // Each prefix up to a slash is made in turn, starting past byte 0, so "/a/b" tries "/a" then
    // "/a/b"; EEXIST lets existing parts pass, and the final stat rejects a path that is a plain
    // file.
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        if (at == std::string::npos) break;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string ParentFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode) {
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);  // created 0600: never briefly readable
    if (fd < 0) return false;
    const std::string temp(name.data());
    const bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, content) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(ParentFolder(path));
    return true;
}

}  // namespace platform
