/*
 * Fetches and caches the broadcaster's mining fee rate. CurrentFeeRate derives the policy URL from
 * the configured ARC endpoint and fetches afresh when that URL changed or the cached read is
 * stale. When no rate was parsed, it falls back to the profile's default. One process-wide
 * Remembered holds the cache under its mutex.
 */
#include "wallet/fee_policy.h"

#include <mutex>

#include "base/json_members.h"
#include "config/config.h"
#include "net/wallet_http.h"
#include "wallet/outpoint.h"

namespace wallet {
namespace {

constexpr long kPolicySeconds = 10;
constexpr int64_t kKeepNs = 3600 * kNsPerSecond;
constexpr int64_t kRetryNs = 300 * kNsPerSecond;
// A published fee above this is treated like an unreadable answer, so the profile default applies
// instead.
constexpr int64_t kMaxSatoshis = 1'000'000'000;

struct Remembered {
    std::mutex mutex;
    std::string url;              // where it was read: another profile (or test) reads its own
    std::optional<FeeRate> rate;  // empty: the profile's default
    int64_t readAtNs = 0;
};

Remembered& Memory() {
    static Remembered memory;
    return memory;
}

// The default is configured per kilobyte, so it becomes that many satoshis over 1000 bytes.
FeeRate ProfileDefault() { return {config::GetConfig().defaultFeeSatoshisPerKb, 1000}; }

}  // namespace

std::string PolicyUrl(const std::string& arcEndpoint) {
    const std::string tail = "/tx";
    // Example: "…/v1/tx" drops its "/tx" and gives "…/v1/policy"; "…/v1" also gives "…/v1/policy".
    if (arcEndpoint.size() >= tail.size() &&
        arcEndpoint.compare(arcEndpoint.size() - tail.size(), tail.size(), tail) == 0)
        return arcEndpoint.substr(0, arcEndpoint.size() - tail.size()) + "/policy";
    return arcEndpoint + "/policy";
}

std::optional<FeeRate> ParseFeePolicy(const nlohmann::json& doc) {
    if (!doc.is_object()) return std::nullopt;
    const auto policy = doc.find("policy");
    if (policy == doc.end() || !policy->is_object()) return std::nullopt;
    const auto fee = policy->find("miningFee");
    if (fee == policy->end() || !fee->is_object()) return std::nullopt;
    const std::optional<int64_t> satoshis = base::IntegerMember(*fee, "satoshis");
    const std::optional<int64_t> bytes = base::IntegerMember(*fee, "bytes");
    if (!satoshis || !bytes || *bytes <= 0 || *satoshis < 0 || *satoshis > kMaxSatoshis) return std::nullopt;
    return FeeRate{*satoshis, *bytes};
}

FeeRate CurrentFeeRate() {
    Remembered& memory = Memory();
    // The lock is held across the network read, so concurrent callers wait for one fetch instead
    // of each making their own.
    std::lock_guard<std::mutex> guard(memory.mutex);
    const std::string url = PolicyUrl(config::GetConfig().arcEndpoint);
    const int64_t now = MonotonicNs();
    // The last read decides the interval: one that gave a rate lasts 3600 s, and one that gave
    // nothing lasts only 300 s.
    const int64_t keep = memory.rate ? kKeepNs : kRetryNs;
    if (memory.url != url || now - memory.readAtNs >= keep) {
        const net::HttpReply reply = net::HttpGet(url, kPolicySeconds);
        // A failed request and an unparseable or out-of-range body both leave the rate empty.
        // readAtNs still advances, so the next attempt waits the short interval.
        memory.rate = reply.ok ? ParseFeePolicy(nlohmann::json::parse(reply.body, nullptr, false)) : std::nullopt;
        memory.url = url;
        memory.readAtNs = now;
    }
    return memory.rate.value_or(ProfileDefault());
}

}  // namespace wallet
