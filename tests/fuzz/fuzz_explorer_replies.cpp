// The explorer's replies the wallet reads: coin lists, history lists, decoded
// transactions and broadcast answers. Whatever arrives, every coin taken from
// a list has a 64-hex txid and a positive value, and every decoded output a
// positive amount.
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "base/bytes.h"
#include "wallet/broadcast.h"
#include "wallet/outpoint.h"
#include "wallet/own_outputs.h"
#include "wallet/utxo_fetch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    if (const auto coins = wallet::ParseUtxoList(body))
        for (const wallet::Utxo& coin : *coins)
            if (!base::IsHexTxid(coin.txid) || coin.value <= 0) std::abort();
    wallet::ParseTxidList(body);
    const nlohmann::json tx = nlohmann::json::parse(body, nullptr, false);
    for (const wallet::DecodedOutput& output : wallet::DecodedOutputs(tx))
        if (output.amount <= 0) std::abort();
    wallet::ExplorerReplyTxid(body);
    return 0;
}
