/*
 * Finds the running executable's folder through /proc and starts programs detached by a double
 * fork, learning of a failed chdir or exec through a close-on-exec pipe.
 */
#include "process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "platform/files.h"

namespace platform {

std::string ExecutableFolder() {
    char path[PATH_MAX];
    // readlink adds no NUL, so n sets the string's length; a failed readlink gives ".".
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    return ParentFolder(std::string(path, static_cast<size_t>(n)));
}

bool StartDetached(const std::string& program, const std::vector<std::string>& args, const std::string& workingFolder) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The child reports a failed exec through a close-on-exec pipe.
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(status[0]);
        ::close(status[1]);
        return false;
    }
    if (child == 0) {
        // A grandchild of ours, adopted by init: never our zombie.
        ::setsid();
        // The first child exits at once, so the waitpid below returns quickly; the grandchild runs
        // on in its own session.
        if (::fork() != 0) ::_exit(0);
        if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) {
            const char failed = 1;
            (void)!::write(status[1], &failed, 1);
            ::_exit(127);
        }
        ::execv(program.c_str(), argv.data());
        const char failed = 1;
        (void)!::write(status[1], &failed, 1);
        ::_exit(127);
    }
    ::close(status[1]);
    int ignored = 0;
    ::waitpid(child, &ignored, 0);
    char failed = 0;
    const ssize_t n = ::read(status[0], &failed, 1);
    ::close(status[0]);
    // Every write end is closed once exec succeeds or the processes exit, so read returns 0; a
    // byte read means chdir or exec failed.
    return n == 0;
}

}  // namespace platform
