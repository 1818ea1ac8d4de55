// The one-line reason shown on the status line when a wallet request gets an
// HTTP error answer.
#pragma once

#include <string>

namespace net {

// The text of every rate-limited answer (HTTP 429).
extern const char* const kRateLimitedText;

// 429: kRateLimitedText. An HTML page or an empty body: "HTTP " + status.
// Anything else: "HTTP " + status + " – " + the body's first 120 bytes after
// trailing newlines, carriage returns and spaces are removed.
std::string DescribeHttpFailure(long status, const std::string& body);

}  // namespace net
