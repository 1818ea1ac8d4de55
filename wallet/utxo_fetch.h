// The unspent outputs of one address as the explorer lists them: the full
// list, or the confirmed and unconfirmed lists when that fails; sorted largest
// first, duplicates dropped, and outputs that mempool transactions already
// spend taken out. Touches no wallet state, so fetch jobs run it in parallel.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "wallet/wallet_state.h"

namespace wallet {

struct UtxoFetch {
    bool ok = false;
    std::vector<Utxo> utxos;
    std::string error;       // why nothing could be listed
    bool confirmed = false;  // the confirmed coins were obtained
    bool whole = false;      // the unconfirmed coins were obtained as well
};

UtxoFetch FetchUtxos(const std::string& address);

// A coin list reply: an array, or an object whose "result" is an array.
// Elements that are not objects, are marked spent in the mempool, or lack a
// 64-hex txid, an index or a positive integer value are skipped. Nothing when
// the reply is neither form.
std::optional<std::vector<Utxo>> ParseUtxoList(const std::string& body);

// The txids ("tx_hash", else "txid") of a history list in the same forms.
std::optional<std::vector<std::string>> ParseTxidList(const std::string& body);

}  // namespace wallet
