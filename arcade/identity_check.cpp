/*
 * Asks the platform's identity endpoint whether a key is frozen. CheckIdentityFrozen asks about
 * the wallet's own key on every call and remembers nothing. IsKeyFrozen keeps a process-wide map
 * of answers, each with the time it was asked, under a mutex, and reuses an answer while it is
 * younger than relay::kIdentityKeyLifetime. A missing answer reads as not frozen and is not
 * remembered.
 */
#include "arcade/identity_check.h"

#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "base/bytes.h"
#include "base/text.h"
#include "config/config.h"
#include "net/fetch.h"
#include "relay/identity_directory.h"
#include "wallet/wallet_file.h"

namespace arcade {
namespace {

using Clock = std::chrono::steady_clock;

struct FrozenMemory {
    std::mutex mutex;
    std::map<std::string, std::pair<bool, Clock::time_point>> keys;
};

FrozenMemory& Frozen() {
    static FrozenMemory memory;
    return memory;
}

// The platform's word on a key: frozen or not, nothing when it gave none.
std::optional<bool> AskFrozen(const std::string& key, std::string* note) {
    const std::optional<nlohmann::json> reply = net::FetchJson(config::PlatformUrl("/api/paymail/identity/" + key));
    if (!reply || !reply->is_object()) return std::nullopt;
    if (note) {
        const auto noteText = reply->find("frozenNote");
        if (noteText != reply->end() && noteText->is_string()) *note = noteText->get<std::string>();
    }
    const auto frozen = reply->find("frozen");
    // An object reply without a boolean "frozen" reads as not frozen.
    return frozen != reply->end() && frozen->is_boolean() && frozen->get<bool>();
}

std::string IdentityKeyText() {
    // The wallet mutex is held while the wallet loads; a wallet that fails to load gives an empty
    // key, which the caller treats as not frozen.
    std::lock_guard<std::mutex> lock(wallet::WalletMutex());
    wallet::WalletState& wallet = wallet::ProcessWallet();
    if (!wallet::LoadWallet(wallet)) return {};
    return wallet.hd ? wallet.identityPublicKey : wallet.receivePublicKey;
}

}  // namespace

bool CheckIdentityFrozen(std::string* note) {
    // The note is cleared first, so a failed ask leaves it empty; `note` must not be null here.
    note->clear();
    const std::string key = IdentityKeyText();
    if (key.empty()) return false;
    return AskFrozen(key, note).value_or(false);
}

bool IsKeyFrozen(const std::string& pubkeyHex) {
    const std::string key = base::LowerAscii(pubkeyHex);
    // A key that is empty or does not decode as hex is never sent to the platform.
    if (key.empty() || base::HexDecode(key).empty()) return false;
    FrozenMemory& memory = Frozen();
    {
        std::lock_guard<std::mutex> lock(memory.mutex);
        const auto it = memory.keys.find(key);
        // The steady clock measures the age of an answer; older answers are asked again.
        if (it != memory.keys.end() && Clock::now() - it->second.second < relay::kIdentityKeyLifetime)
            return it->second.first;
    }
    // The request runs outside the lock, so other keys are not held up; two threads asking about
    // the same key may both ask, and the later answer is the one stored.
    const std::optional<bool> frozen = AskFrozen(key, nullptr);
    if (!frozen) return false;
    std::lock_guard<std::mutex> lock(memory.mutex);
    memory.keys[key] = {*frozen, Clock::now()};
    return *frozen;
}

}  // namespace arcade
