// Settling the spent set against the network, so coins never vanish: a mark
// older than ten minutes whose coin the explorer no longer lists is no longer
// needed (its spender is in a block or the mempool) and is pruned; one whose
// coin the explorer still lists unspent while the explorer answers that it
// has no such spender is dropped, and the coin is offered again. A spend the
// network knows, or one the explorer could not be asked about, is kept.
// Judged only when every wallet address has a whole list from the explorer.
#pragma once

#include <cstdint>
#include <mutex>

#include "wallet/wallet_state.h"

namespace wallet {

inline constexpr int64_t kUnsettledSpendSeconds = 600;

// Caller holds `lock` on the wallet mutex; it is released while spenders are
// looked up and held again on return. `now` is Unix seconds. Answers whether
// the set changed (it is then saved).
bool SettleSpentSet(std::unique_lock<std::mutex>& lock, int64_t now);

}  // namespace wallet
