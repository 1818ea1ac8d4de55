#include "net/fetch.h"

#include "net/request.h"

namespace net {
namespace {

constexpr const char* kGameUserAgent = "Wyrmstrike/1";

RequestOptions GameOptions(long timeoutSeconds) {
    RequestOptions options;
    options.timeoutSeconds = timeoutSeconds;
    options.followRedirects = true;
    options.userAgent = kGameUserAgent;
    return options;
}

bool Delivered(const Transfer& transfer) {
    return transfer.created && transfer.result == CURLE_OK && transfer.status < 400 && !transfer.body.empty();
}

std::optional<nlohmann::json> Parse(const std::string& body) {
    nlohmann::json value = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<nlohmann::json> FetchJson(const std::string& url) {
    const Transfer transfer = PerformRequest(url, GameOptions(14));
    if (!Delivered(transfer)) return std::nullopt;
    std::optional<nlohmann::json> value = Parse(transfer.body);
    if (!value || !(value->is_object() || value->is_array())) return std::nullopt;
    return value;
}

std::optional<std::string> FetchText(const std::string& url) {
    Transfer transfer = PerformRequest(url, GameOptions(12));
    if (!Delivered(transfer)) return std::nullopt;
    return std::move(transfer.body);
}

std::optional<nlohmann::json> FetchIdentityJson(const std::string& url) {
    RequestOptions options;
    options.timeoutSeconds = 15;
    options.followRedirects = true;
    options.pin = Pin::IdentityHost;
    const Transfer transfer = PerformRequest(url, options);
    if (!transfer.created || transfer.result != CURLE_OK || transfer.status != 200 || transfer.body.empty()) {
        return std::nullopt;
    }
    return Parse(transfer.body);
}

}  // namespace net
