/*
 * Judges an entry payment. It sums the satoshis a decoded transaction's P2PKH outputs pay to the
 * house and to the pot, and compares each sum with its fee. LookUpEntry fetches the transaction
 * through FetchTransaction, and IsSettled picks out the facts that can no longer change.
 */
#include "arcade/entry_check.h"

#include <cmath>

#include "arcade/board_sources.h"
#include "base/bytes.h"
#include "base/json_members.h"
#include "config/config.h"
#include "wallet/base58.h"
#include "wallet/script.h"

namespace arcade {
namespace {

using Json = nlohmann::json;

constexpr double kSatsPerCoin = 1e8;

}  // namespace

int64_t OutputSats(const Json& output) {
    if (const std::optional<int64_t> sats = base::IntegerMember(output, "valueSat")) return *sats;
    if (const std::optional<int64_t> sats = base::IntegerMember(output, "satoshis")) return *sats;
    const auto value = output.find("value");
    if (value == output.end() || !value->is_number()) return 0;
    // The coin value is scaled by 1e8 and rounded, so 0.00002 gives 2000. Non-finite values,
    // values of zero or less, and values above about 9.2e18, the edge of int64, give 0. Satoshi
    // members are returned as they are, and PaidTo skips any that are zero or negative.
    const double sats = value->get<double>() * kSatsPerCoin;
    return std::isfinite(sats) && sats > 0 && sats < 9.2e18 ? std::llround(sats) : 0;
}

int64_t PaidTo(const Json& tx, const std::string& address) {
    const std::optional<base::Hash160> owner = wallet::DecodeAddress(address);
    const Json* outputs = tx.is_object() ? base::ArrayMember(tx, "vout") : nullptr;
    // An address that does not decode, or a transaction without a "vout" array, pays 0.
    if (!owner || !outputs) return 0;
    int64_t total = 0;
    for (const Json& output : *outputs) {
        if (!output.is_object()) continue;
        const auto script = output.find("scriptPubKey");
        if (script == output.end()) continue;
        // Only outputs whose script P2pkhHash recognises can count; any other output is skipped.
        const std::optional<base::Hash160> paid =
            wallet::P2pkhHash(base::HexDecode(base::StringMember(*script, "hex")));
        const int64_t sats = OutputSats(output);
        // An output whose amount would push the total past INT64_MAX is skipped instead of
        // overflowing.
        if (paid && *paid == *owner && sats > 0 && total <= INT64_MAX - sats) total += sats;
    }
    return total;
}

EntryFacts EntryFactsOf(const Json& tx, const std::string& houseAddress, const std::string& potAddress) {
    EntryFacts facts;
    facts.height = BlockHeightOf(tx);
    // The time is kept only for a confirmed transaction, so a mempool payment has height 0 and
    // time 0.
    facts.time = facts.height > 0 ? TimeOf(tx) : 0;
    // Both minimums must be met: 2000 to the house with 2999 to the pot is Unpaid.
    const bool paid = PaidTo(tx, houseAddress) >= kEntryHouseSats && PaidTo(tx, potAddress) >= kEntryPotSats;
    facts.kind = paid ? EntryFacts::Kind::Paid : EntryFacts::Kind::Unpaid;
    return facts;
}

EntryFacts LookUpEntry(const std::string& entryTxid) {
    const TxFetch fetch = FetchTransaction(entryTxid);
    if (fetch.kind == TxFetch::Kind::Unknown) return {EntryFacts::Kind::Unknown};
    // A Failed fetch gives default facts, Unchecked, so the entry is asked about again later.
    if (fetch.kind != TxFetch::Kind::Whole) return {};
    const config::Config& config = config::GetConfig();
    return EntryFactsOf(fetch.tx, config.houseAddress, config.potAddress);
}

bool IsSettled(const EntryFacts& facts) {
    // Unknown and unconfirmed Paid can still change, so they are not settled.
    return facts.kind == EntryFacts::Kind::Unpaid || (facts.kind == EntryFacts::Kind::Paid && facts.height > 0);
}

}  // namespace arcade
