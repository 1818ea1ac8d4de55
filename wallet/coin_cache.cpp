#include "wallet/coin_cache.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "base/hash.h"
#include "base/result.h"
#include "config/config.h"
#include "wallet/base58.h"
#include "wallet/outpoint.h"
#include "wallet/spent_set.h"
#include "wallet/wallet_file.h"
#include "wallet/wallet_keys.h"

namespace wallet {

UtxoCacheEntry* FindCacheEntry(WalletState& wallet, const std::string& address) {
    for (UtxoCacheEntry& entry : wallet.utxoCache)
        if (entry.address == address) return &entry;
    return nullptr;
}

void StoreFetchResult(WalletState& wallet, const std::string& address, const UtxoFetch& fetch, int64_t nowNs) {
    UtxoCacheEntry* entry = FindCacheEntry(wallet, address);
    if (!fetch.ok) {
        wallet.lastFetchError = fetch.error;
        if (!entry) wallet.utxoCache.push_back({address, {}, 0, false});
        return;
    }
    std::vector<Utxo> list;
    OutpointSet present;
    auto take = [&](const Utxo& utxo) {
        if (IsSpent(wallet, utxo.txid, utxo.vout) || present.Contains(utxo.txid, utxo.vout)) return;
        present.Add(utxo.txid, utxo.vout);
        list.push_back(utxo);
    };
    for (const Utxo& utxo : fetch.utxos) take(utxo);
    // Only the unconfirmed list answered: the confirmed coins are not gone,
    // they were just not listed this time.
    if (!fetch.confirmed && entry)
        for (const Utxo& utxo : entry->utxos) take(utxo);
    if (const std::optional<base::Hash160> owner = DecodeAddress(address))
        for (const PendingChange& change : wallet.pendingChange)
            if (change.ownerHash == *owner) take(change.utxo);

    if (!entry) {
        wallet.utxoCache.push_back({address, {}, 0, false});
        entry = &wallet.utxoCache.back();
    }
    entry->utxos = std::move(list);
    if (fetch.whole) entry->listed = fetch.utxos;
    entry->listedWhole = fetch.whole;
    entry->fetchedAtNs = nowNs;
    entry->fetched = true;
    // The other lists hold no spent coin: whatever enters the spent set is
    // taken out of every list at that moment.
}

void DropSpentFromCache(WalletState& wallet) {
    for (UtxoCacheEntry& entry : wallet.utxoCache)
        std::erase_if(entry.utxos, [&](const Utxo& u) { return IsSpent(wallet, u.txid, u.vout); });
}

void DropSpentPending(WalletState& wallet) {
    std::erase_if(wallet.pendingChange,
                  [&](const PendingChange& change) { return IsSpent(wallet, change.utxo.txid, change.utxo.vout); });
}

void RunFetchJobs(std::vector<FetchJob>& jobs, const std::function<void()>& meanwhile) {
    // The configuration is made on first use; that must not happen on two
    // job threads at once.
    config::GetConfig();
    std::vector<std::thread> threads;
    threads.reserve(jobs.size());
    for (FetchJob& job : jobs) {
        try {
            threads.emplace_back([&job] { job.result = FetchUtxos(job.address); });
        } catch (const std::system_error&) {
            // No thread to be had: this address is fetched here instead.
            job.result = FetchUtxos(job.address);
        }
    }
    if (meanwhile) meanwhile();
    for (std::thread& t : threads) t.join();
}

std::string CoinListError(WalletState& wallet) {
    for (const std::string& address : WalletAddresses(wallet)) {
        const UtxoCacheEntry* entry = FindCacheEntry(wallet, address);
        if (!entry || !entry->fetched) return wallet.lastFetchError;
    }
    return {};
}

base::Result<void> RefreshUtxoCache(std::unique_lock<std::mutex>& lock) {
    WalletState& wallet = ProcessWallet();
    if (!LoadWallet(wallet)) return base::Fail(base::ErrorKind::NotFound, "no wallet");
    const std::string name = WalletName(wallet);
    std::vector<FetchJob> jobs;
    for (const std::string& address : WalletAddresses(wallet)) {
        const UtxoCacheEntry* entry = FindCacheEntry(wallet, address);
        if (!entry || !entry->fetched) jobs.push_back({address, {}});
    }
    if (jobs.empty()) return {};

    lock.unlock();
    RunFetchJobs(jobs);
    lock.lock();
    // Another thread may have unbound or switched the wallet meanwhile; these
    // coins belong to the one asked about.
    if (!LoadWallet(wallet) || WalletName(wallet) != name)
        return base::Fail(base::ErrorKind::Unavailable, "wallet changed.");
    const int64_t now = MonotonicNs();
    for (const FetchJob& job : jobs) StoreFetchResult(wallet, job.address, job.result, now);
    return {};
}

}  // namespace wallet
