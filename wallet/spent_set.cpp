/*
 * Keeps the wallet's spent outpoints in memory and on disk. AddSpent and RemoveSpent act on keys
 * for both byte orders of a txid, and each look-up tries the given order and then the reversed
 * one, so either display or internal order finds the mark. The file's name comes from WalletName.
 * LoadSpentSet merges a file into the map without replacing marks already in memory, and
 * SaveSpentSet writes the whole map with its keys sorted.
 */
#include "wallet/spent_set.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "base/json_members.h"
#include "platform/files.h"
#include "wallet/outpoint.h"
#include "wallet/pairing/data_folder.h"

namespace wallet {
namespace {

// Names are cut to this many bytes; kUnnamedWallet is also the signal for Save and Load to skip
// the file.
constexpr size_t kMaxWalletNameLength = 80;
constexpr const char* kUnnamedWallet = "wallet";

// The stored key of the outpoint under either byte order.
std::unordered_map<std::string, SpentMark>::const_iterator Find(const WalletState& wallet, const std::string& txid,
                                                                uint32_t vout) {
    // The exact key is tried first; when ReversedTxid gives nothing, no second look-up is made.
    auto found = wallet.spent.find(OutpointKey(txid, vout));
    if (found != wallet.spent.end()) return found;
    const std::string reversed = ReversedTxid(txid);
    return reversed.empty() ? wallet.spent.end() : wallet.spent.find(OutpointKey(reversed, vout));
}

void Mark(WalletState& wallet, const std::string& key, const std::string& spender, int64_t writtenAt) {
    // try_emplace keeps an existing mark; it is replaced, time included, only when it had no
    // spender and the new one has one. For example, {"", 100} marked again with spender S at 200
    // becomes {S, 200}, and a later mark with another spender changes nothing.
    const auto [slot, added] = wallet.spent.try_emplace(key, SpentMark{spender, writtenAt});
    if (!added && slot->second.spender.empty() && !spender.empty()) slot->second = {spender, writtenAt};
}

}  // namespace

std::string WalletName(const WalletState& wallet) {
    std::string source = wallet.boundWalletId;
    if (source.empty()) source = wallet.identityAddress.empty() ? wallet.receiveAddress : wallet.identityAddress;
    std::string name;
    // Reading bytes as unsigned char puts every non-ASCII byte outside the ranges, so each becomes
    // '_'.
    for (const unsigned char c : source) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += alnum ? static_cast<char>(c) : '_';
        // A 100-character source keeps only its first 80 mapped bytes.
        if (name.size() == kMaxWalletNameLength) break;
    }
    return name.empty() ? kUnnamedWallet : name;
}

void AddSpent(WalletState& wallet, const std::string& txid, uint32_t vout, const std::string& spender,
              int64_t writtenAt) {
    Mark(wallet, OutpointKey(txid, vout), spender, writtenAt);
    const std::string reversed = ReversedTxid(txid);
    // Storing both orders means the map, and so the file, holds two keys per outpoint whenever the
    // txid can be reversed.
    if (!reversed.empty()) Mark(wallet, OutpointKey(reversed, vout), spender, writtenAt);
}

bool IsSpent(const WalletState& wallet, const std::string& txid, uint32_t vout) {
    return Find(wallet, txid, vout) != wallet.spent.end();
}

const SpentMark* FindSpent(const WalletState& wallet, const std::string& txid, uint32_t vout) {
    const auto found = Find(wallet, txid, vout);
    return found == wallet.spent.end() ? nullptr : &found->second;
}

void RemoveSpent(WalletState& wallet, const std::string& txid, uint32_t vout) {
    // Erasing a key that is not there does nothing, so forgetting an unmarked outpoint is
    // harmless.
    wallet.spent.erase(OutpointKey(txid, vout));
    const std::string reversed = ReversedTxid(txid);
    if (!reversed.empty()) wallet.spent.erase(OutpointKey(reversed, vout));
}

std::string SpentSetPath(const WalletState& wallet) {
    return pairing::DataFolder() + "/ord_snap/" + WalletName(wallet) + "_spent.json";
}

bool SaveSpentSet(const WalletState& wallet) {
    if (WalletName(wallet) == kUnnamedWallet) return false;
    const std::string path = SpentSetPath(wallet);
    // The folder is created first so the atomic write can place its file there; only the write's
    // result is returned.
    platform::MakeFolders(platform::ParentFolder(path));
    std::vector<std::string> keys;
    keys.reserve(wallet.spent.size());
    nlohmann::json marks = nlohmann::json::object();
    for (const auto& [key, mark] : wallet.spent) {
        keys.push_back(key);
        marks[key] = {{"spender", mark.spender}, {"at", mark.writtenAt}};
    }
    // unordered_map order can vary, so sorting makes the same set always give the same "outpoints"
    // list.
    std::sort(keys.begin(), keys.end());
    // "outpoints" alone is what older builds read; they keep working.
    const nlohmann::json doc = {{"outpoints", keys}, {"marks", marks}};
    // Keys read back from a damaged file may hold any bytes; they must not
    // stop the save, so invalid UTF-8 is replaced rather than thrown on.
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return platform::WriteFileAtomically(path, text, 0644);
}

void LoadSpentSet(WalletState& wallet, int64_t loadedAt) {
    if (WalletName(wallet) == kUnnamedWallet) return;
    const nlohmann::json doc = pairing::ReadJsonFile(SpentSetPath(wallet));
    if (!doc.is_object()) return;
    const auto outpoints = doc.find("outpoints");
    // Without an "outpoints" array nothing is loaded; "marks" is optional.
    if (outpoints == doc.end() || !outpoints->is_array()) return;
    const auto marks = doc.find("marks");
    const bool haveMarks = marks != doc.end() && marks->is_object();
    // Only keys listed in "outpoints" are loaded, so a mark with no matching outpoint entry is
    // ignored.
    for (const nlohmann::json& key : *outpoints) {
        if (!key.is_string()) continue;
        const std::string text = key.get<std::string>();
        // A key without a mark gets an empty spender and ages from loadedAt; once 600 s pass,
        // SettleSpentSet gives such a coin back if the explorer still lists it, since an empty
        // spender is not a txid.
        SpentMark mark{{}, loadedAt};
        if (haveMarks) {
            if (const auto found = marks->find(text); found != marks->end() && found->is_object()) {
                mark.spender = base::StringMember(*found, "spender");
                if (const std::optional<int64_t> at = base::IntegerMember(*found, "at")) mark.writtenAt = *at;
            }
        }
        // Marks already in memory win over the file's, and keys are taken as written, without
        // adding the other byte order.
        wallet.spent.try_emplace(text, std::move(mark));
    }
}

}  // namespace wallet
