// The one TLS server that carries every service of the devnet, with the
// request-size limit, the switched-on faults, and a reason in every error
// answer that a handler left without one.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>

#include "devnet/service.h"

namespace devnet {

std::unique_ptr<httplib::SSLServer> CreateServer(const std::string& certFile, const std::string& keyFile,
                                                 Service& service, std::string* error);

}  // namespace devnet
