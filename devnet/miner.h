// The block timer: every few seconds the mempool, when it holds anything,
// becomes a block.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "devnet/store.h"

namespace devnet {

struct Miner {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

// Does nothing when `seconds` is 0.
void StartMiner(Miner& miner, Store& store, int seconds);
// Stops the timer and waits for a block in progress to finish.
void StopMiner(Miner& miner);

}  // namespace devnet
