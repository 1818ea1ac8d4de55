// A bound test wallet for the coin and payment tests: the published test
// mnemonic with receive keys 0 and 1, loaded into the process wallet in a
// temporary data folder, and coins made up for it.
#pragma once

#include <mutex>
#include <string>

#include "base/hash.h"
#include "tests/support/temp_data_folder.h"
#include "tests/support/wallet_files.h"
#include "wallet/base58.h"
#include "wallet/pairing/binding.h"
#include "wallet/wallet_file.h"
#include "wallet/wallet_keys.h"
#include "wallet/wallet_state.h"

namespace payments_unit {

inline constexpr const char* kWalletId = "w1";

// A txid made of one repeated hex digit pair ("ab" -> "abab...ab").
inline std::string Txid(const std::string& pair) {
    std::string txid;
    while (txid.size() < 64) txid += pair;
    return txid;
}

struct BoundWallet {
    testing_support::TempDataFolder temp;
    wallet::WalletState& wallet = wallet::ProcessWallet();

    explicit BoundWallet(bool hd = true) {
        nlohmann::json file = testing_support::HdWallet();
        file["recv"] = {0, 1, 0, 0, 0, 0};
        file["show"] = 0;
        if (!hd) file = {{"priv", "e8f32e723decf4051aefac8e2c93c9c5b214313817cdb01a1494b917c8436b35"}};
        testing_support::AddWallet(kWalletId, file);
        wallet::pairing::InitAppBinding(temp.root() + "/game", "Wyrmstrike");
        std::lock_guard<std::mutex> lock(wallet::WalletMutex());
        wallet::UnloadWallet(wallet);
        wallet.lastBroadcastTxid.clear();
        wallet::LoadWallet(wallet);
    }
    ~BoundWallet() {
        std::lock_guard<std::mutex> lock(wallet::WalletMutex());
        wallet::UnloadWallet(wallet);
    }

    std::string Receive(uint32_t index) {
        wallet::DerivedKey key;
        wallet::DeriveKey(wallet, wallet::ReceivePath(index), key);
        return key.address;
    }
    base::Hash160 HashOf(const std::string& address) { return *wallet::DecodeAddress(address); }
};

}  // namespace payments_unit
