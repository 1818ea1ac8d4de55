// The services of orbweave-devnet, each adding its paths to the one TLS
// server: the explorer, the ARC broadcaster, the platform host, ordinals
// content with the download page, and the devnet's own administration.
#pragma once

#include <httplib.h>

#include "devnet/service.h"

namespace devnet {

void AddExplorerRoutes(httplib::Server& server, Service& service);
void AddArcRoutes(httplib::Server& server, Service& service);
void AddPlatformRoutes(httplib::Server& server, Service& service);
void AddContentRoutes(httplib::Server& server, Service& service);
void AddAdminRoutes(httplib::Server& server, Service& service);

// A stored transaction as decoded JSON (the explorer's and the platform's
// look-up share it); 400 for a bad txid, 404 for an unknown one.
void ServeDecodedTransaction(Service& service, const std::string& txid, httplib::Response& res);

}  // namespace devnet
