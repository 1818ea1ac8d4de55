// Costs of the wallet's key work and of building a payment: the seed of a
// mnemonic, one derivation, signing and verifying, and coin selection.
#include <benchmark/benchmark.h>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/result.h"
#include "wallet/keys.h"
#include "wallet/mnemonic.h"
#include "wallet/script.h"
#include "wallet/tx_builder.h"
#include "wallet/wallet_keys.h"

namespace {

// The published BIP39 test mnemonic.
constexpr const char* kMnemonic =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";
constexpr const char* kKeyHex = "e8f32e723decf4051aefac8e2c93c9c5b214313817cdb01a1494b917c8436b35";

// PBKDF2-HMAC-SHA512 with 2048 rounds: once per loaded wallet.
void BM_MnemonicSeed(benchmark::State& state) {
    wallet::Hash512 seed{};
    for (auto _ : state) {
        wallet::MnemonicSeed(kMnemonic, seed);
        benchmark::DoNotOptimize(seed);
    }
}
BENCHMARK(BM_MnemonicSeed)->Unit(benchmark::kMillisecond);

// One key along a five-level path from the cached master, with its public key and address.
void BM_DeriveKey(benchmark::State& state) {
    wallet::WalletState wallet;
    wallet.hd = true;
    wallet.mnemonic = kMnemonic;
    wallet::DerivedKey key;
    wallet::DeriveKey(wallet, wallet::ReceivePath(0), key);  // fills the seed and master caches
    uint32_t i = 0;
    for (auto _ : state) {
        wallet::DeriveKey(wallet, wallet::ReceivePath(i++ % 16), key);
        benchmark::DoNotOptimize(key.address);
    }
    wallet::WipeKeyCaches(wallet);
}
BENCHMARK(BM_DeriveKey)->Unit(benchmark::kMicrosecond);

void BM_SignDigest(benchmark::State& state) {
    const base::Hash256 digest = base::Sha256("benchmark");
    const wallet::SecretKey key = *wallet::SecretKey::FromHex(kKeyHex);
    for (auto _ : state) benchmark::DoNotOptimize(wallet::SignDigest(key, digest));
}
BENCHMARK(BM_SignDigest)->Unit(benchmark::kMicrosecond);

void BM_VerifyDigest(benchmark::State& state) {
    const base::Hash256 digest = base::Sha256("benchmark");
    const wallet::SecretKey key = *wallet::SecretKey::FromHex(kKeyHex);
    const base::Bytes der = wallet::SignDigest(key, digest);
    const base::Bytes pub = base::HexDecode(wallet::PublicKeyFromPrivate(key));
    for (auto _ : state) benchmark::DoNotOptimize(wallet::VerifyDigest(pub, digest, der));
}
BENCHMARK(BM_VerifyDigest)->Unit(benchmark::kMicrosecond);

// 1000 candidate coins of 1000 sats; the payment needs about 940 of them.
// Coins are not copied, so each round builds its own list (outside the timing).
std::vector<wallet::SpendInput> Candidates() {
    std::vector<wallet::SpendInput> candidates(1000);
    for (size_t i = 0; i < candidates.size(); ++i) {
        std::string txid = std::to_string(1000000 + i);
        candidates[i].txid = std::string(64 - txid.size(), 'a') + txid;
        candidates[i].vout = static_cast<uint32_t>(i);
        candidates[i].value = 1000;
    }
    return candidates;
}

void BM_BuildTransaction1000Coins(benchmark::State& state) {
    base::Hash160 to{}, change{};
    to.fill(1);
    change.fill(2);
    const std::vector<wallet::TxOutput> requested = {{900000, wallet::P2pkhLockingScript(to)}};
    size_t chosen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<wallet::SpendInput> coins = Candidates();
        std::vector<wallet::TxOutput> outputs;
        state.ResumeTiming();
        const base::Result<int64_t> fee = wallet::BuildTransaction(coins, outputs, change, requested);
        if (!fee.ok()) state.SkipWithError(fee.message().c_str());
        chosen = coins.size();
    }
    state.counters["chosen"] = static_cast<double>(chosen);
}
BENCHMARK(BM_BuildTransaction1000Coins)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
