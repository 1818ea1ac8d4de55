#include "wallet/outpoint.h"

#include <algorithm>

#include "wallet/hex.h"

namespace qx {

bool IsHexTxid(std::string_view txid) {
    return txid.size() == 64 && std::all_of(txid.begin(), txid.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

std::string LowerText(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string ReversedTxid(const std::string& txid) {
    if (!IsHexTxid(txid)) return {};
    Bytes bytes = HexDecode(txid);
    std::reverse(bytes.begin(), bytes.end());
    return HexEncode(bytes);
}

std::string OutpointKey(const std::string& txid, uint32_t vout) { return LowerText(txid) + ":" + std::to_string(vout); }

bool SameOutpoint(const std::string& txidA, uint32_t voutA, const std::string& txidB, uint32_t voutB) {
    if (voutA != voutB) return false;
    const std::string a = LowerText(txidA);
    if (a == LowerText(txidB)) return true;
    const std::string reversed = ReversedTxid(txidB);
    return !reversed.empty() && a == reversed;
}

void AddOutpointKeys(std::unordered_set<std::string>& keys, const std::string& txid, uint32_t vout) {
    keys.insert(OutpointKey(txid, vout));
    const std::string reversed = ReversedTxid(txid);
    if (!reversed.empty()) keys.insert(OutpointKey(reversed, vout));
}

bool ContainsOutpoint(const std::unordered_set<std::string>& keys, const std::string& txid, uint32_t vout) {
    if (keys.empty()) return false;
    if (keys.count(OutpointKey(txid, vout))) return true;
    const std::string reversed = ReversedTxid(txid);
    return !reversed.empty() && keys.count(OutpointKey(reversed, vout));
}

void OutpointSet::Add(const std::string& txid, uint32_t vout) { AddOutpointKeys(keys, txid, vout); }

bool OutpointSet::Contains(const std::string& txid, uint32_t vout) const { return ContainsOutpoint(keys, txid, vout); }

}  // namespace qx
