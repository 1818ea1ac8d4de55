// Keys and signed transactions for tests, made with the wallet's own signer:
// a key per label, and transactions that spend given coins into given outputs.
#pragma once

#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/hash.h"
#include "wallet/secret_key.h"
#include "wallet/transaction.h"

namespace devnet_test {

struct TestKey {
    wallet::SecretKey privateKey;  // SHA-256 of the label
    std::string publicKey;
    std::string address;
    base::Hash160 hash{};
};

TestKey KeyFor(const std::string& label);

struct CoinRef {
    std::string txid;
    uint32_t vout = 0;
    int64_t value = 0;
};

// Spends every coin (all owned by `key`) into exactly `outputs`, signed.
base::Bytes SignedTransaction(const TestKey& key, const std::vector<CoinRef>& coins,
                              const std::vector<wallet::TxOutput>& outputs);

// A P2PKH output to `address` (which must be valid).
wallet::TxOutput PayTo(const std::string& address, int64_t sats);

// {"txhex": hex of raw}
std::string TxHexBody(const base::Bytes& raw);

}  // namespace devnet_test
