// derive: the public side of a mnemonic's keys along the wallet's paths.
// Private keys never leave this command.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "args.h"
#include "commands.h"
#include "wallet/mnemonic.h"
#include "wallet/wallet_keys.h"
#include "wallet/wipe.h"

namespace cli {
namespace {

using Json = nlohmann::ordered_json;

constexpr uint32_t kReceiveKeysShown = 4;

// Wipes the copies of the mnemonic and the key caches on every path out.
struct ScratchWallet {
    wallet::WalletState state;
    ~ScratchWallet() {
        wallet::WipeString(state.mnemonic);
        wallet::WipeKeyCaches(state);
    }
};

std::optional<Json> KeyJson(wallet::WalletState& wallet, const wallet::KeyPath& path) {
    wallet::DerivedKey key;
    if (!wallet::DeriveKey(wallet, path, key)) return std::nullopt;
    return Json{{"path", wallet::PathText(path)}, {"public_key", key.publicKey}, {"address", key.address}};
}

}  // namespace

int CmdDerive(int argc, char** argv) {
    base::Result<Args> args = platform::ParseCommandLine(argc, argv, {"mnemonic"}, {});
    platform::WipeOptionValue(argc, argv, "--mnemonic");
    if (!args) return UsageError(args.message());
    if (!args->positional.empty()) return UsageError("unexpected argument \"" + args->positional.front() + "\"");
    const auto it = args->options.find("mnemonic");
    if (it == args->options.end()) return UsageError("derive needs --mnemonic \"WORDS\" or --mnemonic -");

    ScratchWallet wallet;
    std::string& words = wallet.state.mnemonic;
    words = it->second == "-" ? platform::ReadSecretLine() : it->second;
    wallet::WipeString(it->second);
    // The line end and any spaces around the words go; the words are only
    // moved within their own buffer, so no stray copy is left to wipe.
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const size_t lead = static_cast<size_t>(std::find_if_not(words.begin(), words.end(), space) - words.begin());
    std::rotate(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(lead), words.end());
    while (!words.empty() && space(words.back())) words.pop_back();
    if (!wallet::ValidateMnemonic(wallet.state.mnemonic)) return UsageError("invalid mnemonic");
    wallet.state.hd = true;

    Json out;
    Json receive = Json::array();
    for (uint32_t i = 0; i < kReceiveKeysShown; ++i) {
        std::optional<Json> key = KeyJson(wallet.state, wallet::ReceivePath(i));
        if (!key) return UsageError("key derivation failed");
        (*key)["index"] = i;
        receive.push_back(*key);
    }
    out["receive"] = receive;
    const std::pair<const char*, wallet::KeyPath> roles[] = {{"identity", wallet::IdentityPath()},
                                                             {"encryption", wallet::EncryptionPath()},
                                                             {"ordinals", wallet::OrdinalsPath(0)}};
    for (const auto& [name, path] : roles) {
        std::optional<Json> key = KeyJson(wallet.state, path);
        if (!key) return UsageError("key derivation failed");
        out[name] = *key;
    }
    std::printf("%s\n", out.dump().c_str());
    return 0;
}

}  // namespace cli
