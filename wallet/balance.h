// The balance the wallet shows: computed from the cache and the pending
// change of the current receive address (no network), smoothed over the
// seconds after a payment while the explorer still lists spent coins, and
// kept in a face file so that a restart shows the last figure at once.
// Caller holds the wallet mutex.
#pragma once

#include <cstdint>
#include <string>

#include "wallet/wallet_state.h"

namespace wallet {

// Satoshis of the current receive address that may be spent, each outpoint
// counted once; -1 when there is no figure (nothing fetched and nothing
// pending).
int64_t ComputeBalance(WalletState& wallet);

// The balance to show for a computed `balance` and the amount that just left
// the wallet (`paid`: outputs plus fee; 0 for a plain refresh). Right after a
// payment, a reading that disagrees with the expected figure by more than
// 8000 satoshis is taken for explorer lag; for 45 seconds afterwards a
// reading more than 1000000 above it is too. The shown value becomes the
// last shown balance and is written to the face file.
int64_t ShowBalance(WalletState& wallet, int64_t balance, int64_t paid, int64_t nowNs);

std::string FaceFilePath(const WalletState& wallet);
// The face file's "sats" when its "address" is the current receive address;
// -1 otherwise, also for a missing or damaged file.
int64_t ReadFaceBalance(const WalletState& wallet);

}  // namespace wallet
