/*
 * Answers read-only questions about the ledger's SQLite tables through Query. Each public function
 * holds store.mutex for its whole run, so its statements see one state of the store, and the
 * helpers here run under that lock. Transaction ids and block hashes are read from blob columns
 * and turned into text by TxidColumn. A transaction counts as confirmed when its height column is
 * not NULL, and its block is found by joining on that height.
 */
#include "devnet/chain_queries.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/hash.h"
#include "devnet/ledger.h"

namespace devnet {
namespace {

// A blob of any length other than 32 bytes leaves `id` value-initialised instead of failing, so a
// malformed column still yields text.
std::string TxidColumn(const Query& query, int column) {
    const base::Bytes bytes = query.Blob(column);
    base::Hash256 id{};
    if (bytes.size() == id.size()) std::copy(bytes.begin(), bytes.end(), id.begin());
    return TxidText(id);
}

// Called with the caller's lock already held.
int64_t TipHeight(Store& store) {
    Query tip(store, "SELECT MAX(height) FROM blocks");
    return tip.Step() ? tip.Int(0) : 0;
}

}  // namespace

// The LEFT JOIN keeps mempool transactions, whose NULL height leaves the block columns empty. The
// inner scope ends this statement before TipHeight runs its own.
std::optional<StoredTransaction> FindTransaction(Store& store, const base::Hash256& txid) {
    std::lock_guard lock(store.mutex);
    StoredTransaction found;
    {
        Query query(store,
                    "SELECT t.raw, t.height, b.hash, b.time, t.seen FROM transactions t "
                    "LEFT JOIN blocks b ON b.height = t.height WHERE t.txid = ?1");
        query.Bind(1, txid.data(), txid.size());
        if (!query.Step()) return std::nullopt;
        found.raw = query.Blob(0);
        found.confirmed = !query.IsNull(1);
        if (found.confirmed) {
            found.height = query.Int(1);
            found.blockHash = TxidColumn(query, 2);
            found.blockTime = query.Int(3);
        }
        found.seen = query.Int(4);
    }
    found.tipHeight = TipHeight(store);
    return found;
}

// The scope is bound as its enum position (All = 0, Confirmed = 1, Unconfirmed = 2), which is what
// the SQL's ?2 tests expect.
std::vector<Coin> UnspentCoins(Store& store, const base::Hash160& owner, CoinScope scope) {
    std::lock_guard lock(store.mutex);
    // Coins spent in a block are gone; coins spent only in the mempool stay
    // listed with their flag, as the public explorer lists them.
    Query query(store,
                "SELECT t.txid, o.n, o.value, t.height, s.tx IS NOT NULL FROM outputs o "
                "JOIN transactions t ON t.id = o.tx "
                "LEFT JOIN spends s ON s.prev_tx = o.tx AND s.prev_n = o.n "
                "LEFT JOIN transactions st ON st.id = s.tx "
                "WHERE o.owner = ?1 AND o.spendable = 1 AND st.height IS NULL "
                "AND (?2 = 0 OR (?2 = 1 AND t.height IS NOT NULL) OR (?2 = 2 AND t.height IS NULL)) "
                "ORDER BY o.tx, o.n");
    // "st.height IS NULL" holds both when there is no spend and when the spender is still
    // unconfirmed, so only coins spent in a block drop out. In the second case the last column
    // sets spentInMempool.
    query.Bind(1, owner.data(), owner.size()).Bind(2, static_cast<int64_t>(scope));
    std::vector<Coin> coins;
    while (query.Step()) {
        Coin coin;
        coin.txid = TxidColumn(query, 0);
        coin.vout = query.Int(1);
        coin.value = query.Int(2);
        coin.confirmed = !query.IsNull(3);
        coin.height = coin.confirmed ? query.Int(3) : 0;
        coin.spentInMempool = query.Int(4) != 0;
        coins.push_back(std::move(coin));
    }
    return coins;
}

// The UNION gathers transactions that pay the address and those that spend its outputs. Each id
// appears once even when a transaction does both. `confirmed` selects rows by whether their height
// is set, and LIMIT and OFFSET page through the list.
std::vector<HistoryEntry> AddressHistory(Store& store, const base::Hash160& owner, bool confirmed, int64_t limit,
                                         int64_t offset) {
    std::lock_guard lock(store.mutex);
    Query query(store,
                "SELECT t.txid, t.height FROM transactions t WHERE t.id IN ("
                "  SELECT o.tx FROM outputs o WHERE o.owner = ?1"
                "  UNION SELECT s.tx FROM outputs o JOIN spends s ON s.prev_tx = o.tx AND s.prev_n = o.n"
                "  WHERE o.owner = ?1) "
                "AND (t.height IS NOT NULL) = (?2 = 1) ORDER BY t.id DESC LIMIT ?3 OFFSET ?4");
    query.Bind(1, owner.data(), owner.size()).Bind(2, confirmed ? 1 : 0).Bind(3, limit).Bind(4, offset);
    std::vector<HistoryEntry> entries;
    while (query.Step()) entries.push_back({TxidColumn(query, 0), query.IsNull(1) ? 0 : query.Int(1)});
    return entries;
}

// Only outputs to the address count here, so transactions that merely spend its coins are not
// listed.
std::vector<std::string> TransactionsPaying(Store& store, const base::Hash160& owner, int64_t limit, int64_t offset) {
    std::lock_guard lock(store.mutex);
    Query query(store,
                "SELECT t.txid FROM transactions t WHERE t.id IN (SELECT o.tx FROM outputs o WHERE o.owner = ?1) "
                "ORDER BY t.id DESC LIMIT ?2 OFFSET ?3");
    query.Bind(1, owner.data(), owner.size()).Bind(2, limit).Bind(3, offset);
    std::vector<std::string> txids;
    while (query.Step()) txids.push_back(TxidColumn(query, 0));
    return txids;
}

// When no block exists, height stays 0 and tipHash empty.
ChainTotals ReadChainTotals(Store& store) {
    std::lock_guard lock(store.mutex);
    ChainTotals totals;
    {
        Query tip(store, "SELECT height, hash FROM blocks ORDER BY height DESC LIMIT 1");
        if (tip.Step()) {
            totals.height = tip.Int(0);
            totals.tipHash = TxidColumn(tip, 1);
        }
    }
    // Unlike UnspentCoins, this count leaves out outputs spent by a mempool transaction as well as
    // those spent in a block.
    Query counts(store,
                 "SELECT (SELECT COUNT(*) FROM mempool), (SELECT COUNT(*) FROM transactions),"
                 " (SELECT COUNT(*) FROM outputs o WHERE o.spendable = 1 AND NOT EXISTS"
                 "   (SELECT 1 FROM spends s WHERE s.prev_tx = o.tx AND s.prev_n = o.n))");
    if (counts.Step()) {
        totals.mempool = counts.Int(0);
        totals.transactions = counts.Int(1);
        totals.unspentOutputs = counts.Int(2);
    }
    return totals;
}

// Counts the rows of the mempool table only.
int64_t MempoolCount(Store& store) {
    std::lock_guard lock(store.mutex);
    Query count(store, "SELECT COUNT(*) FROM mempool");
    return count.Step() ? count.Int(0) : 0;
}

}  // namespace devnet
