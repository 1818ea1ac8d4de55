/*
 * Builds libcurl resolve entries that send the platform host name to the configured address and
 * port, and attaches them to an easy handle. The returned list must outlive the transfer.
 * TrustProfileCa separately points peer verification at the profile's CA file.
 */
#include "net/pin.h"

#include <unistd.h>

#include "config/config.h"

namespace net {
namespace {

std::string ResolveEntry(const std::string& host, const config::Config& config) {
    return host + ":" + std::to_string(config.platformPort) + ":" + config.platformAddress;
}

// An unconfigured host would match every URL and pin it to nowhere.
bool CanPin(const config::Config& config) { return !config.platformHost.empty() && !config.platformAddress.empty(); }

}  // namespace

curl_slist* PinPlatformHost(CURL* handle, const std::string& url) {
    const config::Config& config = config::GetConfig();
    // The length test is only a quick exit; the real match is a substring anywhere in the URL,
    // path and query included.
    if (!CanPin(config) || url.size() < config.platformHost.size() ||
        url.find(config.platformHost) == std::string::npos) {
        return nullptr;
    }
    curl_slist* resolve = curl_slist_append(nullptr, ResolveEntry(config.platformHost, config).c_str());
    if (!resolve) return nullptr;
    curl_slist* both = curl_slist_append(resolve, ResolveEntry("www." + config.platformHost, config).c_str());
    // When the second append fails, the first list is freed here, because the caller gets nullptr
    // and has nothing to free.
    if (!both) {
        curl_slist_free_all(resolve);
        return nullptr;
    }
    curl_easy_setopt(handle, CURLOPT_RESOLVE, both);
    curl_easy_setopt(handle, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
    return both;
}

curl_slist* PinIdentityHost(CURL* handle) {
    const config::Config& config = config::GetConfig();
    if (!CanPin(config)) return nullptr;
    curl_slist* resolve = curl_slist_append(nullptr, ResolveEntry(config.platformHost, config).c_str());
    if (resolve) curl_easy_setopt(handle, CURLOPT_RESOLVE, resolve);
    return resolve;
}

void TrustProfileCa(CURL* handle) {
    const std::string& caFile = config::GetConfig().caFile;
    // Only a readable file is named, so a missing one leaves libcurl's default store in use.
    if (!caFile.empty() && ::access(caFile.c_str(), R_OK) == 0)
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.c_str());
}

}  // namespace net
