// The weekly board's load on a real orbweave-devnet holding 250 score
// records by ten writers, its transaction look-ups answering after 40 ms as a
// service across the internet would: one transaction after another with nothing kept
// (every record fetched and checked in turn), the first load with several
// transactions at a time and an empty cache, and a second load from the
// cache of checked records with the writers' keys remembered.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "arcade/board.h"
#include "arcade/board_cache.h"
#include "arcade/week.h"
#include "base/bytes.h"
#include "game/autopilot.h"
#include "game/tape.h"
#include "net/http_global.h"
#include "relay/identity_directory.h"
#include "tests/integration/board_records.h"
#include "tests/support/temp_data_folder.h"

namespace {

using namespace devnet_test;

constexpr size_t kRecords = 250;
constexpr size_t kWriters = 10;
constexpr int kLatencyMs = 40;  // each transaction look-up, as on a real network

struct BoardOnDevnet {
    testing_support::TempDataFolder data;
    Devnet devnet;

    BoardOnDevnet() {
        net::InitHttpClient();
        if (const base::Result<void> started = devnet.Start({"--block-seconds", "0"}); !started)
            Fail("devnet: " + started.message());
        std::vector<TestKey> writers;
        for (size_t i = 0; i < kWriters; ++i) {
            writers.push_back(KeyFor("bench board writer " + std::to_string(i)));
            if (!ClaimAlias(devnet, writers.back(), "writer" + std::to_string(i))) Fail("claim refused");
        }
        const TestKey payer = KeyFor("bench board payer");
        const std::vector<CoinRef> coins = SplitCoins(devnet, payer, kRecords, 20000);
        if (coins.size() != kRecords) Fail("no coins");

        // A minute of autopilot play: a tape of the size a real record carries.
        game::AutoplayOptions play;
        play.entryTxid = std::string(64, 'b');
        play.maxMs = 60'000;
        const std::string tape = base::HexEncode(game::SerializeTape(game::Autoplay(play).tape));
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        for (size_t i = 0; i < kRecords; ++i) {
            const size_t w = i % kWriters;
            const nlohmann::json record =
                SignedScoreRecord(writers[w], "writer" + std::to_string(w), 1000 + static_cast<int64_t>(i * 37 % 997),
                                  arcade::WeekStart(now), now - static_cast<int64_t>(i), std::string(64, 'b'), tape);
            if (!PostRecord(devnet, payer, coins[i], record)) Fail("record refused");
        }
        // A real platform host answers a transaction look-up in tens of
        // milliseconds, not in the devnet's fraction of one on loopback.
        const nlohmann::json latency = {
            {"path", "/oi/tx/*"}, {"kind", "delay"}, {"times", 0}, {"delay_ms", kLatencyMs}};
        if (devnet.Post("/devnet/faults", latency).status != 200) Fail("latency fault refused");
    }

    [[noreturn]] static void Fail(const std::string& why) {
        std::fprintf(stderr, "bench_board: %s\n", why.c_str());
        std::exit(1);
    }
};

BoardOnDevnet& Chain() {
    static BoardOnDevnet chain;
    return chain;
}

void Load(benchmark::State& state, const arcade::BoardLoadOptions& options) {
    arcade::WeeklyBoard board;
    arcade::CollectWeeklyScores(board, options);
    if (board.entries.size() != arcade::kMaxBoardEntries) state.SkipWithError("the board is not full");
}

// Every load starts as a new process's first: no directory keys, no cache file.
void Forget() {
    relay::ClearIdentityKeyCache();
    std::error_code ignored;
    std::filesystem::remove(arcade::BoardCachePath(), ignored);
}

void BM_BoardLoadOneByOne(benchmark::State& state) {
    Chain();
    for (auto _ : state) {
        state.PauseTiming();
        Forget();
        state.ResumeTiming();
        Load(state, {1, false, 0});
    }
    state.counters["records"] = kRecords;
}

void BM_BoardLoadFirst(benchmark::State& state) {
    Chain();
    for (auto _ : state) {
        state.PauseTiming();
        Forget();
        state.ResumeTiming();
        Load(state, {arcade::kBoardFetchThreads, true, 0});
    }
    state.counters["records"] = kRecords;
}

void BM_BoardLoadSecond(benchmark::State& state) {
    Chain();
    Forget();
    Load(state, {arcade::kBoardFetchThreads, true, 0});
    for (auto _ : state) Load(state, {arcade::kBoardFetchThreads, true, 0});
    state.counters["records"] = kRecords;
}

}  // namespace

BENCHMARK(BM_BoardLoadOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoardLoadFirst)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoardLoadSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
