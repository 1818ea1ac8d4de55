/*
 * Turns PerformRequest into the game's fetches, each with its own timeout, size limit, redirect
 * rule and user agent, and judges the Transfer into an optional value. FetchJsonReply keeps the
 * HTTP status even when the body is unusable, FetchJson and FetchText drop it, and
 * FetchIdentityJson pins the platform host and accepts only 200.
 */
#include "net/fetch.h"

#include "net/request.h"

namespace net {
namespace {

constexpr const char* kGameUserAgent = "Wyrmstrike/1";
constexpr size_t kIdentityReplyLimit = 64u << 10;

RequestOptions GameOptions(long timeoutSeconds, size_t maxBytes) {
    RequestOptions options;
    options.maxBytes = maxBytes;
    options.timeoutSeconds = timeoutSeconds;
    options.followRedirects = true;
    options.userAgent = kGameUserAgent;
    return options;
}

// Requires a handle, a transfer that completed within its limit, a status below 400 and a
// non-empty body.
bool Delivered(const Transfer& transfer) {
    return transfer.created && !transfer.tooLarge && transfer.result == CURLE_OK && transfer.status < 400 &&
           !transfer.body.empty();
}

std::optional<nlohmann::json> Parse(const std::string& body) {
    // Parses without exceptions; malformed text comes back as a discarded value, which is turned
    // into nullopt.
    nlohmann::json value = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace

JsonReply FetchJsonReply(const std::string& url, size_t maxBytes) {
    const Transfer transfer = PerformRequest(url, GameOptions(14, maxBytes));
    JsonReply reply;
    // A transport failure or a cut-off reply leaves status 0, so it cannot pass for an HTTP
    // answer. A real error status is kept below even though json stays empty.
    if (!transfer.created || transfer.result != CURLE_OK || transfer.tooLarge) return reply;
    reply.status = transfer.status;
    if (!Delivered(transfer)) return reply;
    std::optional<nlohmann::json> value = Parse(transfer.body);
    if (value && (value->is_object() || value->is_array())) reply.json = std::move(value);
    return reply;
}

std::optional<nlohmann::json> FetchJson(const std::string& url, size_t maxBytes) {
    return FetchJsonReply(url, maxBytes).json;
}

std::optional<std::string> FetchText(const std::string& url, size_t maxBytes) {
    Transfer transfer = PerformRequest(url, GameOptions(12, maxBytes));
    if (!Delivered(transfer)) return std::nullopt;
    return std::move(transfer.body);
}

std::optional<nlohmann::json> FetchIdentityJson(const std::string& url) {
    RequestOptions options;
    options.timeoutSeconds = 15;
    options.followRedirects = true;
    options.pin = Pin::IdentityHost;
    options.maxBytes = kIdentityReplyLimit;
    const Transfer transfer = PerformRequest(url, options);
    // Stricter than Delivered: only 200 passes. Parse then accepts any JSON value, bare strings
    // and numbers included.
    if (!transfer.created || transfer.result != CURLE_OK || transfer.status != 200 || transfer.body.empty()) {
        return std::nullopt;
    }
    return Parse(transfer.body);
}

}  // namespace net
