// The devnet ledger's two figures: transactions accepted per second on one
// core (1-in-2-out P2PKH, fully checked, written to a state folder in /tmp),
// and the unspent list of an address that holds 1000 coins (the ledger's
// query and the explorer's JSON reply, without the HTTPS round trip).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/result.h"
#include "devnet/chain_queries.h"
#include "devnet/ledger.h"
#include "devnet/store.h"
#include "devnet/tx_json.h"
#include "wallet/keys.h"
#include "wallet/script.h"
#include "wallet/tx_builder.h"

namespace {

constexpr int kAcceptRuns = 5000;
constexpr int64_t kMinFeePerKb = 50;

struct BenchKey {
    wallet::SecretKey privateKey;
    std::string publicKey;
    base::Hash160 hash{};
};

BenchKey KeyFor(const std::string& label) {
    BenchKey key;
    const base::Hash256 secret = base::Sha256(label);
    key.privateKey = wallet::SecretKey(secret);
    key.publicKey = wallet::PublicKeyFromPrivate(key.privateKey);
    const base::Bytes publicKey = base::HexDecode(key.publicKey);
    key.hash = base::Hash160Of(publicKey.data(), publicKey.size());
    return key;
}

// A fresh ledger in its own folder under /tmp, removed afterwards.
struct TempLedger {
    std::string folder;
    std::unique_ptr<devnet::Store> store;

    TempLedger() {
        std::string pattern = "/tmp/wyrm-bench-devnet-XXXXXX";
        folder = ::mkdtemp(pattern.data());
        base::Result<std::unique_ptr<devnet::Store>> opened = devnet::OpenStore(folder + "/devnet.sqlite");
        if (!opened) std::abort();
        store = std::move(opened).value();
        if (!devnet::CreateLedgerTables(*store)) std::abort();
    }
    ~TempLedger() {
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// One faucet coin spent into a payment and change, signed by its owner.
base::Bytes OneInTwoOut(const BenchKey& payer, const base::Hash160& payee, const std::string& coin, int64_t value) {
    std::vector<wallet::SpendInput> inputs(1);
    inputs[0].txid = coin;
    inputs[0].value = value;
    inputs[0].lockingScript = wallet::P2pkhLockingScript(payer.hash);
    const std::vector<wallet::TxOutput> outputs = {{5000, wallet::P2pkhLockingScript(payee)},
                                                   {value - 5000 - 200, wallet::P2pkhLockingScript(payer.hash)}};
    if (!wallet::SignInput(inputs, 0, outputs, payer.hash, payer.privateKey, payer.publicKey)) std::abort();
    return wallet::SerializeTransaction(inputs, outputs);
}

void BM_AcceptTransaction(benchmark::State& state) {
    TempLedger ledger;
    const BenchKey payer = KeyFor("bench devnet payer");
    const BenchKey payee = KeyFor("bench devnet payee");
    std::vector<base::Bytes> transactions;
    for (int i = 0; i < kAcceptRuns; ++i) {
        const base::Result<std::string> coin = devnet::MintCoins(*ledger.store, payer.hash, 100000);
        if (!coin) std::abort();
        transactions.push_back(OneInTwoOut(payer, payee.hash, *coin, 100000));
    }
    if (!devnet::MineBlock(*ledger.store, std::time(nullptr))) std::abort();

    size_t next = 0;
    for (auto _ : state) {
        const devnet::SubmitResult result =
            devnet::SubmitTransaction(*ledger.store, transactions[next++], kMinFeePerKb);
        if (result.verdict != devnet::Verdict::Accepted) {
            state.SkipWithError(result.reason.c_str());
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(next));
}
BENCHMARK(BM_AcceptTransaction)->Iterations(kAcceptRuns)->Unit(benchmark::kMicrosecond);

void BM_UnspentListOf1000Coins(benchmark::State& state) {
    TempLedger ledger;
    const BenchKey owner = KeyFor("bench devnet owner");
    // Half of the coins in a block, half still in the mempool, as a busy
    // wallet's address would look.
    for (int i = 0; i < 1000; ++i) {
        if (!devnet::MintCoins(*ledger.store, owner.hash, 1000 + i)) std::abort();
        if (i == 499 && !devnet::MineBlock(*ledger.store, std::time(nullptr))) std::abort();
    }
    for (auto _ : state) {
        const std::vector<devnet::Coin> coins = devnet::UnspentCoins(*ledger.store, owner.hash, devnet::CoinScope::All);
        if (coins.size() != 1000) state.SkipWithError("wrong number of coins");
        const std::string reply = devnet::CoinListJson(coins, true).dump();
        benchmark::DoNotOptimize(reply.data());
    }
}
BENCHMARK(BM_UnspentListOf1000Coins)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
