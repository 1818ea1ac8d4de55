// The one TLS server that carries every service of the devnet, with the
// request-size limit, the switched-on faults, and a reason in every error
// answer that a handler left without one.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>

#include "base/result.h"
#include "devnet/service.h"

namespace devnet {

// Every service's routes on one server; Unavailable when the certificate or
// its key cannot be loaded.
base::Result<std::unique_ptr<httplib::SSLServer>> CreateServer(const std::string& certFile, const std::string& keyFile,
                                                               Service& service);

}  // namespace devnet
