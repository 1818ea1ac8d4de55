#include "session.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "net/http_global.h"
#include "platform/process.h"
#include "platform/sinks.h"
#include "wallet/background_post.h"
#include "wallet/pairing/binding.h"

namespace cli {
namespace {

constexpr const char* kAppName = "Wyrmstrike";
// The explorer relay after the platform took a payment is cut short by an
// exiting process; it gets this long to finish.
constexpr std::chrono::seconds kRelayWait{16};

}  // namespace

void StartWalletSession() {
    platform::SetLogSink([](const std::string& line) { std::fputs(line.c_str(), stderr); });
    net::InitHttpClient();
    wallet::pairing::InitAppBinding(platform::ExecutableFolder(), kAppName);
}

void EndWalletSession() {
    // libcurl may only be cleaned up once no background request is left.
    if (wallet::WaitForBackgroundPosts(kRelayWait)) net::CleanupHttpClient();
}

}  // namespace cli
