/*
 * Fetches the unspent outputs of one address from the explorer and parses the list replies.
 * FetchUtxos first asks for the full list. Only when that fails does it ask for the confirmed and
 * unconfirmed lists separately, each through AppendList, which fetches a list and then parses it
 * with ParseUtxoList. The merged coins are sorted by value and deduplicated by outpoint. They are
 * then filtered against SpentInMempool, which walks the address's unconfirmed history and collects
 * the outpoints those transactions spend. Through ListOf, both parsers accept a bare array or an
 * object that wraps it in "result".
 */
#include "wallet/utxo_fetch.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/bytes.h"
#include "base/json_members.h"
#include "net/wallet_http.h"
#include "wallet/explorer_tx.h"
#include "wallet/outpoint.h"

namespace wallet {
namespace {

using Json = nlohmann::json;

constexpr long kListSeconds = 10;
constexpr const char* kBadList = "bad utxo list";
constexpr const char* kNoUtxos = "no utxos";

// The list of a reply in either form, or nothing.
const Json* ListOf(const Json& doc) {
    // A discarded parse (bad JSON) is neither an array nor an object, so it ends here as nullptr.
    if (doc.is_array()) return &doc;
    if (doc.is_object()) {
        const auto result = doc.find("result");
        if (result != doc.end() && result->is_array()) return &*result;
    }
    return nullptr;
}

// "tx_pos", else "vout": an integer that fits an output index.
std::optional<uint32_t> IndexMember(const Json& object) {
    for (const char* name : {"tx_pos", "vout"}) {
        const auto it = object.find(name);
        if (it == object.end() || !it->is_number()) continue;
        if (it->is_number_unsigned() && it->get<uint64_t>() <= UINT32_MAX) return it->get<uint32_t>();
        if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= UINT32_MAX)
            return static_cast<uint32_t>(it->get<int64_t>());
        // The first of the two names that holds a number decides the result. A negative or too
        // large "tx_pos" gives nothing even when "vout" is valid; only a missing or non-numeric
        // member lets the next name be tried.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<int64_t> ValueMember(const Json& object) {
    const auto it = object.find("value");
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    // is_number_integer is also true for unsigned values, so one above INT64_MAX is refused here
    // rather than read as a negative signed value; floats never pass.
    if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return it->get<int64_t>();
}

// GETs a coin list and appends what parses; false (with *error set) otherwise.
bool AppendList(const std::string& url, std::vector<Utxo>& out, std::string* error) {
    const net::HttpReply reply = net::HttpGet(url, kListSeconds);
    if (!reply.ok) {
        *error = reply.error;
        return false;
    }
    std::optional<std::vector<Utxo>> list = ParseUtxoList(reply.body);
    if (!list) {
        *error = kBadList;
        return false;
    }
    out.insert(out.end(), list->begin(), list->end());
    return true;
}

// The outpoints that unconfirmed transactions of the address spend; empty
// when the history cannot be had.
OutpointSet SpentInMempool(const std::string& address) {
    OutpointSet spent;
    const net::HttpReply reply =
        net::HttpGet(ExplorerUrl("/address/" + address + "/unconfirmed/history"), kListSeconds);
    // Any failure yields an empty set, so a failed history lookup removes no coin instead of
    // failing the fetch.
    if (!reply.ok) return spent;
    const std::optional<std::vector<std::string>> txids = ParseTxidList(reply.body);
    if (!txids) return spent;
    for (const std::string& txid : *txids) {
        const std::optional<Json> tx = FetchDecodedTx(txid, kListSeconds);
        if (!tx) continue;
        const auto vin = tx->find("vin");
        if (vin == tx->end() || !vin->is_array()) continue;
        for (const Json& input : *vin) {
            if (!input.is_object()) continue;
            const std::string prev = base::StringMember(input, "txid", "txid");
            const auto vout = input.find("vout");
            // An input without a txid or without an index that fits 32 bits cannot name an
            // outpoint, so it is skipped.
            if (prev.empty() || vout == input.end() || !vout->is_number_integer() || vout->get<int64_t>() < 0 ||
                vout->get<int64_t>() > UINT32_MAX)
                continue;
            spent.Add(prev, static_cast<uint32_t>(vout->get<int64_t>()));
        }
    }
    return spent;
}

}  // namespace

std::optional<std::vector<Utxo>> ParseUtxoList(const std::string& body) {
    const Json doc = Json::parse(body, nullptr, false);
    const Json* list = ListOf(doc);
    if (!list) return std::nullopt;
    std::vector<Utxo> utxos;
    for (const Json& item : *list) {
        if (!item.is_object()) continue;
        const auto spent = item.find("isSpentInMempoolTx");
        // Only a boolean true marks a coin spent; a missing or non-boolean flag keeps it.
        if (spent != item.end() && spent->is_boolean() && spent->get<bool>()) continue;
        Utxo utxo;
        utxo.txid = base::StringMember(item, "tx_hash", "txid");
        const std::optional<uint32_t> vout = IndexMember(item);
        const std::optional<int64_t> value = ValueMember(item);
        // An element without its index would name another output of the
        // same transaction; it is skipped like any other malformed one.
        if (!base::IsHexTxid(utxo.txid) || !vout || !value || *value <= 0) continue;
        utxo.vout = *vout;
        utxo.value = *value;
        utxos.push_back(std::move(utxo));
    }
    return utxos;
}

std::optional<std::vector<std::string>> ParseTxidList(const std::string& body) {
    const Json doc = Json::parse(body, nullptr, false);
    const Json* list = ListOf(doc);
    if (!list) return std::nullopt;
    std::vector<std::string> txids;
    for (const Json& item : *list) {
        if (!item.is_object()) continue;
        const std::string txid = base::StringMember(item, "tx_hash", "txid");
        if (!txid.empty()) txids.push_back(txid);
    }
    return txids;
}

UtxoFetch FetchUtxos(const std::string& address) {
    UtxoFetch fetch;
    const std::string base = ExplorerUrl("/address/" + address);
    std::string error;
    // A working full list marks both parts obtained; the split lists are tried only when it fails.
    if (AppendList(base + "/unspent/all", fetch.utxos, &error)) {
        fetch.ok = fetch.confirmed = fetch.whole = true;
    } else {
        fetch.utxos.clear();
        fetch.confirmed = AppendList(base + "/unspent", fetch.utxos, &error);
        const bool unconfirmed = AppendList(base + "/unconfirmed/unspent", fetch.utxos, &error);
        // Either list alone is enough for ok, while whole needs both. For example, confirmed
        // fetched and unconfirmed failing gives ok true and whole false.
        fetch.ok = fetch.confirmed || unconfirmed;
        fetch.whole = fetch.confirmed && unconfirmed;
    }
    if (!fetch.ok) {
        fetch.error = error.empty() ? kNoUtxos : error;
        return fetch;
    }

    // The sort is stable, so coins of equal value keep the order the lists gave them.
    std::stable_sort(fetch.utxos.begin(), fetch.utxos.end(),
                     [](const Utxo& a, const Utxo& b) { return a.value > b.value; });
    OutpointSet seen;
    std::vector<Utxo> unique;
    // The same outpoint can appear in both split lists. Only its first copy after sorting
    // survives, which for copies of one value is the one listed first.
    for (Utxo& utxo : fetch.utxos) {
        if (seen.Contains(utxo.txid, utxo.vout)) continue;
        seen.Add(utxo.txid, utxo.vout);
        unique.push_back(std::move(utxo));
    }
    // Applied to whichever lists were obtained, so a coin kept because its reply carried no spent
    // flag is still removed when an unconfirmed transaction of this address spends it.
    const OutpointSet spent = SpentInMempool(address);
    std::erase_if(unique, [&](const Utxo& utxo) { return spent.Contains(utxo.txid, utxo.vout); });
    fetch.utxos = std::move(unique);
    return fetch;
}

}  // namespace wallet
