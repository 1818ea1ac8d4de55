// Pairing the app with a Satchel wallet: a request file in the data folder,
// Satchel brought forward (or started), and its reply polled; then the chosen
// wallet is bound and loaded. Also unbinding and the connected test that every
// payment makes first.
#pragma once

#include <chrono>
#include <string>

#include "base/result.h"

namespace wallet::pairing {

struct ConnectOptions {
    std::chrono::milliseconds interval{500};
    int polls = 120;
    std::string programFolder;  // where to look for `satchel`; empty: this program's folder
};

// Pairs with the wallet Satchel approves (at once when a bound wallet loads);
// otherwise why not (Unavailable: no answer in time; Refused: denied;
// Failed: the request could not be made or the wallet would not load). Runs on
// a worker thread for up to about a minute.
base::Result<void> ConnectSatchel(const ConnectOptions& options = {});
void UnbindSatchel();
// A bound wallet that loads as an HD wallet.
bool IsSatchelConnected();

// The new request id, or empty text when the request could not be written.
std::string WriteConnectRequest();
// "pending", "denied" or "ok".
std::string PollConnectReply(const std::string& id);
// Brings Satchel's window forward, or starts the `satchel` program found in
// `programFolder` (default: this program's folder) or its parent folder, with
// `programFolder` as its working folder.
bool LaunchSatchel(const std::string& programFolder = {});

// A wallet id that is safe as one file-name component.
bool IsSafeWalletId(const std::string& id);

}  // namespace wallet::pairing
