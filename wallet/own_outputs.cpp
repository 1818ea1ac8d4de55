/*
 * Updates wallet state from the wallet's own transactions. RecordSpend marks a broadcast's inputs
 * spent, saves the set and prunes the cache and pending change, then adds each output the wallet
 * owns as pending change and as a cached coin of its address. LearnOwnOutputs fetches a decoded
 * transaction, parses it with DecodedOutputs, and adds the outputs the wallet has a key for. Both
 * skip outputs IsPending already holds, in either txid byte order, so repeating a call adds
 * nothing twice.
 */
#include "wallet/own_outputs.h"

#include <cmath>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/json_members.h"
#include "wallet/base58.h"
#include "wallet/coin_cache.h"
#include "wallet/explorer_tx.h"
#include "wallet/outpoint.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/script.h"
#include "wallet/spent_set.h"
#include "wallet/wallet_keys.h"

namespace wallet {
namespace {

using Json = nlohmann::json;

constexpr long kTxLookupSeconds = 25;
constexpr double kSatsPerCoin = 100'000'000.0;
// 21 million coins × 100,000,000 = 2.1e15 satoshis, the ceiling for any parsed "value". It also
// keeps llround well inside int64.
constexpr double kMaxSats = 21'000'000.0 * kSatsPerCoin;

bool IsPending(const WalletState& wallet, const std::string& txid, uint32_t vout) {
    for (const PendingChange& change : wallet.pendingChange)
        if (SameOutpoint(change.utxo.txid, change.utxo.vout, txid, vout)) return true;
    return false;
}

std::optional<int64_t> Amount(const Json& output) {
    if (const auto sats = output.find("satoshis"); sats != output.end() && sats->is_number_integer())
        return sats->get<int64_t>();
    const auto value = output.find("value");
    if (value == output.end() || !value->is_number()) return std::nullopt;
    const double v = value->get<double>();
    // Explorers give BSV; a few give satoshis under the same name. A figure
    // above 1000 cannot be a coin amount a wallet like this holds in BSV.
    const double sats = v > 1000 ? v : v * kSatsPerCoin;
    // NaN and infinity are rejected here.
    if (!std::isfinite(sats) || sats > kMaxSats) return std::nullopt;
    return static_cast<int64_t>(std::llround(sats));
}

std::string AddressOf(const Json& output) {
    const auto script = output.find("scriptPubKey");
    if (script == output.end() || !script->is_object()) return {};
    // The first entry of "addresses" wins when it is a string; otherwise the single "address"
    // member is used.
    if (const auto list = script->find("addresses");
        list != script->end() && list->is_array() && !list->empty() && (*list)[0].is_string())
        return (*list)[0].get<std::string>();
    return base::StringMember(*script, "address");
}

}  // namespace

void RecordSpend(WalletState& wallet, const std::vector<SpendInput>& inputs, const std::vector<TxOutput>& outputs,
                 const std::string& txid, const base::Hash160& changeHash) {
    // lastRecordedSpendTxid changes only for a well-formed txid, but the inputs are recorded
    // either way.
    if (base::IsHexTxid(txid)) wallet.lastRecordedSpendTxid = txid;
    const int64_t writtenAt = UnixSeconds();
    // Every input shares one write time, and the set is saved before the cache and pending change
    // are pruned of it.
    for (const SpendInput& input : inputs) AddSpent(wallet, input.txid, input.vout, txid, writtenAt);
    SaveSpentSet(wallet);
    DropSpentFromCache(wallet);
    DropSpentPending(wallet);

    // One timestamp for every cache entry touched by this spend.
    const int64_t now = MonotonicNs();
    for (size_t i = 0; i < outputs.size(); ++i) {
        const TxOutput& output = outputs[i];
        // An output's index is its position in `outputs`.
        const uint32_t index = static_cast<uint32_t>(i);
        const std::optional<base::Hash160> owner = P2pkhHash(output.script);
        // Skips outputs with no value, outputs that are not P2PKH, and outputs paid to someone
        // else.
        if (output.amount < 1 || !owner || !IsOwnHash(wallet, *owner, changeHash, inputs)) continue;
        if (IsPending(wallet, txid, index)) continue;

        PendingChange change;
        change.utxo = {txid, index, output.amount};
        change.ownerHash = *owner;
        // The change keeps the key that will spend it (a second holder of it).
        change.privateKey = wallet.receivePrivateKey.Copy();
        change.publicKey = wallet.receivePublicKey;
        // An input paid from the same owner hash, with a private key, replaces the receive key;
        // the first match wins.
        for (const SpendInput& input : inputs) {
            if (input.ownerHash != *owner || input.privateKey.empty()) continue;
            change.privateKey = input.privateKey.Copy();
            change.publicKey = input.publicKey;
            break;
        }
        wallet.pendingChange.push_back(std::move(change));

        // The change is spendable at once: the next payment must not wait
        // for the explorer to list it.
        const std::string address = EncodeAddress(0x00, *owner);
        UtxoCacheEntry* entry = FindCacheEntry(wallet, address);
        if (!entry) {
            // An address not yet cached gets a new entry, which is marked fetched below.
            wallet.utxoCache.push_back({address, {}, 0, false});
            entry = &wallet.utxoCache.back();
        }
        bool present = false;
        // Avoids a second copy when the explorer has already listed this coin.
        for (const Utxo& u : entry->utxos) present = present || SameOutpoint(u.txid, u.vout, txid, index);
        if (!present) entry->utxos.push_back({txid, index, output.amount});
        // The entry now counts as freshly fetched, with the coin included.
        entry->fetchedAtNs = now;
        entry->fetched = true;
    }
}

std::vector<DecodedOutput> DecodedOutputs(const Json& tx) {
    std::vector<DecodedOutput> result;
    const auto vout = tx.find("vout");
    // Gives no outputs for a non-object transaction or a missing or non-array "vout".
    if (!tx.is_object() || vout == tx.end() || !vout->is_array()) return result;
    for (size_t position = 0; position < vout->size(); ++position) {
        const Json& output = (*vout)[position];
        if (!output.is_object()) continue;
        DecodedOutput out;
        out.index = static_cast<uint32_t>(position);
        // "n" replaces the position only when it is an integer in 0..UINT32_MAX; otherwise the
        // position stays.
        if (const auto n = output.find("n");
            n != output.end() && n->is_number_integer() && n->get<int64_t>() >= 0 && n->get<int64_t>() <= UINT32_MAX)
            out.index = static_cast<uint32_t>(n->get<int64_t>());
        const std::optional<int64_t> amount = Amount(output);
        // Outputs with a missing, unreadable, zero or negative amount are left out entirely.
        if (!amount || *amount <= 0) continue;
        out.amount = *amount;
        // The address may be empty; LearnOwnOutputs skips such outputs.
        out.address = AddressOf(output);
        result.push_back(std::move(out));
    }
    return result;
}

size_t LearnOwnOutputs(WalletState& wallet, const std::string& txid) {
    std::optional<Json> tx = FetchDecodedTx(txid, kTxLookupSeconds);
    // If the first lookup fails, it is tried once more with the "/decoded" path; if both fail,
    // nothing is added.
    if (!tx) tx = FetchDecodedTx(txid, kTxLookupSeconds, "/decoded");
    if (!tx) return 0;
    size_t added = 0;
    for (const DecodedOutput& out : DecodedOutputs(*tx)) {
        DerivedKey key;
        // Only addresses the wallet has a derived key for count as its own.
        if (out.address.empty() || !FindKeyForAddress(wallet, out.address, key)) continue;
        // Spent or already-pending outputs are skipped, so looking the same txid up again adds
        // each output once.
        if (IsSpent(wallet, txid, out.index) || IsPending(wallet, txid, out.index)) continue;
        // The owner hash comes from the address; an address that does not decode is skipped.
        const std::optional<base::Hash160> owner = DecodeAddress(out.address);
        if (!owner) continue;
        wallet.pendingChange.push_back(
            {{txid, out.index, out.amount}, *owner, std::move(key.privateKey), std::move(key.publicKey)});
        ++added;
    }
    return added;
}

}  // namespace wallet
