// Connect requests that apps leave in the data folder's "connect" folder, and
// Satchel's answers to them: a reply file that names the approved wallet or
// denies, appearing whole and only once per request.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace satchel {

struct ConnectRequest {
    std::string id;        // from the file name; the reply goes beside it
    std::string app;       // the asking app's name
    std::string instance;  // the folder the asking app runs from
    int64_t ts = 0;        // seconds since 1970 when it asked
    bool operator==(const ConnectRequest&) const = default;
};

// An app gives up on its request after about a minute; older requests are
// left alone rather than answered for nobody.
inline constexpr int64_t kRequestLifetimeSeconds = 120;

// Unanswered requests that their app may still wait for, oldest first (by
// "ts", then id). Request files that do not parse are skipped.
std::vector<ConnectRequest> PendingRequests();

// Polls every `interval` until a request is pending, `timeout` has passed or
// `stop` says so; the oldest pending request, if any.
std::optional<ConnectRequest> WaitForRequest(std::chrono::milliseconds timeout, const std::function<bool()>& stop = {},
                                             std::chrono::milliseconds interval = std::chrono::milliseconds(100));

// Approves with wallet `walletId` (empty: the active or only wallet), which
// must be listed and load as an HD wallet: an app approved with a wallet it
// cannot load is left with nothing: ChooseWallet's and LoadWalletById's
// failures come through as they are.
// Both answers: Invalid for a request id that is not a plain name, Refused
// when the request has been answered already, Failed when the reply cannot
// be written.
base::Result<void> ApproveRequest(const std::string& requestId, const std::string& walletId);
base::Result<void> DenyRequest(const std::string& requestId);

}  // namespace satchel
