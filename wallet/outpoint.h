// Outpoints (txid and output index) as the wallet compares and stores them:
// txids arrive from explorers in display order but a peer may write them in
// the other byte order, so every comparison accepts both.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace wallet {

// The txid's 32 bytes reversed, as 64 lower-case digits; empty unless the
// txid is 64 hexadecimal digits.
std::string ReversedTxid(const std::string& txid);

// txid in lower case + ":" + vout in decimal.
std::string OutpointKey(const std::string& txid, uint32_t vout);

// Equal indexes and txids equal ignoring case, or equal once one of them is
// byte-reversed.
bool SameOutpoint(const std::string& txidA, uint32_t voutA, const std::string& txidB, uint32_t voutB);

// A set of outpoints that holds each one under both byte orders.
struct OutpointSet {
    std::unordered_set<std::string> keys;

    void Add(const std::string& txid, uint32_t vout);
    bool Contains(const std::string& txid, uint32_t vout) const;
};

// Adds both keys of an outpoint to `keys`; Contains looks both up.
void AddOutpointKeys(std::unordered_set<std::string>& keys, const std::string& txid, uint32_t vout);
bool ContainsOutpoint(const std::unordered_set<std::string>& keys, const std::string& txid, uint32_t vout);

// The monotonic clock in nanoseconds: fetch times and the payment time.
inline int64_t MonotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline constexpr int64_t kNsPerSecond = 1'000'000'000;

// Wall-clock seconds since 1970: times written to files.
inline int64_t UnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace wallet
