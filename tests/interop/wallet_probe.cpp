// wallet-interop-probe: lets the interop tests drive the wallet's signing
// code. The mnemonic comes from a file the test wrote; only public keys,
// signatures and transactions are printed.
//
//   wallet-interop-probe sign-message MNEMONIC_FILE MESSAGE_FILE
//       {"public_key", "signature"}: MessageSign with the identity key
//   wallet-interop-probe pay MNEMONIC_FILE REQUEST_FILE
//       REQUEST: {"coins": [{"txid", "vout", "value", "owner": "receive:N" | "identity",
//                            "with_locking_script": bool}],
//                 "outputs": [{"amount", "script"}], "change_index": N}
//       {"raw", "fee", "inputs": [{"txid", "vout", "value", "owner"}]} or {"error"}
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "base/bytes.h"
#include "base/result.h"
#include "wallet/base58.h"
#include "wallet/message_sign.h"
#include "wallet/mnemonic.h"
#include "wallet/script.h"
#include "wallet/tx_builder.h"
#include "wallet/wallet_keys.h"
#include "wallet/wipe.h"

namespace {

using Json = nlohmann::json;

// Reads the whole file as raw bytes; nothing is trimmed here, so callers strip what they need.
std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ProbeWallet {
    wallet::WalletState state;
    // ProbeWallet lives in main, so this runs on every return path, including each Fail, and wipes
    // the mnemonic and key caches whichever way the probe exits.
    ~ProbeWallet() {
        wallet::WipeString(state.mnemonic);
        wallet::WipeKeyCaches(state);
    }
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "wallet-interop-probe: %s\n", message.c_str());
    return 2;
}

wallet::KeyPath OwnerPath(const std::string& owner) {
    if (owner == "identity") return wallet::IdentityPath();
    // Takes the text after the first colon as the receive index, so "receive:3" gives
    // ReceivePath(3); any owner other than "identity" is parsed this way.
    return wallet::ReceivePath(static_cast<uint32_t>(std::stoul(owner.substr(owner.find(':') + 1))));
}

int SignMessage(wallet::WalletState& wallet, const std::string& message) {
    wallet::DerivedKey identity;
    if (!wallet::DeriveKey(wallet, wallet::IdentityPath(), identity)) return Fail("derivation failed");
    const std::string signature = wallet::MessageSign(identity.privateKey, message);
    // An empty signature is how a signing failure shows here; it exits 2 with nothing on stdout.
    if (signature.empty()) return Fail("signing failed");
    std::printf("%s\n", Json{{"public_key", identity.publicKey}, {"signature", signature}}.dump().c_str());
    return 0;
}

int Pay(wallet::WalletState& wallet, const Json& request) {
    std::vector<wallet::SpendInput> coins;
    // Keyed by outpoint, so the output can report each entry of coins with the owner named in the
    // request by its txid and vout.
    std::map<std::string, std::string> ownerOf;  // "txid:vout" -> owner
    for (const Json& c : request["coins"]) {
        wallet::SpendInput in;
        in.txid = c["txid"];
        in.vout = c["vout"];
        in.value = c["value"];
        wallet::DerivedKey key;
        if (!wallet::DeriveKey(wallet, OwnerPath(c["owner"]), key)) return Fail("derivation failed");
        // The private key is moved into the input, so key keeps no copy; the public key is copied.
        in.privateKey = std::move(key.privateKey);
        in.publicKey = key.publicKey;
        // The owner hash comes from the derived address and serves both for the optional locking
        // script and as the key hash passed to SignInput.
        in.ownerHash = *wallet::DecodeAddress(key.address);
        // Unless the request sets with_locking_script to true, lockingScript is left as
        // default-constructed.
        if (c.value("with_locking_script", false)) in.lockingScript = wallet::P2pkhLockingScript(in.ownerHash);
        ownerOf[in.txid + ":" + std::to_string(in.vout)] = c["owner"];
        coins.push_back(std::move(in));
    }
    std::vector<wallet::TxOutput> requested;
    for (const Json& o : request["outputs"])
        requested.push_back({o["amount"].get<int64_t>(), base::HexDecode(o["script"].get<std::string>())});
    wallet::DerivedKey change;
    // The unsigned literal makes change_index read as unsigned; when it is absent, change goes to
    // receive index 0.
    if (!wallet::DeriveKey(wallet, wallet::ReceivePath(request.value("change_index", 0u)), change))
        return Fail("derivation failed");

    std::vector<wallet::TxOutput> outputs;
    // outputs starts empty; whatever BuildTransaction leaves in it is what gets signed and
    // serialized below.
    const base::Result<int64_t> fee =
        wallet::BuildTransaction(coins, outputs, *wallet::DecodeAddress(change.address), requested);
    Json out;
    // A build failure is printed as {"error"} with exit 0, unlike derivation or signing failures,
    // which print nothing to stdout and exit 2.
    if (!fee.ok()) {
        out["error"] = fee.message();
    } else {
        // Signing runs only after the outputs are final, one input at a time, each with the key
        // derived for it.
        for (size_t i = 0; i < coins.size(); ++i)
            if (!wallet::SignInput(coins, i, outputs, coins[i].ownerHash, coins[i].privateKey, coins[i].publicKey))
                return Fail("signing failed");
        out["raw"] = base::HexEncode(wallet::SerializeTransaction(coins, outputs));
        out["fee"] = *fee;
        out["inputs"] = Json::array();
        for (const wallet::SpendInput& in : coins)
            out["inputs"].push_back({{"txid", in.txid},
                                     {"vout", in.vout},
                                     {"value", in.value},
                                     {"owner", ownerOf[in.txid + ":" + std::to_string(in.vout)]}});
    }
    std::printf("%s\n", out.dump().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Both commands take exactly three arguments after the program name.
    if (argc != 4) return Fail("usage: wallet-interop-probe sign-message|pay MNEMONIC_FILE FILE");
    ProbeWallet wallet;
    wallet.state.mnemonic = ReadFile(argv[2]);
    while (!wallet.state.mnemonic.empty() && wallet.state.mnemonic.back() == '\n') wallet.state.mnemonic.pop_back();
    if (!wallet::ValidateMnemonic(wallet.state.mnemonic)) return Fail("invalid mnemonic");
    // Set before either command runs, since both derive their keys from this state.
    wallet.state.hd = true;
    const std::string command = argv[1];
    if (command == "sign-message") return SignMessage(wallet.state, ReadFile(argv[3]));
    if (command == "pay") {
        // With exceptions turned off, a parse error gives a discarded value rather than throwing,
        // so the is_object check rejects it just as it rejects a valid array or number.
        const Json request = Json::parse(ReadFile(argv[3]), nullptr, false);
        if (!request.is_object()) return Fail("request is not a JSON object");
        // A missing field or wrong type inside Pay throws a Json exception, which exits 2 as a bad
        // request.
        try {
            return Pay(wallet.state, request);
        } catch (const Json::exception& e) {
            return Fail(std::string("bad request: ") + e.what());
        }
    }
    return Fail("unknown command " + command);
}
