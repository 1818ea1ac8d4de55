#include "tests/integration/test_coins.h"

#include <nlohmann/json.hpp>

#include "wallet/base58.h"
#include "wallet/keys.h"
#include "wallet/script.h"
#include "wallet/tx_builder.h"

namespace devnet_test {

TestKey KeyFor(const std::string& label) {
    TestKey key;
    const qx::Hash256 secret = qx::Sha256(label);
    key.privateKey = qx::HexEncode(secret.data(), secret.size());
    key.publicKey = qx::PublicKeyFromPrivate(key.privateKey);
    key.address = qx::AddressFromPublicKey(key.publicKey);
    key.hash = *qx::DecodeAddress(key.address);
    return key;
}

qx::Bytes SignedTransaction(const TestKey& key, const std::vector<CoinRef>& coins,
                            const std::vector<qx::TxOutput>& outputs) {
    std::vector<qx::SpendInput> inputs;
    for (const CoinRef& coin : coins) {
        qx::SpendInput input;
        input.txid = coin.txid;
        input.vout = coin.vout;
        input.value = coin.value;
        input.lockingScript = qx::P2pkhLockingScript(key.hash);
        input.ownerHash = key.hash;
        inputs.push_back(input);
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (!qx::SignInput(inputs, i, outputs, key.hash, key.privateKey, key.publicKey)) return {};
    }
    return qx::SerializeTransaction(inputs, outputs);
}

qx::TxOutput PayTo(const std::string& address, int64_t sats) {
    return {sats, qx::P2pkhLockingScript(*qx::DecodeAddress(address))};
}

std::string TxHexBody(const qx::Bytes& raw) { return nlohmann::json{{"txhex", qx::HexEncode(raw)}}.dump(); }

}  // namespace devnet_test
