// The devnet's one listening socket. The port must be this devnet's alone: a
// second devnet sharing it would split clients' requests between two chains.
// Clients open many connections at once (the board fetches side by side), so
// the queue of waiting connections is longer than the library's own.
#pragma once

#include <httplib.h>

#include <string>

#include "base/result.h"

namespace devnet {

inline constexpr int kListenBacklog = 64;

// Binds `server` to host:port (0: any free port) and listens with
// kListenBacklog waiting connections. Returns the port; Unavailable, saying
// why in one line, when the port is taken or cannot be bound.
base::Result<int> BindServer(httplib::Server& server, const std::string& host, int port);

}  // namespace devnet
