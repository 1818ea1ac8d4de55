#include "wallet/spent_set.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/files.h"
#include "wallet/outpoint.h"
#include "wallet/pairing/data_folder.h"

namespace wallet {
namespace {

constexpr size_t kMaxWalletNameLength = 80;
constexpr const char* kUnnamedWallet = "wallet";

}  // namespace

std::string WalletName(const WalletState& wallet) {
    std::string source = wallet.boundWalletId;
    if (source.empty()) source = wallet.identityAddress.empty() ? wallet.receiveAddress : wallet.identityAddress;
    std::string name;
    for (const unsigned char c : source) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += alnum ? static_cast<char>(c) : '_';
        if (name.size() == kMaxWalletNameLength) break;
    }
    return name.empty() ? kUnnamedWallet : name;
}

void AddSpent(WalletState& wallet, const std::string& txid, uint32_t vout) {
    AddOutpointKeys(wallet.spent, txid, vout);
}

bool IsSpent(const WalletState& wallet, const std::string& txid, uint32_t vout) {
    return ContainsOutpoint(wallet.spent, txid, vout);
}

std::string SpentSetPath(const WalletState& wallet) {
    return pairing::DataFolder() + "/ord_snap/" + WalletName(wallet) + "_spent.json";
}

bool SaveSpentSet(const WalletState& wallet) {
    if (WalletName(wallet) == kUnnamedWallet) return false;
    const std::string path = SpentSetPath(wallet);
    platform::MakeFolders(platform::ParentFolder(path));
    std::vector<std::string> keys(wallet.spent.begin(), wallet.spent.end());
    std::sort(keys.begin(), keys.end());
    const nlohmann::json doc = {{"outpoints", keys}};
    // Keys read back from a damaged file may hold any bytes; they must not
    // stop the save, so invalid UTF-8 is replaced rather than thrown on.
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return platform::WriteFileAtomically(path, text, 0644);
}

void LoadSpentSet(WalletState& wallet) {
    if (WalletName(wallet) == kUnnamedWallet) return;
    const nlohmann::json doc = pairing::ReadJsonFile(SpentSetPath(wallet));
    if (!doc.is_object()) return;
    const auto outpoints = doc.find("outpoints");
    if (outpoints == doc.end() || !outpoints->is_array()) return;
    for (const nlohmann::json& key : *outpoints)
        if (key.is_string()) wallet.spent.insert(key.get<std::string>());
}

}  // namespace wallet
