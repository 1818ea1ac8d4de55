/*
 * Answers which identity key the platform publishes for a name, through a process-wide cache
 * guarded by one mutex. LookupIdentityKey normalises and checks the name and checks the paymail's
 * domain. It then answers from a fresh cached entry, or otherwise fetches the directory entry with
 * FetchKey and stores it. Entries are keyed by name and platform host, so a change of host never
 * answers with another host's key. ClearIdentityKeyCache and AgeIdentityKeyCache act on the same
 * map.
 */
#include "relay/identity_directory.h"

#include <map>
#include <mutex>

#include "base/bytes.h"
#include "base/json_members.h"
#include "base/text.h"
#include "config/config.h"
#include "net/fetch.h"
#include "relay/fields.h"
#include "relay/message_signature.h"

namespace relay {
namespace {

using Clock = std::chrono::steady_clock;

struct CachedKey {
    std::string keyHex;
    Clock::time_point fetched;
};

struct KeyCache {
    std::mutex mutex;
    std::map<std::string, CachedKey> keys;  // name "@" platform host
};

KeyCache& TheCache() {
    static KeyCache cache;
    return cache;
}

// The directory's key for `name`, or empty text.
std::string FetchKey(const std::string& name, const std::string& host) {
    const std::optional<Json> reply =
        net::FetchIdentityJson(config::PlatformUrl("/api/bsvalias/id/" + name + "@" + host));
    if (!reply) return {};
    const std::string text = base::StringMember(*reply, "pubkey", "publicKey");
    // The key text is decoded and re-encoded, so the cache holds plain hex without "0x" or blanks,
    // which can be compared byte for byte with the signer's key.
    const std::optional<base::Bytes> key = text.empty() ? std::nullopt : DecodeKeyHex(text);
    return key ? base::HexEncode(*key) : std::string();
}

}  // namespace

std::string LookupIdentityKey(const std::string& actor, const std::string& paymail) {
    const std::string name = base::LowerAscii(NormalizeIdentity(actor));
    // Only handle-alphabet names reach the URL, so a name like "a/../b" cannot change the request
    // path.
    if (!IsHandleName(name)) return {};
    const std::string& host = config::GetConfig().platformHost;
    if (!paymail.empty()) {
        const size_t at = paymail.find('@');
        const std::string local = base::LowerAscii(NormalizeIdentity(paymail.substr(0, at)));
        // With no "@", the whole paymail is the local part and the domain is empty, so a bare
        // matching name is refused whenever the host is non-empty.
        const std::string domain = at == std::string::npos ? std::string() : paymail.substr(at + 1);
        // A paymail of this very name must be on the platform's own domain.
        if (local == name && base::LowerAscii(domain) != host) return {};
    }

    const std::string cacheKey = name + "@" + host;
    KeyCache& cache = TheCache();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        const auto it = cache.keys.find(cacheKey);
        if (it != cache.keys.end() && Clock::now() - it->second.fetched < kIdentityKeyLifetime)
            return it->second.keyHex;
    }
    // The request runs without the lock: the UI thread may be signing meanwhile.
    const std::string key = FetchKey(name, host);
    if (key.empty()) return {};
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Two threads that miss together may both fetch; the later write replaces the earlier one.
    cache.keys[cacheKey] = {key, Clock::now()};
    return key;
}

void ClearIdentityKeyCache() {
    std::lock_guard<std::mutex> lock(TheCache().mutex);
    TheCache().keys.clear();
}

void AgeIdentityKeyCache(std::chrono::seconds by) {
    std::lock_guard<std::mutex> lock(TheCache().mutex);
    for (auto& [name, entry] : TheCache().keys) entry.fetched -= by;
}

}  // namespace relay
