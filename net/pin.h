// Requests to the platform host go to its fixed address instead of whatever
// name resolution answers, on the port of the network profile.
#pragma once

#include <curl/curl.h>

#include <string>

namespace net {

// When `url` contains the platform host name (plain, case-sensitive substring),
// pins "<host>:<port>:<address>" and "www.<host>:<port>:<address>" on `handle`
// (CURLOPT_RESOLVE) and restricts it to IPv4. Returns the resolve list, which
// the caller frees with curl_slist_free_all after the transfer, or nullptr
// when nothing was pinned.
curl_slist* PinPlatformHost(CURL* handle, const std::string& url);

// The identity directory's variant: always pins the platform host itself
// (not the "www." name, and without the IPv4 restriction), whatever the URL.
// Same ownership as PinPlatformHost.
curl_slist* PinIdentityHost(CURL* handle);

// Trusts the profile's own CA file (the devnet's) on a request that verifies
// its peer, when the profile names one and it exists. Requests keep libcurl's
// default store otherwise.
void TrustProfileCa(CURL* handle);

}  // namespace net
