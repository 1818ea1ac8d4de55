#include "arcade/identity_check.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "config/config.h"
#include "net/fetch.h"
#include "wallet/wallet_file.h"

namespace arcade {
namespace {

std::string IdentityKeyText() {
    std::lock_guard<std::mutex> lock(wallet::WalletMutex());
    wallet::WalletState& wallet = wallet::ProcessWallet();
    if (!wallet::LoadWallet(wallet)) return {};
    return wallet.hd ? wallet.identityPublicKey : wallet.receivePublicKey;
}

}  // namespace

bool CheckIdentityFrozen(std::string* note) {
    note->clear();
    const std::string key = IdentityKeyText();
    if (key.empty()) return false;
    const std::optional<nlohmann::json> reply = net::FetchJson(config::PlatformUrl("/api/paymail/identity/" + key));
    if (!reply || !reply->is_object()) return false;
    const auto noteText = reply->find("frozenNote");
    if (noteText != reply->end() && noteText->is_string()) *note = noteText->get<std::string>();
    const auto frozen = reply->find("frozen");
    return frozen != reply->end() && frozen->is_boolean() && frozen->get<bool>();
}

}  // namespace arcade
