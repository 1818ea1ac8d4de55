// Stopping a paying process between its broadcast and its bookkeeping, as a
// crash there would. Linking exit_after_broadcast.cpp replaces the wallet's
// hook that does nothing; the programs never contain this one.
#pragma once

namespace payments_test {

// How a process stopped by the hook ends.
inline constexpr int kExitAfterBroadcastStatus = 86;

// This process ends right after its next broadcast goes out.
void ExitAfterNextBroadcast();

}  // namespace payments_test
