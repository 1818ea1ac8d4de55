// The pause between attempts of a wallet request that was answered with HTTP
// 429 (rate-limited), slept against the monotonic clock.
#pragma once

#include <chrono>

namespace net {

// 400 ms after the first 429 answer, then 800, 1600, ... (doubling).
std::chrono::milliseconds BackoffPause(int rateLimitedAnswers);

// Sleeps `pause` on the calling thread with the installed sleep function.
void BackoffSleep(std::chrono::milliseconds pause);

// Sleeps until a steady_clock deadline has passed, in short slices, so that
// an early wake-up never shortens the pause.
void SleepUntilElapsed(std::chrono::milliseconds pause);

// Replaces the sleep of BackoffSleep (tests record the pauses instead of
// waiting); nullptr restores SleepUntilElapsed.
using SleepFunction = void (*)(std::chrono::milliseconds);
void SetBackoffSleep(SleepFunction sleep);

}  // namespace net
