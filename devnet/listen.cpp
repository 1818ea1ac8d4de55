#include "devnet/listen.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace devnet {
namespace {

// Why host:port cannot be bound, found by trying it the same way.
std::string BindFailure(const std::string& host, int port) {
    const std::string where = host + ":" + std::to_string(port);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return "cannot listen on " + where;
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return "cannot listen on " + where + ": " + std::strerror(errno);
    const int yes = 1;
    ::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const int bound = ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    ::close(probe);
    if (bound == 0) return "cannot listen on " + where;
    if (error == EADDRINUSE) {
        return where + " is already in use (another orbweave-devnet?); stop it or choose another --port";
    }
    return "cannot listen on " + where + ": " + std::strerror(error);
}

}  // namespace

base::Result<int> BindServer(httplib::Server& server, const std::string& host, int port) {
    // The library's own options add SO_REUSEPORT, which lets a second program
    // bind a port already listened on. SO_REUSEADDR alone still allows a
    // restart while the last run's connections linger in TIME_WAIT. The
    // socket is kept to lengthen its queue below; the hook may outlive this
    // call, hence the shared holder.
    const auto listening = std::make_shared<int>(-1);
    server.set_socket_options([listening](int fd) {
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *listening = fd;
    });
    int bound = port;
    if (port == 0) {
        bound = server.bind_to_any_port(host);
    } else if (!server.bind_to_port(host, port)) {
        bound = -1;
    }
    if (bound <= 0) return base::Fail(base::ErrorKind::Unavailable, BindFailure(host, port));
    // The library listened with its built-in queue of 5; listening again on
    // a listening socket only sets the new queue length.
    if (*listening < 0 || ::listen(*listening, kListenBacklog) != 0) {
        return base::Fail(base::ErrorKind::Unavailable,
                          "cannot set the queue of waiting connections on " + host + ":" + std::to_string(bound));
    }
    return bound;
}

}  // namespace devnet
