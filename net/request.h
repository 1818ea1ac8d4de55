// One transfer on its own easy handle: the part every request function shares.
// The body is collected in memory, the status is read after the transfer, and
// the handle and its lists are released before the caller judges the result.
#pragma once

#include <curl/curl.h>

#include <string>

namespace net {

// The error text when libcurl gives no handle.
extern const char* const kCurlInitFailed;

// Reply-size limits, each fitting what it fetches: a broken or hostile
// service must not be able to fill memory with one answer.
inline constexpr size_t kListReplyLimit = 4u << 20;    // id lists, coin lists, small documents
inline constexpr size_t kAvatarReplyLimit = 1u << 20;  // an avatar image
inline constexpr size_t kPageReplyLimit = 256u << 10;  // the download page
// A transaction, decoded or raw: the largest record the game writes appears
// twice in hex in a decoded answer (its output script and the whole raw
// transaction), with room for the inputs and members around it.
inline constexpr size_t kLargestRecordBytes = 2'000'020 + 65'536;
inline constexpr size_t kTransactionReplyLimit = 4 * kLargestRecordBytes + (256u << 10);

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
    size_t maxBytes = kListReplyLimit;  // a longer reply is cut off and fails
};

struct Transfer {
    bool created = false;  // false: libcurl gave no handle
    CURLcode result = CURLE_OK;
    long status = 0;           // 0: no response arrived
    bool requestSent = false;  // the request went out (it may have been handled even without an answer)
    std::string body;
    bool tooLarge = false;  // the reply passed maxBytes: the transfer was stopped
};

// "the reply from HOST is larger than N bytes, ...": the failure text of a
// reply stopped at its limit.
std::string TooLargeText(const std::string& url, size_t maxBytes);

Transfer PerformRequest(const std::string& url, const RequestOptions& options);

inline bool IsSuccessStatus(long status) { return status >= 200 && status <= 299; }

}  // namespace net
