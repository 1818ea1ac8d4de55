/*
 * Finds a week's payout by walking the pot address's history through the explorer. FindWeekPayout
 * skips transactions whose outputs the pot still holds unspent. It reads each other transaction's
 * payout record and accepts the first for the week whose first input spends a real pot coin,
 * checked through SpentCoinOf by fetching the spent output. LastWeekPayout caches payouts that are
 * already in a block behind a static mutex, so repeated calls for that week skip the walk.
 */
#include "arcade/payout_history.h"

#include <map>
#include <mutex>
#include <set>

#include "arcade/board_sources.h"
#include "arcade/entry_check.h"
#include "arcade/week.h"
#include "base/bytes.h"
#include "base/json_members.h"
#include "base/text.h"
#include "config/config.h"
#include "wallet/base58.h"
#include "wallet/script.h"
#include "wallet/utxo_fetch.h"

namespace arcade {
namespace {

using Json = nlohmann::json;

// A miner may stamp its block up to two hours off: the walk reaches back that
// much further than the week's end.
constexpr int64_t kBlockTimeSlack = 2 * 3600;

base::Error Unreadable(const std::string& what) {
    // Unreadable explorer data is reported as Unavailable, because the walk cannot tell whether
    // the week was paid.
    return base::Fail(base::ErrorKind::Unavailable,
                      "cannot read " + what +
                          " from the explorer, so nobody can tell whether the week was paid out. "
                          "Try again when the explorer answers.");
}

// Whether the transaction's first input spends a coin of the pot: the coin's
// own output is looked at, never the input's script alone (an output of any
// other script can be spent with the pot's public key in the input).
base::Result<bool> SpendsFrom(const Json& tx, const base::Hash160& pot) {
    const Json* inputs = base::ArrayMember(tx, "vin");
    // A transaction with no inputs simply spends nothing of the pot; it is not an error.
    if (!inputs || inputs->empty()) return false;
    const std::optional<int64_t> value = SpentCoinOf(inputs->front(), pot);
    if (!value) return Unreadable("the coin a payout spends");
    return *value > 0;
}

}  // namespace

std::optional<int64_t> SpentCoinOf(const Json& input, const base::Hash160& owner) {
    const std::string txid = base::StringMember(input, "txid");
    const std::optional<int64_t> vout = base::IntegerMember(input, "vout");
    // SpentCoinOf returns 0 for a bad vout, an unknown transaction, an out-of-range index or
    // another owner's script, and nullopt only when the spent transaction cannot be read whole.
    // Callers treat 0 as not the owner's coin and nullopt as unreadable.
    if (!vout || *vout < 0) return 0;
    const TxFetch spent = FetchTransaction(txid);
    if (spent.kind == TxFetch::Kind::Unknown) return 0;
    if (spent.kind != TxFetch::Kind::Whole) return std::nullopt;
    const Json& outputs = spent.tx["vout"];
    if (static_cast<size_t>(*vout) >= outputs.size()) return 0;
    const Json& output = outputs[static_cast<size_t>(*vout)];
    const auto script = output.find("scriptPubKey");
    const std::optional<base::Hash160> paid =
        script == output.end() ? std::nullopt : wallet::P2pkhHash(base::HexDecode(base::StringMember(*script, "hex")));
    return paid && *paid == owner ? OutputSats(output) : 0;
}

base::Result<std::optional<FoundPayout>> FindWeekPayout(const std::string& weekKey, int64_t weekEnd) {
    const std::string& potAddress = config::GetConfig().potAddress;
    const std::optional<base::Hash160> pot = wallet::DecodeAddress(potAddress);
    if (!pot) return base::Fail(base::ErrorKind::Invalid, "the pot address " + potAddress + " does not decode");
    const wallet::UtxoFetch unspent = wallet::FetchUtxos(potAddress);
    if (!unspent.ok) return Unreadable("the pot's coins (" + unspent.error + ")");
    std::set<std::string> holding;
    // The txids of the pot's unspent coins are lower-cased into holding.
    for (const wallet::Utxo& coin : unspent.utxos) holding.insert(base::LowerAscii(coin.txid));

    AddressHistory history;
    history.address = potAddress;
    while (!history.done()) {
        const std::vector<std::string> page = NextHistoryPage(history);
        if (history.failed) return Unreadable("the pot's history");
        for (const std::string& txid : page) {
            // A transaction with an output still held unspent by the pot is passed over without
            // being fetched.
            if (holding.count(txid)) continue;
            const TxFetch fetch = FetchTransaction(txid);
            // Unknown transactions are skipped, but any other fetch that is not whole aborts the
            // walk, since a payout could be hidden in it.
            if (fetch.kind == TxFetch::Kind::Unknown) continue;
            if (fetch.kind != TxFetch::Kind::Whole) return Unreadable("transaction " + txid + " of the pot's history");
            const std::optional<Json> record = FindRecordOfType(fetch.tx, kPayoutRecordType);
            std::optional<PayoutRecord> payout = record ? ReadPayoutRecord(*record) : std::nullopt;
            if (payout && payout->week == weekKey) {
                // A record of the right week counts only if the transaction also spends a pot
                // coin, so a record that merely pays into the pot is ignored.
                const base::Result<bool> spends = SpendsFrom(fetch.tx, *pot);
                if (!spends.ok()) return spends.error();
                if (*spends)
                    return std::optional<FoundPayout>(FoundPayout{txid, fetch.tx, *record, std::move(*payout),
                                                                  BlockHeightOf(fetch.tx), TimeOf(fetch.tx)});
            }
            const int64_t time = TimeOf(fetch.tx);
            // A transaction stamped more than two hours before the week's end ends the walk as not
            // found. With end W, a time of W minus 3h stops the walk, while W minus 1h keeps it
            // going.
            if (time > 0 && time < weekEnd - kBlockTimeSlack) return std::optional<FoundPayout>();
        }
    }
    return std::optional<FoundPayout>();
}

std::optional<PayoutRecord> LastWeekPayout(int64_t now) {
    static std::mutex mutex;
    static std::map<std::string, PayoutRecord> settled;  // by week key
    // The week before the current one is looked up: the current week's start minus one week
    // length.
    const int64_t lastWeek = WeekStart(now) - kWeekLength;
    const std::string key = WeekKey(lastWeek);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (const auto it = settled.find(key); it != settled.end()) return it->second;
    }
    const base::Result<std::optional<FoundPayout>> found = FindWeekPayout(key, lastWeek + kWeekLength);
    // Errors and not-found both become nullopt and are not cached, so a later call searches again.
    if (!found.ok() || !*found) return std::nullopt;
    // Only a payout in a block is cached, so a payout still in the mempool is looked up again on
    // the next call. The lock is not held during the search, so two threads may both run it.
    if ((*found)->height > 0) {
        std::lock_guard<std::mutex> lock(mutex);
        settled[key] = (*found)->payout;
    }
    return (*found)->payout;
}

}  // namespace arcade
