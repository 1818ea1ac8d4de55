// The weekly board's load on a real orbweave-devnet holding 250 score
// records by ten writers, each naming an entry of its own that paid the house
// and the pot, carrying a minute of autopilot play from that entry and
// claiming the score it replays to. Its transaction look-ups answer after
// 40 ms as a service across the internet would: one transaction after another
// with nothing kept (every record fetched and checked in turn), the first
// load with several transactions at a time and an empty cache, and a second
// load from the cache of checked records with the writers' keys remembered.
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
    int64_t now = static_cast<int64_t>(std::time(nullptr));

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
        // A coin for each entry and one for each record.
        const std::vector<CoinRef> coins = SplitCoins(devnet, payer, 2 * kRecords, 20000);
        if (coins.size() != 2 * kRecords) Fail("no coins");

        for (size_t i = 0; i < kRecords; ++i) {
            const std::optional<std::string> entry = PostEntry(devnet, payer, coins[2 * i]);
            if (!entry) Fail("entry refused");
            // A minute of autopilot play: a tape of the size a real record carries.
            game::AutoplayOptions play;
            play.entryTxid = *entry;
            play.seed = static_cast<uint32_t>(i + 1);
            play.maxMs = 60'000;
            const game::RunDriver run = game::Autoplay(play);
            const std::string tape = base::HexEncode(game::SerializeTape(run.tape));
            const size_t w = i % kWriters;
            const nlohmann::json record =
                SignedScoreRecord(writers[w], "writer" + std::to_string(w), run.state.score, arcade::WeekStart(now),
                                  now - static_cast<int64_t>(i), *entry, tape);
            if (!PostRecord(devnet, payer, coins[2 * i + 1], record)) Fail("record refused");
        }
        // Mined, as records are by the time most boards read them: the cache
        // keeps a mined record and its paid entry for good.
        if (devnet.Post("/devnet/mine", nlohmann::json::object()).status != 200) Fail("mining refused");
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

// A load at the moment the records were written; `threads` 1 checks every
// record of the week in turn.
void Load(benchmark::State& state, int threads, bool useCache) {
    arcade::BoardLoadOptions options{threads, useCache, Chain().now};
    options.checkEveryRecord = threads == 1;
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
        Load(state, 1, false);
    }
    state.counters["records"] = kRecords;
}

void BM_BoardLoadFirst(benchmark::State& state) {
    Chain();
    for (auto _ : state) {
        state.PauseTiming();
        Forget();
        state.ResumeTiming();
        Load(state, arcade::kBoardFetchThreads, true);
    }
    state.counters["records"] = kRecords;
}

void BM_BoardLoadSecond(benchmark::State& state) {
    Chain();
    Forget();
    Load(state, arcade::kBoardFetchThreads, true);
    for (auto _ : state) Load(state, arcade::kBoardFetchThreads, true);
    state.counters["records"] = kRecords;
}

}  // namespace

BENCHMARK(BM_BoardLoadOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoardLoadFirst)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoardLoadSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
