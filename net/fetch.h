// The game's own requests: JSON documents, pages and images from the platform
// host and the other services. They report only success or failure; each
// caller picks its own message or quiet fallback.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace net {

// A JSON object or array from a successful reply (status below 400, a body
// that parses). Bare strings, numbers and the like are refused.
std::optional<nlohmann::json> FetchJson(const std::string& url);

// The body bytes of a successful reply with a non-empty body.
std::optional<std::string> FetchText(const std::string& url);

// The identity directory's look-up: a reply of status 200 exactly whose body
// parses as any JSON value. The platform host is pinned whatever the URL.
std::optional<nlohmann::json> FetchIdentityJson(const std::string& url);

}  // namespace net
