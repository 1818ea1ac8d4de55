// Score records on a running devnet for the board's tests and benchmark:
// writers' names claimed in the directory, coins to pay with, and record
// transactions (1 sat to the oracle and the record in a data output) signed
// by the test keys.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/integration/devnet_harness.h"
#include "tests/integration/test_coins.h"

namespace devnet_test {

// Claims `alias` for the key's identity; true when the directory took it.
bool ClaimAlias(const Devnet& devnet, const TestKey& key, const std::string& alias);

// Mints one coin to `funder` and splits it into `count` coins of `each` sats.
std::vector<CoinRef> SplitCoins(const Devnet& devnet, const TestKey& funder, size_t count, int64_t each);

// `record` signed by `writer` (its pubkey and sig set afresh).
nlohmann::json SignedBy(const TestKey& writer, nlohmann::json record);

// A score record of `writer` (whose name is `alias`), signed.
nlohmann::json SignedScoreRecord(const TestKey& writer, const std::string& alias, int64_t score, int64_t week,
                                 int64_t ts, const std::string& entry, const std::string& tapeHex);

// Spends `coin` (owned by `payer`) into an entry fee: the house's and the
// pot's shares to the configured addresses, the rest as the fee. The txid.
std::optional<std::string> PostEntry(const Devnet& devnet, const TestKey& payer, const CoinRef& coin);

// Spends `coin` (owned by `payer`) into 1 sat to the oracle address and the
// record's compact text in a data output; the rest is the fee. The txid.
std::optional<std::string> PostRecord(const Devnet& devnet, const TestKey& payer, const CoinRef& coin,
                                      const nlohmann::json& record);

}  // namespace devnet_test
