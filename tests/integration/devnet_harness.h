// The real orbweave-devnet for tests: started on an ephemeral port with a
// temporary state folder, talked to over HTTPS with its own CA, stopped by a
// signal. The client configuration points at it while it runs.
#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/result.h"

namespace devnet_test {

struct Reply {
    long status = 0;
    std::string body;
    // The body parsed as JSON; a discarded value when it is not JSON.
    nlohmann::json Json() const { return nlohmann::json::parse(body, nullptr, false); }
};

class Devnet {
public:
    // A fresh state folder, removed again by the destructor.
    Devnet();
    ~Devnet();
    Devnet(const Devnet&) = delete;
    Devnet& operator=(const Devnet&) = delete;

    // Starts the program (blocks on request only unless `args` say otherwise)
    // and waits for its "listening on" line; installs a client configuration
    // with this port and CA. Failed when it cannot be started, Unavailable
    // when it does not say it is listening.
    base::Result<void> Start(const std::vector<std::string>& args = {"--block-seconds", "0"});
    // Sends `signal` and waits; returns the exit status (-1 if it did not end).
    int Stop(int signal);

    int port() const { return port_; }
    const std::string& state() const { return state_; }
    std::string Url(const std::string& path) const;

    Reply Get(const std::string& path) const;
    // `timeoutSeconds` bounds the whole exchange; a client that gives up sees
    // status 0.
    Reply Post(const std::string& path, const std::string& body, long timeoutSeconds = 30) const;
    Reply Post(const std::string& path, const nlohmann::json& body) const { return Post(path, body.dump()); }

private:
    std::string state_;
    pid_t pid_ = -1;
    int port_ = 0;
};

struct Finished {
    int exitCode = -1;  // -1: killed, or did not end in time
    std::string stderrText;
};

// Runs orbweave-devnet with exactly `args` to its end (killed after 20 s),
// keeping what it wrote to standard error.
Finished RunDevnet(const std::vector<std::string>& args);

}  // namespace devnet_test
