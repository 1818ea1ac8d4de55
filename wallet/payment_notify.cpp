/*
 * Remembers, in one process-wide map under its own mutex, the paymail server behind each address,
 * and announces payments to them. NotifyPaymailDestinations matches each P2PKH output by encoding
 * its owner hash back into an address, collects the targets under the map's lock, then signs the
 * txid with the identity key and hands one JSON post per target to a background sender. No shown
 * code removes entries.
 */
#include "wallet/payment_notify.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "base/hash.h"
#include "wallet/background_post.h"
#include "wallet/base58.h"
#include "wallet/message_sign.h"
#include "wallet/script.h"
#include "wallet/wallet_keys.h"

namespace wallet {
namespace {

// The time limit handed to PostInBackground for each batch.
constexpr long kNotifySeconds = 12;

struct Destinations {
    std::mutex mutex;
    std::map<std::string, PaymailDestination> byAddress;
};

Destinations& TheDestinations() {
    static Destinations destinations;
    return destinations;
}

}  // namespace

void RememberPaymailDestination(const std::string& address, const PaymailDestination& destination) {
    std::lock_guard<std::mutex> lock(TheDestinations().mutex);
    // A later destination for the same address replaces the earlier one.
    TheDestinations().byAddress[address] = destination;
}

void NotifyPaymailDestinations(WalletState& wallet, const std::vector<TxOutput>& outputs, const std::string& txid,
                               const std::string& rawHex) {
    std::vector<PaymailDestination> targets;
    {
        std::lock_guard<std::mutex> lock(TheDestinations().mutex);
        if (TheDestinations().byAddress.empty()) return;
        for (const TxOutput& output : outputs) {
            const std::optional<base::Hash160> owner = P2pkhHash(output.script);
            if (!owner) continue;
            // The key is rebuilt with version byte 0x00, so only addresses remembered in that same
            // encoding ever match.
            const auto found = TheDestinations().byAddress.find(EncodeAddress(0x00, *owner));
            // Two outputs to one address give two posts.
            if (found != TheDestinations().byAddress.end()) targets.push_back(found->second);
        }
    }
    if (targets.empty()) return;
    DerivedKey identity;
    // Without the identity key nothing is announced, and no error is reported.
    if (!DeriveKey(wallet, IdentityPath(), identity)) return;
    // One signature over the txid is shared by every post.
    const std::string signature = MessageSign(identity.privateKey, txid);
    std::vector<BackgroundPost> posts;
    for (const PaymailDestination& target : targets) {
        const nlohmann::json body = {{"hex", rawHex},
                                     {"metadata",
                                      {{"sender", target.sender},
                                       {"pubkey", identity.publicKey},
                                       {"signature", signature},
                                       {"note", "payment"}}},
                                     {"reference", target.reference}};
        // Compact JSON; invalid UTF-8 is replaced instead of throwing.
        posts.push_back({target.url, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
    }
    PostInBackground(std::move(posts), kNotifySeconds);
}

}  // namespace wallet
