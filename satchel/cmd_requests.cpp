// approve, deny and watch: answering apps' connect requests without the window.
#include <cstdio>
#include <set>
#include <thread>

#include "satchel/args.h"
#include "satchel/commands.h"
#include "satchel/connect_requests.h"
#include "satchel/stop_signal.h"
#include "satchel/wallet_book.h"

namespace satchel {
namespace {

constexpr int kDefaultTimeoutSeconds = 60;  // as long as an app waits

// One line per answer, e.g. "approved r7 (chess in /opt/chess) with wallet w17". A deny passes an
// empty wallet id, which drops the suffix. The flush lets a script reading a pipe see each line at
// once.
void Report(const char* verb, const ConnectRequest& r, const std::string& walletId) {
    std::printf("%s %s (%s in %s)%s%s\n", verb, r.id.c_str(), r.app.c_str(), r.instance.c_str(),
                walletId.empty() ? "" : " with wallet ", walletId.c_str());
    std::fflush(stdout);
}

// The wallet to approve with: chosen and loadable before anyone is kept waiting.
base::Result<std::string> UsableWallet(const Args& args) {
    base::Result<std::string> id = ChooseWallet(args.Option("wallet"));
    if (!id) return id;
    LoadedWallet wallet;
    // This is the same load ApproveRequest makes. It runs before any wait, so a wallet that will
    // not load fails at once rather than after an app has asked.
    if (const base::Result<void> loaded = LoadWalletById(*id, wallet, true); !loaded) return loaded.error();
    return id;
}

// No --timeout gives 60 seconds. A value that is not a whole number from 0 to 86400 gives no
// value, which the caller reports as a usage error. With 0, WaitForRequest still looks once.
std::optional<int> Timeout(const Args& args) {
    if (!args.Has("timeout")) return kDefaultTimeoutSeconds;
    const std::optional<uint64_t> seconds = platform::ParseUnsignedWord(args.Option("timeout"), 0, 86400);
    return seconds ? std::optional<int>(static_cast<int>(*seconds)) : std::nullopt;
}

// Shared body of approve and deny. Only approve accepts --wallet, and its wallet is checked before
// any waiting; then the oldest pending request gets one answer.
int AnswerOldest(int argc, char** argv, bool approve) {
    const base::Result<Args> args = platform::ParseCommandLine(
        argc, argv, approve ? std::set<std::string>{"wallet", "timeout"} : std::set<std::string>{"timeout"}, {});
    if (!args) return Complain(args.message(), kUsageExit);
    if (!args->positional.empty()) return Complain("unexpected word " + args->positional[0], kUsageExit);
    const std::optional<int> timeout = Timeout(*args);
    if (!timeout) return Complain("--timeout takes whole seconds from 0 to 86400", kUsageExit);
    std::string walletId;
    if (approve) {
        const base::Result<std::string> usable = UsableWallet(*args);
        if (!usable) return Complain(usable.message(), kFailExit);
        walletId = *usable;
    }

    CatchStopSignals();
    // A SIGINT or SIGTERM during the wait ends it the way a timeout does, with the same message
    // and exit code 1.
    const std::optional<ConnectRequest> request = WaitForRequest(std::chrono::seconds(*timeout), StopRequested);
    if (!request) return Complain("no app asked to connect within " + std::to_string(*timeout) + " s", kFailExit);
    // The window or a watch may answer the same request first; that comes back as Refused and
    // exits 1.
    const base::Result<void> answered = approve ? ApproveRequest(request->id, walletId) : DenyRequest(request->id);
    if (!answered) return Complain(answered.message(), kFailExit);
    Report(approve ? "approved" : "denied", *request, walletId);
    return 0;
}

}  // namespace

int CmdApprove(int argc, char** argv) { return AnswerOldest(argc, argv, true); }

int CmdDeny(int argc, char** argv) { return AnswerOldest(argc, argv, false); }

int CmdWatch(int argc, char** argv) {
    const base::Result<Args> args = platform::ParseCommandLine(argc, argv, {"wallet"}, {"approve"});
    if (!args) return Complain(args.message(), kUsageExit);
    if (!args->positional.empty()) return Complain("unexpected word " + args->positional[0], kUsageExit);
    if (!args->flags.count("approve")) return Complain("watch needs --approve", kUsageExit);
    const base::Result<std::string> usable = UsableWallet(*args);
    if (!usable) return Complain(usable.message(), kFailExit);
    const std::string& walletId = *usable;

    CatchStopSignals();
    std::set<std::string> failed;  // each refusal is told once, not at every pass
    while (!StopRequested()) {
        for (const ConnectRequest& request : PendingRequests()) {
            // A failed approval writes no reply, so the request stays pending and would come back
            // on every pass; this set skips it. An approved request drops out by itself because
            // its reply file now exists.
            if (failed.count(request.id)) continue;
            const base::Result<void> approved = ApproveRequest(request.id, walletId);
            if (approved) {
                Report("approved", request, walletId);
            } else {
                Complain(approved.message(), kFailExit);
                failed.insert(request.id);
            }
        }
        // About 200 ms pass between scans (4 × 50 ms), slept in slices so a stop is noticed within
        // 50 ms.
        for (int i = 0; i < 4 && !StopRequested(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A stop always exits 0, however many approvals failed along the way.
    return 0;
}

}  // namespace satchel
