/*
 * Implements the reply and request helpers the route handlers share. The Send functions set the
 * status and a body with its content type, and the readers turn a body, a hex member or a query
 * parameter into either a checked value or a client-facing error.
 */
#include "devnet/http_util.h"

#include <charconv>

#include "base/bytes.h"

namespace devnet {

void SendJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void SendText(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, "text/plain; charset=utf-8");
}

void SendError(httplib::Response& res, int status, const std::string& message) {
    SendJson(res, status, {{"error", message}});
}

base::Result<nlohmann::json> ParseJsonObject(const std::string& body) {
    // Parsing without exceptions marks bad JSON as discarded, so malformed input becomes an
    // Invalid result rather than a throw.
    nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded()) return base::Fail(base::ErrorKind::Invalid, "malformed JSON body");
    if (!json.is_object()) return base::Fail(base::ErrorKind::Invalid, "the body must be a JSON object");
    return json;
}

base::Result<base::Bytes> HexMember(const nlohmann::json& body, const char* name) {
    const auto found = body.find(name);
    // An empty string is refused first, because an empty decode below is taken to mean the text is
    // not hex.
    if (found == body.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
        return base::Fail(base::ErrorKind::Invalid, std::string(name) + " must be a non-empty string of hex digits");
    }
    base::Bytes bytes = base::HexDecode(found->get_ref<const std::string&>());
    if (bytes.empty()) {
        return base::Fail(base::ErrorKind::Invalid,
                          std::string(name) + " is not hex (an even number of 0-9, a-f digits)");
    }
    return bytes;
}

std::optional<int64_t> QueryNumber(const httplib::Request& req, const char* name, int64_t fallback, int64_t min,
                                   int64_t max) {
    if (!req.has_param(name)) return fallback;
    const std::string text = req.get_param_value(name);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12abc" stops early, "" and "+5" fail to parse, and a
    // value past int64 reports out of range.
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return std::nullopt;
    return value;
}

}  // namespace devnet
