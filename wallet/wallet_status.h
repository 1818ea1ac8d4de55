// The wallet's status refresh behind the panel's balance line: the wallet
// loaded, its members and paymail brought up to date, stale coin lists
// fetched in parallel without the wallet mutex, and the balance shown.
#pragma once

#include <cstdint>
#include <string>

namespace wallet {

struct WalletStatus {
    bool loaded = false;
    bool hd = false;
    bool data = false;     // some coin list of the wallet was obtained
    int64_t balance = -1;  // the balance to show; -1: no figure
    std::string address;   // the current receive address
};

// Takes the wallet mutex itself; run it on a worker thread. A wallet that is
// unbound or replaced while the lists are fetched gives a status that is not
// loaded; the next refresh reads the new one.
WalletStatus RefreshWalletStatus();

}  // namespace wallet
