// The explorer's replies the wallet reads: coin lists, history lists, decoded
// transactions and broadcast answers. Whatever arrives, every coin taken from
// a list has a 64-hex txid and a positive value, and every decoded output a
// positive amount.
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "wallet/broadcast.h"
#include "wallet/outpoint.h"
#include "wallet/own_outputs.h"
#include "wallet/utxo_fetch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    if (const auto coins = qx::ParseUtxoList(body))
        for (const qx::Utxo& coin : *coins)
            if (!qx::IsHexTxid(coin.txid) || coin.value <= 0) std::abort();
    qx::ParseTxidList(body);
    const nlohmann::json tx = nlohmann::json::parse(body, nullptr, false);
    for (const qx::DecodedOutput& output : qx::DecodedOutputs(tx))
        if (output.amount <= 0) std::abort();
    qx::ExplorerReplyTxid(body);
    return 0;
}
