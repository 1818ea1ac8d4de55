// Every fixed value of the deployment: hosts, service addresses and the
// operator's receiving addresses. Built from the network profile chosen at
// configure time (devnet or mainnet); tests may install their own.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"

namespace config {

struct Config {
    std::string profile;          // "devnet" or "mainnet"
    std::string platformHost;     // the maker's platform host; also the paymail domain
    std::string platformAddress;  // its fixed IPv4 address, dotted
    int platformPort = 443;       // the port the platform host is pinned on
    std::string paymailDomain;
    std::string explorerBase;               // explorer API base, no trailing slash
    std::string arcEndpoint;                // ARC broadcast URL; its policy is next to it
    int64_t defaultFeeSatoshisPerKb = 100;  // the fee rate while ARC's policy cannot be read
    std::string ordinalsContentBase;        // inscription content base, ends with "/"
    std::string downloadPage;               // the maker's download page of the game
    std::string makerSite;                  // the maker's site (Settings window)
    std::string houseAddress;               // 2000 sats of every entry
    std::string potAddress;                 // 3000 sats of every entry: the week's pot
    std::string oracleAddress;              // 1 sat of every score record
    std::string reportFeeAddress;           // 1000 sats of every report
    std::string reportOracleAddress;        // 1 sat of every report
    std::string operatorHandle;             // receives reports ("ferrowick")
    std::string caFile;                     // extra CA certificate to trust; empty: the system store only
};

// The process-wide configuration: the compiled-in profile, built on the first
// call (the programs make that call in main, before any worker starts),
// unless a test has installed another. Safe from any thread; a reference it
// returned stays valid even after another configuration is installed.
const Config& GetConfig();
// Installs `config` for every later GetConfig (tests: other ports, folders).
void SetConfig(const Config& config);

// The configuration of a profile as compiled in ("devnet" or "mainnet").
Config ProfileConfig(const std::string& profile);

// Whether a program may run on `config`: a mainnet configuration lacking one
// of the operator's values (an empty address would take payments nowhere)
// fails, naming each configure option that was not given.
base::Result<void> CheckConfig(const Config& config);

// "https://" + platform host (+ ":" + port when not 443) + path.
std::string PlatformUrl(const std::string& path);
// The same for the "www." name of the platform host.
std::string PlatformWwwUrl(const std::string& path);

}  // namespace config
