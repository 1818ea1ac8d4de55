/*
 * Turns explorer coins into inputs owned by one hash and signs them all with one key, deriving its
 * public key once for every SignInput call.
 */
#include "wallet/key_spend.h"

#include "base/bytes.h"
#include "wallet/keys.h"
#include "wallet/tx_builder.h"

namespace wallet {

std::vector<SpendInput> InputsOfCoins(const std::vector<Utxo>& coins, const base::Hash160& owner) {
    std::vector<SpendInput> inputs;
    for (const Utxo& coin : coins) {
        // Values of 0 or 1 and txids that are not hex txids are skipped without any error.
        if (coin.value <= 1 || !base::IsHexTxid(coin.txid)) continue;
        SpendInput input;
        input.txid = coin.txid;
        input.vout = coin.vout;
        input.value = coin.value;
        input.ownerHash = owner;
        inputs.push_back(std::move(input));
    }
    return inputs;
}

bool SignEveryInput(std::vector<SpendInput>& inputs, const std::vector<TxOutput>& outputs, const SecretKey& key) {
    const std::string publicKey = PublicKeyFromPrivate(key);
    if (publicKey.empty()) return false;
    for (size_t i = 0; i < inputs.size(); ++i)
        if (!SignInput(inputs, i, outputs, inputs[i].ownerHash, key, publicKey)) return false;
    return true;
}

}  // namespace wallet
