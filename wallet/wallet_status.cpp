/*
 * Refreshes the balance status in three phases. Under the wallet mutex, it gathers the wallet's
 * addresses whose cached coin lists are stale. It then releases the mutex while RunFetchJobs
 * fetches them in parallel alongside the host paymail sync. Finally it relocks, checks that the
 * same wallet is still loaded, stores the results, settles the spent set and computes the balance.
 * The results go out as "status" and "paymail" events.
 */
#include "wallet/wallet_status.h"

#include <mutex>
#include <vector>

#include "platform/sinks.h"
#include "wallet/balance.h"
#include "wallet/coin_cache.h"
#include "wallet/outpoint.h"
#include "wallet/pairing/host_claim.h"
#include "wallet/pairing/paymail.h"
#include "wallet/spent_set.h"
#include "wallet/spent_settle.h"
#include "wallet/wallet_file.h"
#include "wallet/wallet_keys.h"
#include "wallet/wallet_state.h"

namespace wallet {
namespace {

constexpr int64_t kListFreshNs = 8 * kNsPerSecond;
constexpr int64_t kOrdinalsFreshNs = 20 * kNsPerSecond;

// Fetched less than 8 seconds ago, and its inscription snapshot (when the
// ordinals features keep one) is fresh too.
bool FreshEnough(WalletState& wallet, const std::string& address, int64_t now) {
    const UtxoCacheEntry* entry = FindCacheEntry(wallet, address);
    // An address with no entry, never fetched, or fetched 8 s or more ago is stale; for example,
    // fetched at 3 s and checked at 11 s is stale.
    if (!entry || !entry->fetched || now - entry->fetchedAtNs >= kListFreshNs) return false;
    // A snapshot of the address older than 20 s also makes the address stale.
    for (const OrdinalsSnapshot& snapshot : wallet.ordinalsSnapshots)
        if (snapshot.address == address && now - snapshot.fetchedAtNs >= kOrdinalsFreshNs) return false;
    return true;
}

}  // namespace

WalletStatus RefreshWalletStatus() {
    WalletStatus status;
    std::unique_lock<std::mutex> lock(WalletMutex());
    WalletState& wallet = ProcessWallet();
    if (!LoadWallet(wallet)) return status;
    const pairing::HostClaim claim = pairing::PaymailSyncLocal(wallet);

    const std::vector<std::string> addresses = WalletAddresses(wallet);
    const std::string name = WalletName(wallet);
    std::vector<FetchJob> jobs;
    const int64_t asked = MonotonicNs();
    for (const std::string& address : addresses)
        if (!FreshEnough(wallet, address, asked)) jobs.push_back({address, {}});

    lock.unlock();
    RunFetchJobs(jobs, [&claim] { pairing::PaymailSyncHost(claim); });
    lock.lock();
    // The wallet may be unloaded or replaced while the mutex is released, so a changed name drops
    // the fetched results.
    if (!LoadWallet(wallet) || WalletName(wallet) != name) return status;
    const int64_t now = MonotonicNs();
    bool data = false;
    for (const FetchJob& job : jobs) {
        StoreFetchResult(wallet, job.address, job.result, now);
        data = data || job.result.ok;
    }
    // Cached lists that were fresh enough to skip fetching also count as data.
    for (const std::string& address : addresses) {
        const UtxoCacheEntry* entry = FindCacheEntry(wallet, address);
        data = data || (entry && entry->fetched);
    }
    // Spends the network never took give their coins back here.
    SettleSpentSet(lock, UnixSeconds());
    // SettleSpentSet is handed the lock, so the wallet is checked again afterwards.
    if (!LoadWallet(wallet) || WalletName(wallet) != name) return status;

    const int64_t computed = ComputeBalance(wallet);
    status.loaded = true;
    status.hd = wallet.hd;
    status.data = data;
    status.balance = computed >= 0 ? ShowBalance(wallet, computed, 0, now) : -1;
    status.address = wallet.receiveAddress;

    // Without any coin list the panel shows "-", and a negative balance is shown as 0.
    const std::string shown = !data ? "-" : std::to_string(status.balance < 0 ? 0 : status.balance);
    platform::SendEvent("status", {status.address, shown, wallet.hd ? "hd" : "legacy"});
    platform::SendEvent("paymail", {pairing::PaymailAddress(wallet)});
    return status;
}

}  // namespace wallet
