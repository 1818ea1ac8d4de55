/*
 * Makes deterministic test keys from the SHA-256 of a label and builds signed P2PKH spends. Each
 * coin becomes an input locked to the key's own hash, and every input is signed against the full
 * output list before the transaction is serialized. PayTo and TxHexBody produce the outputs and
 * the JSON body that the broadcast routes take.
 */
#include "tests/integration/test_coins.h"

#include <nlohmann/json.hpp>

#include "base/bytes.h"
#include "base/hash.h"
#include "wallet/base58.h"
#include "wallet/keys.h"
#include "wallet/script.h"
#include "wallet/tx_builder.h"

namespace devnet_test {

TestKey KeyFor(const std::string& label) {
    TestKey key;
    const base::Hash256 secret = base::Sha256(label);
    key.privateKey = wallet::SecretKey(secret);
    key.publicKey = wallet::PublicKeyFromPrivate(key.privateKey);
    key.address = wallet::AddressFromPublicKey(key.publicKey);
    key.hash = *wallet::DecodeAddress(key.address);
    return key;
}

base::Bytes SignedTransaction(const TestKey& key, const std::vector<CoinRef>& coins,
                              const std::vector<wallet::TxOutput>& outputs) {
    std::vector<wallet::SpendInput> inputs;
    for (const CoinRef& coin : coins) {
        wallet::SpendInput input;
        input.txid = coin.txid;
        input.vout = coin.vout;
        input.value = coin.value;
        // The locking script is rebuilt from the key's hash, so each coin must be a P2PKH output
        // to this key.
        input.lockingScript = wallet::P2pkhLockingScript(key.hash);
        input.ownerHash = key.hash;
        inputs.push_back(std::move(input));
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        // If any input fails to sign, the result is empty bytes rather than a partly signed
        // transaction.
        if (!wallet::SignInput(inputs, i, outputs, key.hash, key.privateKey, key.publicKey)) return {};
    }
    return wallet::SerializeTransaction(inputs, outputs);
}

wallet::TxOutput PayTo(const std::string& address, int64_t sats) {
    return {sats, wallet::P2pkhLockingScript(*wallet::DecodeAddress(address))};
}

std::string TxHexBody(const base::Bytes& raw) { return nlohmann::json{{"txhex", base::HexEncode(raw)}}.dump(); }

}  // namespace devnet_test
