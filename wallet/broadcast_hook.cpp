// Kept alone in its file, so that a test program that defines the hook itself
// never pulls this one from the library.
#include "wallet/broadcast_hook.h"

namespace wallet {

void AfterBroadcastHook() {}

}  // namespace wallet
