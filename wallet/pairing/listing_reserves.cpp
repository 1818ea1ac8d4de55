/*
 * Answers whether a coin is reserved by reading Satchel's per-wallet reserve files on every query,
 * with no caching. ReserveEntries finds the bound wallet's file under a named subfolder and
 * returns its "reserves" array, or an empty array. Matches normalises each entry's outpoint the
 * same way ReserveOutpointKey builds the query key, so ":" or "_" separators and letter case
 * compare equal.
 */
#include "listing_reserves.h"

#include <cctype>
#include <ctime>
#include <nlohmann/json.hpp>

#include "base/json_members.h"
#include "platform/files.h"
#include "wallet/pairing/binding.h"
#include "wallet/pairing/data_folder.h"

namespace wallet::pairing {
namespace {

constexpr size_t kMaxFileNameKey = 64;

// The "reserves" entries of one reserve file; none when anything is off.
nlohmann::json ReserveEntries(const char* folderName) {
    const std::string walletId = BoundWalletId();
    const std::string folder = DataFolder() + "/" + folderName;
    // The subfolder is created even though it is only read from.
    platform::MakeFolders(folder);
    const nlohmann::json doc =
        ReadJsonFile(folder + "/reserves_" + SanitizeWalletFileName(walletId.empty() ? "none" : walletId) + ".json");
    if (!doc.is_object()) return nlohmann::json::array();
    const auto it = doc.find("reserves");
    return it != doc.end() && it->is_array() ? *it : nlohmann::json::array();
}

bool Matches(const nlohmann::json& entry, const char* member, const std::string& key) {
    const std::string value = base::StringMember(entry, member);
    // An empty or missing member never matches; the query key is never empty because it always
    // contains "_".
    return !value.empty() && NormalizeReserveOutpoint(value) == key;
}

}  // namespace

std::string SanitizeWalletFileName(const std::string& walletId) {
    std::string key;
    for (unsigned char c : walletId)
        key += (c < 128 && std::isalnum(c)) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
    if (key.empty()) return "wallet";
    if (key.size() > kMaxFileNameKey) key.resize(kMaxFileNameKey);
    return key;
}

std::string NormalizeReserveOutpoint(const std::string& outpoint) {
    std::string key;
    // "ABC:1" becomes "abc_1", the same key as "abc_1" written directly.
    for (unsigned char c : outpoint) key += c == ':' ? '_' : static_cast<char>(std::tolower(c));
    return key;
}

std::string ReserveOutpointKey(const std::string& txid, uint32_t vout) {
    return NormalizeReserveOutpoint(txid + "_" + std::to_string(vout));
}

bool IsListedCoin(const std::string& txid, uint32_t vout) {
    const std::string key = ReserveOutpointKey(txid, vout);
    // Listings are matched on "utxo" with no expiry check.
    for (const auto& entry : ReserveEntries("emporium"))
        if (Matches(entry, "utxo", key)) return true;
    return false;
}

bool IsOfferedCoin(const std::string& txid, uint32_t vout) {
    const std::string key = ReserveOutpointKey(txid, vout);
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    for (const auto& entry : ReserveEntries("gallery")) {
        if (!entry.is_object()) continue;
        const auto exp = entry.find("exp");
        // A missing or non-integer "exp" reads as 0, meaning the offer has no expiry.
        const int64_t expiry = exp != entry.end() && exp->is_number_integer() ? exp->get<int64_t>() : 0;
        // An expiry equal to the current second still counts as live.
        if (expiry > 0 && expiry < now) continue;
        // An offer reserves both its picture outpoint and its certificate outpoint.
        if (Matches(entry, "pic_utxo", key) || Matches(entry, "cert_utxo", key)) return true;
    }
    return false;
}

}  // namespace wallet::pairing
