// Requests whose answers nobody waits for (the explorer relay after the
// platform took a payment, paymail payment notifications): sent in order on
// one detached thread that owns copies of every URL and body.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace wallet {

struct BackgroundPost {
    std::string url;
    std::string body;  // JSON text
};

// Starts the thread; outcomes are ignored.
void PostInBackground(std::vector<BackgroundPost> posts, long timeoutSeconds);

// For a program about to exit: waits until no background post is left or
// `limit` has passed; true when none is left.
bool WaitForBackgroundPosts(std::chrono::milliseconds limit);

}  // namespace wallet
