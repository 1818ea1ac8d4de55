// The client configuration for a test's own orbweave-devnet: the devnet
// profile with every service on the devnet's port and its CA trusted.
#pragma once

#include <string>

#include "config/config.h"

namespace testing_support {

inline config::Config DevnetConfig(int port, const std::string& stateFolder) {
    config::Config config = config::ProfileConfig("devnet");
    config.platformPort = port;
    const std::string local = "https://localhost:" + std::to_string(port);
    config.explorerBase = local + "/v1/bsv/main";
    config.arcEndpoint = local + "/v1/tx";
    config.ordinalsContentBase = local + "/content/";
    const std::string www = "https://www." + config.platformHost + ":" + std::to_string(port);
    config.downloadPage = www + "/download/wyrmstrike";
    config.makerSite = www + "/";
    config.caFile = stateFolder + "/ca.pem";
    return config;
}

}  // namespace testing_support
