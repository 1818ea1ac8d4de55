#include "devnet/miner.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "devnet/chain_queries.h"
#include "devnet/ledger.h"

namespace devnet {

void StartMiner(Miner& miner, Store& store, int seconds) {
    if (seconds <= 0) return;
    miner.thread = std::thread([&miner, &store, seconds] {
        std::unique_lock lock(miner.mutex);
        while (!miner.wake.wait_for(lock, std::chrono::seconds(seconds), [&miner] { return miner.stopping; })) {
            lock.unlock();
            if (MempoolCount(store) > 0) {
                std::string error;
                if (!MineBlock(store, std::time(nullptr), &error)) {
                    std::fprintf(stderr, "orbweave-devnet: mining failed: %s\n", error.c_str());
                }
            }
            lock.lock();
        }
    });
}

void StopMiner(Miner& miner) {
    {
        std::lock_guard lock(miner.mutex);
        miner.stopping = true;
    }
    miner.wake.notify_all();
    if (miner.thread.joinable()) miner.thread.join();
}

}  // namespace devnet
