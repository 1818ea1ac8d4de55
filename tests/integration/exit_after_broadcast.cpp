/*
 * Keeps a process-wide flag that, once set, makes the wallet's after-broadcast hook end the
 * process at once.
 */
#include "tests/integration/exit_after_broadcast.h"

#include <atomic>
#include <cstdlib>

#include "wallet/broadcast_hook.h"

namespace payments_test {
namespace {

std::atomic<bool> g_exitAfterBroadcast{false};

}  // namespace

void ExitAfterNextBroadcast() { g_exitAfterBroadcast = true; }

}  // namespace payments_test

void wallet::AfterBroadcastHook() {
    // _Exit runs no destructors or atexit handlers, so nothing after the broadcast runs.
    if (payments_test::g_exitAfterBroadcast) std::_Exit(payments_test::kExitAfterBroadcastStatus);
}
