// What every request handler of orbweave-devnet shares: the store, the
// switched-on faults and the settings of this run.
#pragma once

#include <cstdint>
#include <string>

#include "devnet/faults.h"
#include "devnet/store.h"

namespace devnet {

struct ServiceSettings {
    int64_t minFeePerKb = 50;  // satoshis per 1000 bytes
    int downloadBuild = 1;     // the build the download page announces
    int blockSeconds = 10;     // 0: blocks only on request
};

struct Service {
    Store& store;
    ServiceSettings settings;
    Faults faults;
};

}  // namespace devnet
