/*
 * Lets an outpoint match whether its txid is in display order or byte-reversed, and in either
 * case. Keys are lower-case "txid:vout", and the set functions store and look up both byte orders.
 */
#include "wallet/outpoint.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/text.h"

namespace wallet {

std::string ReversedTxid(const std::string& txid) {
    // Anything but 64 hex digits gives empty text, which tells callers there is no reversed form
    // to try.
    if (!base::IsHexTxid(txid)) return {};
    base::Bytes bytes = base::HexDecode(txid);
    std::reverse(bytes.begin(), bytes.end());
    return base::HexEncode(bytes);
}

std::string OutpointKey(const std::string& txid, uint32_t vout) {
    return base::LowerAscii(txid) + ":" + std::to_string(vout);
}

bool SameOutpoint(const std::string& txidA, uint32_t voutA, const std::string& txidB, uint32_t voutB) {
    // The cheap index comparison runs before any txid work.
    if (voutA != voutB) return false;
    const std::string a = base::LowerAscii(txidA);
    if (a == base::LowerAscii(txidB)) return true;
    const std::string reversed = ReversedTxid(txidB);
    // Empty text means txidB is not a hex txid, so only the case-insensitive comparison counts.
    return !reversed.empty() && a == reversed;
}

void AddOutpointKeys(std::unordered_set<std::string>& keys, const std::string& txid, uint32_t vout) {
    keys.insert(OutpointKey(txid, vout));
    const std::string reversed = ReversedTxid(txid);
    if (!reversed.empty()) keys.insert(OutpointKey(reversed, vout));
}

bool ContainsOutpoint(const std::unordered_set<std::string>& keys, const std::string& txid, uint32_t vout) {
    // An empty set skips building keys and reversing the txid.
    if (keys.empty()) return false;
    if (keys.count(OutpointKey(txid, vout))) return true;
    const std::string reversed = ReversedTxid(txid);
    return !reversed.empty() && keys.count(OutpointKey(reversed, vout));
}

void OutpointSet::Add(const std::string& txid, uint32_t vout) { AddOutpointKeys(keys, txid, vout); }

bool OutpointSet::Contains(const std::string& txid, uint32_t vout) const { return ContainsOutpoint(keys, txid, vout); }

}  // namespace wallet
