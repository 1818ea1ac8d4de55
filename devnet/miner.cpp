/*
 * A background thread waits on `wake` for `seconds` at a time, and each timeout with `stopping`
 * still false mines the mempool into a block when it holds anything. StopMiner sets `stopping`
 * under the mutex and notifies, so the wait's predicate turns true and the loop ends. With
 * `seconds` at 0 or below no thread starts, and StopMiner's joinable check then skips the join.
 */
#include "devnet/miner.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "base/result.h"
#include "devnet/chain_queries.h"
#include "devnet/ledger.h"

namespace devnet {

void StartMiner(Miner& miner, Store& store, int seconds) {
    if (seconds <= 0) return;
    miner.thread = std::thread([&miner, &store, seconds] {
        std::unique_lock lock(miner.mutex);
        while (!miner.wake.wait_for(lock, std::chrono::seconds(seconds), [&miner] { return miner.stopping; })) {
            // The mutex is released while a block is mined, so StopMiner can set `stopping` during
            // that time.
            lock.unlock();
            if (MempoolCount(store) > 0) {
                if (const base::Result<MinedBlock> block = MineBlock(store, std::time(nullptr)); !block) {
                    std::fprintf(stderr, "orbweave-devnet: mining failed: %s\n", block.message().c_str());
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
