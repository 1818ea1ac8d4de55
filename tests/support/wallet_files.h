// Wallet files for tests: a registry entry and a wallet file in a temporary
// data folder, made from the published BIP39 test mnemonic.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/files.h"
#include "wallet/pairing/data_folder.h"

namespace testing_support {

inline constexpr const char* kTestMnemonic =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";
// Its identity key (m/44'/236'/100'/0/0) and first receive address.
inline constexpr const char* kTestIdentityKey = "02ded4e1e697bc768d79dd3f5c95cd56f332fdcf483c2a36933ba6c81d29bcf8b4";
inline constexpr const char* kTestReceive0 = "18pBoqRpHUYf9udsab5G9LT3vQUPxEyMFf";

inline void WriteTextFile(const std::string& path, const std::string& text) {
    platform::MakeFolders(platform::ParentFolder(path));
    platform::WriteFileAtomically(path, text, 0600);
}

// Adds wallet `id` to the registry of the current data folder and writes its file.
inline void AddWallet(const std::string& id, const nlohmann::json& wallet) {
    const std::string folder = wallet::pairing::DataFolder();
    nlohmann::json registry = wallet::pairing::ReadJsonFile(folder + "/wallets.json");
    if (!registry.is_object()) registry = {{"wallets", nlohmann::json::array()}};
    registry["wallets"].push_back({{"id", id}, {"name", "Wallet " + id}});
    WriteTextFile(folder + "/wallets.json", registry.dump(2));
    WriteTextFile(folder + "/wallets/" + id + "/wallet.json", wallet.dump(2));
}

inline nlohmann::json HdWallet(const std::string& paymail = "") {
    nlohmann::json wallet = {{"version", 2}, {"mnemonic", kTestMnemonic}, {"recv", {0, 0, 0, 0, 0, 0}}};
    if (!paymail.empty()) wallet["paymail"] = paymail;
    return wallet;
}

}  // namespace testing_support
