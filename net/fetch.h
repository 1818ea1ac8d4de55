// The game's own requests: JSON documents, pages and images from the platform
// host and the other services. They report only success or failure; each
// caller picks its own message or quiet fallback.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "net/request.h"

namespace net {

// A JSON object or array from a successful reply (status below 400, a body
// that parses). Bare strings, numbers and the like are refused.
// A reply longer than `maxBytes` fails.
std::optional<nlohmann::json> FetchJson(const std::string& url, size_t maxBytes = kListReplyLimit);

// The body bytes of a successful reply with a non-empty body.
// FetchJson with the answer's status kept, so that a caller can tell "the
// service does not know this" (a 404) from "no usable answer".
struct JsonReply {
    long status = 0;  // 0: no answer arrived, or it was cut off at its limit
    std::optional<nlohmann::json> json;
};
JsonReply FetchJsonReply(const std::string& url, size_t maxBytes = kListReplyLimit);

std::optional<std::string> FetchText(const std::string& url, size_t maxBytes = kListReplyLimit);

// The identity directory's look-up: a reply of status 200 exactly whose body
// parses as any JSON value. The platform host is pinned whatever the URL.
// A directory answer is a few hundred bytes; 64 KB is plenty.
std::optional<nlohmann::json> FetchIdentityJson(const std::string& url);

}  // namespace net
