#include "net/describe_failure.h"

namespace net {
namespace {

constexpr size_t kExcerptBytes = 120;

bool LooksLikeHtml(const std::string& body) {
    return body.find("<html") != std::string::npos || body.find("<HTML") != std::string::npos ||
           body.find("<!DOCTYPE") != std::string::npos;
}

// Cuts at `limit` bytes, but never inside a UTF-8 sequence: the text ends up on
// the status line and in JSON result files, where half a character would
// either show as garbage or make the writer refuse the whole document.
std::string Excerpt(std::string text, size_t limit) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.size() <= limit) return text;
    size_t cut = limit;
    const auto continuation = [&](size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    if (continuation(cut)) {
        // Step back to the lead byte of the cut sequence and drop it too.
        size_t lead = cut;
        while (lead > 0 && lead > cut - 4 && continuation(lead)) --lead;
        if (static_cast<unsigned char>(text[lead]) >= 0xC0) cut = lead;
    }
    text.resize(cut);
    return text;
}

}  // namespace

const char* const kRateLimitedText = "HTTP 429 \u2013 WhatsOnChain is rate-limiting. Wait a few seconds and try again.";

std::string DescribeHttpFailure(long status, const std::string& body) {
    if (status == 429) return kRateLimitedText;
    const std::string head = "HTTP " + std::to_string(status);
    if (body.empty() || LooksLikeHtml(body)) return head;
    return head + " \u2013 " + Excerpt(body, kExcerptBytes);
}

}  // namespace net
