// The wallet's requests: explorer look-ups, coin lists and broadcasts. Each
// answers with the body and, on failure, one line of text for the status line.
#pragma once

#include <string>

#include "net/request.h"

namespace net {

struct HttpReply {
    bool ok = false;
    std::string body;
    std::string error;  // set whenever ok is false
    long status = 0;    // of the last attempt; 0 when no response arrived
    // The request went out but no answer came (time-out, connection dropped):
    // the service may have acted on it.
    bool unanswered = false;
};

// GET with a connect timeout of 8 s, the caller's total timeout and up to 5
// redirects. An HTTP 429 answer is retried after 400, 800 and 1600 ms, four
// attempts in all; a failed transfer is not retried. ok for 2xx. A reply
// longer than `maxBytes` fails with TooLargeText.
HttpReply HttpGet(const std::string& url, long timeoutSeconds, size_t maxBytes = kListReplyLimit);

// POST of a JSON text, redirects not followed. A 429 answer is retried while
// `attempts` (at least 1) allow, with the same growing pauses. ok for 2xx.
HttpReply HttpPostJson(const std::string& url, const std::string& jsonBody, long timeoutSeconds, int attempts,
                       size_t maxBytes = kListReplyLimit);

// GET for services on this machine: TLS verification is off when the URL's
// host is exactly "localhost" or "127.0.0.1" (https), on for every other host.
// No retry; a non-2xx answer gives "HTTP " + status alone.
HttpReply LocalHttpGet(const std::string& url);

}  // namespace net
