// Pairing the app with a Satchel wallet: a request file in the data folder,
// Satchel brought forward (or started), and its reply polled; then the chosen
// wallet is bound and loaded. Also unbinding and the connected test that every
// payment makes first.
#pragma once

#include <chrono>
#include <string>

namespace wallet::pairing {

struct ConnectOptions {
    std::chrono::milliseconds interval{500};
    int polls = 120;
    std::string programFolder;  // where to look for `satchel`; empty: this program's folder
};

// "success", or a line that begins with "error: ". Runs on a worker thread
// for up to about a minute.
std::string ConnectSatchel(const ConnectOptions& options = {});
// Always "success".
std::string UnbindSatchel();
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
