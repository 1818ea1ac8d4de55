// A seam between a broadcast that went out and its bookkeeping (spent set,
// change). The programs link the version that does nothing; the reliability
// tests link one of their own that stops the process there, as a crash would.
#pragma once

namespace wallet {

void AfterBroadcastHook();

}  // namespace wallet
