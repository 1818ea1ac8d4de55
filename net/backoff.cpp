/*
 * Computes the doubling pause after rate-limited answers and sleeps it. The sleep goes through a
 * function pointer kept in an atomic, so one thread can swap it while others read it.
 */
#include "net/backoff.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace net {
namespace {

constexpr std::chrono::milliseconds kFirstPause{400};
constexpr std::chrono::milliseconds kSlice{50};

std::atomic<SleepFunction> installedSleep{nullptr};

}  // namespace

std::chrono::milliseconds BackoffPause(int rateLimitedAnswers) {
    // Clamped to 0..16: a count of zero or less gives 400 ms, and the 1<<shift factor cannot
    // overflow. For example, 3 answers give shift 2, so 1600 ms.
    const int shift = std::clamp(rateLimitedAnswers - 1, 0, 16);
    return kFirstPause * (1 << shift);
}

void SleepUntilElapsed(std::chrono::milliseconds pause) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + pause;
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
        std::this_thread::sleep_for(std::min<Clock::duration>(deadline - now, kSlice));
    }
}

void BackoffSleep(std::chrono::milliseconds pause) {
    const SleepFunction sleep = installedSleep.load();
    if (sleep) {
        sleep(pause);
    } else {
        SleepUntilElapsed(pause);
    }
}

void SetBackoffSleep(SleepFunction sleep) { installedSleep.store(sleep); }

}  // namespace net
