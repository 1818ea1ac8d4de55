// Single-instance programs and "bring yourself forward" requests between
// programs of one user and one data folder. The first process to claim a
// channel holds its lock file (held until the process ends, so there is no
// race between two starts) and listens on a local socket; anyone may ask the
// holder to restore and raise its window, or send it a request line of its
// own. No GUI library is needed here, so
// the wallet code can reach the companion's channel as well.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct InstanceChannel {
    int lockFd = -1;
    int listenFd = -1;  // readable when a request waits; see TakeInstanceRequests
    std::string socketPath;
};

// Claims the channel `name`; true when this process is now its holder.
bool ClaimInstance(const std::string& name, InstanceChannel& channel);
void ReleaseInstance(InstanceChannel& channel);

// The request lines that other processes have sent (for example "raise").
std::vector<std::string> TakeInstanceRequests(InstanceChannel& channel);

// Whether some process holds the channel.
bool InstanceRunning(const std::string& name);

// Asks the holder of the channel to restore and raise its window; false when
// nobody holds it or the request could not be delivered.
bool RaiseRunningInstance(const std::string& name);

// Sends the holder one request line (without its line end): "raise", or a
// request of the program's own. False as RaiseRunningInstance.
bool SendInstanceRequest(const std::string& name, const std::string& request);

// A second start's hand-over: sends the holder `request` ("raise": come
// forward), waiting up to two seconds for one that holds the channel but
// does not listen yet. False when nobody holds it or it never answered.
bool HandOverToRunningInstance(const std::string& name, const std::string& request = "raise");

}  // namespace platform
