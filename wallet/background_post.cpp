/*
 * Tracks how many detached batches of fire-and-forget POSTs are still running, so that a program
 * about to exit can wait for them. PostInBackground raises the shared count under the mutex before
 * it starts the thread, and the thread lowers it through Finish after its last request.
 * WaitForBackgroundPosts sleeps on the condition variable until the count reaches zero or the
 * limit passes.
 */
#include "wallet/background_post.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "net/wallet_http.h"

namespace wallet {
namespace {

// count is the number of batches started and not yet finished, guarded by mutex; idle is notified
// when count falls to zero.
struct InFlight {
    std::mutex mutex;
    std::condition_variable idle;
    int count = 0;
};

// Never destroyed: a detached thread may still end after static destruction began.
InFlight& Posts() {
    static InFlight* posts = new InFlight;
    return *posts;
}

void Finish() {
    InFlight& posts = Posts();
    std::lock_guard<std::mutex> lock(posts.mutex);
    if (--posts.count == 0) posts.idle.notify_all();
}

}  // namespace

void PostInBackground(std::vector<BackgroundPost> posts, long timeoutSeconds) {
    if (posts.empty()) return;
    {
        std::lock_guard<std::mutex> lock(Posts().mutex);
        // Counted before the thread exists, so a waiter never sees zero while a batch is about to
        // start.
        ++Posts().count;
    }
    try {
        std::thread([posts = std::move(posts), timeoutSeconds] {
            // Each request gets a single attempt, and its reply is dropped.
            for (const BackgroundPost& post : posts) net::HttpPostJson(post.url, post.body, timeoutSeconds, 1);
            Finish();
        }).detach();
    } catch (const std::system_error&) {
        Finish();  // no thread to be had: these posts are optional
    }
}

bool WaitForBackgroundPosts(std::chrono::milliseconds limit) {
    InFlight& posts = Posts();
    std::unique_lock<std::mutex> lock(posts.mutex);
    // The predicate guards against spurious wakeups, and it returns true at once when nothing is
    // in flight.
    return posts.idle.wait_for(lock, limit, [&] { return posts.count == 0; });
}

}  // namespace wallet
