// One transfer on its own easy handle: the part every request function shares.
// The body is collected in memory, the status is read after the transfer, and
// the handle and its lists are released before the caller judges the result.
#pragma once

#include <curl/curl.h>

#include <string>

namespace net {

// The error text when libcurl gives no handle.
extern const char* const kCurlInitFailed;

enum class Pin {
    PlatformHost,  // PinPlatformHost: only URLs on the platform host
    IdentityHost,  // PinIdentityHost: always the platform host itself
};

struct RequestOptions {
    long timeoutSeconds = 0;                // whole transfer
    long connectTimeoutSeconds = 0;         // 0: libcurl's default
    bool noSignal = false;                  // CURLOPT_NOSIGNAL
    bool followRedirects = false;           // HTTPS targets only
    long maxRedirects = -1;                 // -1: libcurl's default limit
    const char* userAgent = nullptr;        // nullptr: no User-Agent header
    const std::string* jsonBody = nullptr;  // set: POST it as application/json
    bool verifyTls = true;                  // peer and host verification
    Pin pin = Pin::PlatformHost;
};

struct Transfer {
    bool created = false;  // false: libcurl gave no handle
    CURLcode result = CURLE_OK;
    long status = 0;           // 0: no response arrived
    bool requestSent = false;  // the request went out (it may have been handled even without an answer)
    std::string body;
};

Transfer PerformRequest(const std::string& url, const RequestOptions& options);

inline bool IsSuccessStatus(long status) { return status >= 200 && status <= 299; }

}  // namespace net
