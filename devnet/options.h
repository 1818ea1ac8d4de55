// The command line of orbweave-devnet.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"

namespace devnet {

struct Options {
    int port = 0;
    std::string stateDir;
    int blockSeconds = 10;
    int64_t minFeePerKb = 50;
    int downloadBuild = 1;
    bool help = false;
};

extern const char* const kUsage;

// --port P (0: any free port), --state DIR, --block-seconds S (0: blocks
// only on request), --min-fee-per-kb N, --download-build B, --help.
// Unset values are `defaults`'. Invalid, saying why, for anything else.
base::Result<Options> ParseOptions(int argc, char** argv, const Options& defaults);

}  // namespace devnet
