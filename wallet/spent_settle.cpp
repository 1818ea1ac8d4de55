/*
 * Settles the spent set against the explorer's full coin lists. It first gathers every listed coin
 * of every wallet address and gives up unless each list was fetched whole. Each mark at least
 * kUnsettledSpendSeconds old is then pruned, given back, or queued so its spender can be asked
 * about. The spenders are looked up with the lock released; after that the wallet is reloaded, and
 * a queued coin is given back only if its mark is unchanged. Any change drops spent coins from the
 * cache and saves the set.
 */
#include "wallet/spent_settle.h"

#include <charconv>
#include <set>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/text.h"
#include "wallet/coin_cache.h"
#include "wallet/explorer_tx.h"
#include "wallet/outpoint.h"
#include "wallet/spent_set.h"
#include "wallet/wallet_file.h"
#include "wallet/wallet_keys.h"

namespace wallet {
namespace {

// Each look-up may take two requests of up to 25 s: a few per refresh.
constexpr size_t kSpendersPerSettle = 4;

// Keeps the address beside the coin so GiveBack knows which cache list to restore it to.
struct ListedCoin {
    std::string address;
    Utxo utxo;
};

struct Outpoint {
    std::string txid;
    uint32_t vout = 0;
};

// Accepts only "<64 hex digits>:<decimal vout>": "…:3" gives vout 3, while "…:", "…:3x", a vout
// beyond uint32 or a colon anywhere other than position 64 give nothing.
std::optional<Outpoint> ParseKey(const std::string& key) {
    const size_t colon = key.find(':');
    if (colon != 64 || !base::IsHexTxid(std::string_view(key).substr(0, 64))) return std::nullopt;
    Outpoint point{key.substr(0, 64), 0};
    const char* first = key.data() + colon + 1;
    const char* last = key.data() + key.size();
    const auto [end, error] = std::from_chars(first, last, point.vout);
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    return point;
}

const ListedCoin* FindListed(const std::vector<ListedCoin>& listed, const Outpoint& point) {
    for (const ListedCoin& coin : listed)
        if (SameOutpoint(coin.utxo.txid, coin.utxo.vout, point.txid, point.vout)) return &coin;
    return nullptr;
}

// The coin is unspent as far as the network knows: it goes back to its list.
void GiveBack(WalletState& wallet, const ListedCoin& coin) {
    // Both byte orders of the mark are removed first; without a cache entry for the address only
    // the mark goes, and a coin already in the list is not added twice.
    RemoveSpent(wallet, coin.utxo.txid, coin.utxo.vout);
    UtxoCacheEntry* entry = FindCacheEntry(wallet, coin.address);
    if (!entry) return;
    for (const Utxo& u : entry->utxos)
        if (SameOutpoint(u.txid, u.vout, coin.utxo.txid, coin.utxo.vout)) return;
    entry->utxos.push_back(coin.utxo);
}

}  // namespace

bool SettleSpentSet(std::unique_lock<std::mutex>& lock, int64_t now) {
    WalletState& wallet = ProcessWallet();
    const std::string name = WalletName(wallet);
    std::vector<ListedCoin> listed;
    for (const std::string& address : WalletAddresses(wallet)) {
        const UtxoCacheEntry* entry = FindCacheEntry(wallet, address);
        // A coin missing from a partial list could look spent and lose its mark, so nothing is
        // judged until every address has a whole list.
        if (!entry || !entry->fetched || !entry->listedWhole) return false;
        for (const Utxo& utxo : entry->listed) listed.push_back({address, utxo});
    }

    bool changed = false;
    std::set<std::string> toAsk;
    // Old marks are copied out first because the loop below erases from wallet.spent; with now
    // 1000 and writtenAt 400 the mark is 600 s old and qualifies.
    std::vector<std::pair<std::string, SpentMark>> old;
    for (const auto& [key, mark] : wallet.spent)
        if (now - mark.writtenAt >= kUnsettledSpendSeconds) old.emplace_back(key, mark);
    for (const auto& [key, mark] : old) {
        const std::optional<Outpoint> point = ParseKey(key);
        const ListedCoin* coin = point ? FindListed(listed, *point) : nullptr;
        if (!coin) {
            // Spent for the network too (or a key no coin can have): the mark
            // has done its work.
            changed = wallet.spent.erase(key) > 0 || changed;
        } else if (!base::IsHexTxid(mark.spender)) {
            GiveBack(wallet, *coin);
            changed = true;
        } else {
            // Lower-casing lets the set ask once about a spender written in different cases.
            toAsk.insert(base::LowerAscii(mark.spender));
        }
    }

    if (!toAsk.empty()) {
        std::vector<std::string> spenders(toAsk.begin(), toAsk.end());
        // Only the first four spenders in sorted order are asked; the rest wait for a later
        // settle.
        if (spenders.size() > kSpendersPerSettle) spenders.resize(kSpendersPerSettle);
        std::set<std::string> unknown;
        // The explorer is asked without the lock, so the wallet may change meanwhile.
        lock.unlock();
        for (const std::string& spender : spenders)
            if (FindTx(spender) == TxPresence::Absent) unknown.insert(spender);
        lock.lock();
        // After relocking, the wallet is reloaded; if that fails or the wallet's name changed,
        // nothing further is judged and false is returned.
        if (!LoadWallet(wallet) || WalletName(wallet) != name) return false;
        for (const auto& [key, mark] : old) {
            if (!unknown.count(base::LowerAscii(mark.spender))) continue;
            const std::optional<Outpoint> point = ParseKey(key);
            const ListedCoin* coin = point ? FindListed(listed, *point) : nullptr;
            // The mark is looked up again in the reloaded state, not taken from the earlier copy.
            const SpentMark* current = coin ? FindSpent(wallet, point->txid, point->vout) : nullptr;
            // Marked again meanwhile by a newer payment: that one decides.
            if (!current || current->writtenAt != mark.writtenAt) continue;
            GiveBack(wallet, *coin);
            changed = true;
        }
    }
    if (changed) {
        DropSpentFromCache(wallet);
        SaveSpentSet(wallet);
    }
    return changed;
}

}  // namespace wallet
