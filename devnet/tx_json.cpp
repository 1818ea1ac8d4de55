/*
 * Turns stored transactions and coin lists into the explorer's JSON. DecodedTransactionJson
 * reparses the raw bytes and adds the chain position carried in the StoredTransaction.
 * CoinListJson maps each Coin, in order, to one object.
 */
#include "devnet/tx_json.h"

#include "base/bytes.h"
#include "base/hash.h"
#include "devnet/ledger.h"
#include "devnet/script_kind.h"
#include "devnet/validation.h"
#include "wallet/base58.h"
#include "wallet/script.h"
#include "wallet/transaction.h"

namespace devnet {

std::optional<nlohmann::json> DecodedTransactionJson(const StoredTransaction& stored) {
    const std::optional<wallet::ParsedTransaction> tx = wallet::ParseTransaction(stored.raw);
    // Bytes that do not parse give nothing rather than a partial object.
    if (!tx) return std::nullopt;
    // The txid is taken from the raw bytes and is reported as both "txid" and "hash".
    const std::string txid = wallet::TransactionId(stored.raw);

    nlohmann::json vin = nlohmann::json::array();
    for (const wallet::ParsedInput& input : tx->inputs) {
        nlohmann::json entry;
        // An input with the null prevout shows only its script, as "coinbase" hex, with no txid,
        // vout or scriptSig.
        if (IsNullPrevout(input)) {
            entry["coinbase"] = base::HexEncode(input.script);
        } else {
            entry["txid"] = TxidText(input.prevTxid);
            entry["vout"] = input.vout;
            entry["scriptSig"] = {{"hex", base::HexEncode(input.script)}};
        }
        entry["sequence"] = input.sequence;
        vin.push_back(std::move(entry));
    }

    nlohmann::json vout = nlohmann::json::array();
    for (size_t n = 0; n < tx->outputs.size(); ++n) {
        const wallet::TxOutput& output = tx->outputs[n];
        nlohmann::json script = {{"hex", base::HexEncode(output.script)}, {"type", ScriptType(output.script)}};
        if (const std::optional<base::Hash160> owner = wallet::P2pkhHash(output.script)) {
            // Only P2PKH outputs get an address, encoded with version byte 0x00 and one required
            // signature.
            script["addresses"] = {wallet::EncodeAddress(0x00, *owner)};
            script["reqSigs"] = 1;
        }
        // Satoshis divided by 1e8 give BSV as a double; for example, 150000000 satoshis shows as
        // 1.5.
        vout.push_back(
            {{"value", static_cast<double>(output.amount) / 1e8}, {"n", n}, {"scriptPubKey", std::move(script)}});
    }

    // "time" is the block time once confirmed, and otherwise when the transaction was first seen.
    nlohmann::json json = {{"txid", txid},
                           {"hash", txid},
                           {"version", tx->version},
                           {"size", stored.raw.size()},
                           {"locktime", tx->lockTime},
                           {"vin", std::move(vin)},
                           {"vout", std::move(vout)},
                           {"hex", base::HexEncode(stored.raw)},
                           {"time", stored.confirmed ? stored.blockTime : stored.seen}};
    if (stored.confirmed) {
        json["blockhash"] = stored.blockHash;
        json["blockheight"] = stored.height;
        json["blocktime"] = stored.blockTime;
        // The count includes the block itself: mined at height 100 with the tip at 102 gives 3
        // confirmations.
        json["confirmations"] = stored.tipHeight - stored.height + 1;
    } else {
        json["confirmations"] = 0;
    }
    return json;
}

nlohmann::json CoinListJson(const std::vector<Coin>& coins, bool withStatus) {
    nlohmann::json list = nlohmann::json::array();
    for (const Coin& coin : coins) {
        nlohmann::json json = {{"tx_hash", coin.txid},
                               {"tx_pos", coin.vout},
                               {"value", coin.value},
                               {"height", coin.height},
                               {"isSpentInMempoolTx", coin.spentInMempool}};
        if (withStatus) json["status"] = coin.confirmed ? "confirmed" : "unconfirmed";
        list.push_back(std::move(json));
    }
    return list;
}

}  // namespace devnet
