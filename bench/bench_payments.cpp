// The cost of paying: one whole entry payment on a real orbweave-devnet, from
// the call to its result line with every coin list fetched afresh in
// parallel; and the local part of any payment, gathering the coins of a
// wallet with 200 receive addresses and 2000 coins and building the
// transaction from them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "arcade/payments.h"
#include "base/hash.h"
#include "base/result.h"
#include "config/config.h"
#include "net/http_global.h"
#include "tests/integration/devnet_harness.h"
#include "tests/support/temp_data_folder.h"
#include "tests/support/wallet_files.h"
#include "wallet/background_post.h"
#include "wallet/base58.h"
#include "wallet/pairing/binding.h"
#include "wallet/script.h"
#include "wallet/spendable.h"
#include "wallet/tx_builder.h"
#include "wallet/wallet_file.h"
#include "wallet/wallet_keys.h"

namespace {

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "bench_payments: %s\n", why.c_str());
    std::exit(1);
}

// A paired wallet with one large coin, every entry paid from the change of
// the one before.
void BM_EntryPaymentOnDevnet(benchmark::State& state) {
    testing_support::TempDataFolder data;
    devnet_test::Devnet devnet;
    net::InitHttpClient();
    if (const base::Result<void> started = devnet.Start({"--block-seconds", "0"}); !started)
        Fail("devnet: " + started.message());
    testing_support::AddWallet("w1", testing_support::HdWallet());
    wallet::pairing::InitAppBinding(data.root() + "/game", "Wyrmstrike");
    const devnet_test::Reply funded = devnet.Post(
        "/devnet/fund", nlohmann::json{{"address", testing_support::kTestReceive0}, {"sats", 1'000'000'000}});
    if (funded.status != 200) Fail("faucet: " + funded.body);
    const config::Config& config = config::GetConfig();

    for (auto _ : state) {
        state.PauseTiming();
        {
            // Every list is fetched again, as on the first payment after a start.
            std::lock_guard<std::mutex> lock(wallet::WalletMutex());
            wallet::ProcessWallet().utxoCache.clear();
        }
        state.ResumeTiming();
        const wallet::PaymentResult paid = arcade::PayArcadeEntry(config.houseAddress, config.potAddress);
        state.PauseTiming();
        if (!paid.paid()) Fail(wallet::PaymentLine(paid));
        wallet::WaitForBackgroundPosts(std::chrono::seconds(20));
        devnet.Post("/devnet/mine", std::string("{}"));  // keeps the address's mempool history short
        state.ResumeTiming();
    }
    std::lock_guard<std::mutex> lock(wallet::WalletMutex());
    wallet::UnloadWallet(wallet::ProcessWallet());
}
BENCHMARK(BM_EntryPaymentOnDevnet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// 200 receive addresses with 10 coins each, all listed by the explorer.
void BM_GatherAndBuild200Addresses2000Coins(benchmark::State& state) {
    testing_support::TempDataFolder data;
    wallet::WalletState wallet;
    wallet.hd = true;
    wallet.mnemonic = testing_support::kTestMnemonic;
    wallet.recv[wallet::kReceiveCounter] = 199;
    if (!wallet::RefreshDerivedKeys(wallet)) Fail("derivation");
    int coin = 0;
    for (const std::string& address : wallet::WalletAddresses(wallet)) {
        if (address == wallet.identityAddress) continue;
        wallet::UtxoCacheEntry entry{address, {}, 1, true};
        for (int i = 0; i < 10; ++i, ++coin) {
            char txid[65];
            std::snprintf(txid, sizeof txid, "%064x", coin + 1);
            entry.utxos.push_back({txid, static_cast<uint32_t>(i), 600});
        }
        wallet.utxoCache.push_back(std::move(entry));
    }
    const base::Hash160 change = *wallet::DecodeAddress(wallet.receiveAddress);
    const std::vector<wallet::TxOutput> entry = {
        {2000, wallet::P2pkhLockingScript(*wallet::DecodeAddress("12WU81CyJNFqo3ubopWL2w9qVn6z9UzZur"))},
        {3000, wallet::P2pkhLockingScript(*wallet::DecodeAddress("1PMycacnJaSqwwJqjawXBErnLsZ7RkXUAs"))}};

    size_t offered = 0, chosen = 0;
    for (auto _ : state) {
        std::vector<wallet::SpendInput> coins = wallet::GatherSpendableCoins(wallet);
        offered = coins.size();
        std::vector<wallet::TxOutput> outputs;
        const base::Result<int64_t> fee = wallet::BuildTransaction(coins, outputs, change, entry);
        if (!fee.ok()) Fail(fee.message());
        chosen = coins.size();
    }
    state.counters["offered"] = static_cast<double>(offered);
    state.counters["chosen"] = static_cast<double>(chosen);
    wallet::UnloadWallet(wallet);
}
BENCHMARK(BM_GatherAndBuild200Addresses2000Coins)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
