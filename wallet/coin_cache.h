// The wallet's coins per address: the explorer's last list merged with what
// the wallet knows better (coins it spent, change it has just received), and
// the refresh that fetches addresses in parallel with the wallet mutex
// released. Caller holds the wallet mutex.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/result.h"
#include "wallet/utxo_fetch.h"
#include "wallet/wallet_state.h"

namespace wallet {

UtxoCacheEntry* FindCacheEntry(WalletState& wallet, const std::string& address);

// Stores one address's fetch: a failure keeps what the entry had (or makes an
// empty unfetched entry); a success takes the fetched coins that are not
// spent, keeps the previous unspent coins when only the unconfirmed list
// answered, and adds the address's pending change.
void StoreFetchResult(WalletState& wallet, const std::string& address, const UtxoFetch& fetch, int64_t nowNs);

// Removes spent coins from every cached list, and from the pending change.
void DropSpentFromCache(WalletState& wallet);
void DropSpentPending(WalletState& wallet);

struct FetchJob {
    std::string address;
    UtxoFetch result;  // written only by the job's own thread
};

// Runs every job on a thread of its own and joins them all; `meanwhile`, when
// given, runs on the calling thread before the joins. The caller must not
// hold the wallet mutex.
void RunFetchJobs(std::vector<FetchJob>& jobs, const std::function<void()>& meanwhile = {});

// The text of the last fetch that failed, while an address has no fetched
// list; empty otherwise. Payments quote it when they find no coin.
std::string CoinListError(WalletState& wallet);

// Loads the wallet and fetches every wallet address that has no fetched
// entry, releasing `lock` (held on the wallet mutex) while the jobs run.
// Fails with "no wallet" (NotFound) or "wallet changed." (Unavailable: another
// thread switched wallets meanwhile).
base::Result<void> RefreshUtxoCache(std::unique_lock<std::mutex>& lock);

}  // namespace wallet
