/*
 * Runs one blocking libcurl transfer per call. An EasyHandle owns the handle and its header and
 * resolve lists, options become setopt calls, and AppendBody collects the reply into the Transfer
 * up to maxBytes. After perform, the status and request size are read back before the handle is
 * released, and the body of an oversized reply is cleared.
 */
#include "net/request.h"

#include "net/pin.h"

#include <algorithm>

namespace net {
namespace {

// Write-callback context that points into the Transfer being filled; it lives on PerformRequest's
// stack for the length of the perform call.
struct BodySink {
    std::string* body;
    size_t maxBytes;
    bool* tooLarge;
};

// Appends every block up to the limit. libcurl's own size option stops a
// reply that announces its length; this stops one that does not (chunked,
// or a length that lies). Claiming less than the block ends the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    BodySink* sink = static_cast<BodySink*>(user);
    const size_t block = size * count;
    // The room left is maxBytes minus the body so far, floored at zero. With a limit of 100 and 90
    // bytes stored, a 10-byte block is taken and an 11-byte one ends the transfer.
    if (block > sink->maxBytes - std::min(sink->maxBytes, sink->body->size())) {
        *sink->tooLarge = true;
        return 0;
    }
    sink->body->append(data, block);
    return block;
}

// Returns the text between "://" (or the start) and the first /, ? or #. A URL with no path gives
// the rest, including any port or user info.
std::string HostOf(const std::string& url) {
    const size_t start = url.find("://");
    const size_t from = start == std::string::npos ? 0 : start + 3;
    const size_t end = url.find_first_of("/?#", from);
    return url.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

struct EasyHandle {
    // May be null; PerformRequest then returns with created false, and the destructor skips
    // cleanup.
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    curl_slist* resolve = nullptr;
    EasyHandle() = default;
    EasyHandle(const EasyHandle&) = delete;
    EasyHandle& operator=(const EasyHandle&) = delete;
    ~EasyHandle() {
        if (curl) curl_easy_cleanup(curl);
        // The lists are freed after the handle that refers to them; curl_slist_free_all accepts
        // null.
        curl_slist_free_all(resolve);
        curl_slist_free_all(headers);
    }
};

}  // namespace

const char* const kCurlInitFailed = "curl init failed";

std::string TooLargeText(const std::string& url, size_t maxBytes) {
    return "the reply from " + HostOf(url) + " is larger than " + std::to_string(maxBytes) +
           " bytes, more than such an answer can be; the service may be broken, try again later";
}

Transfer PerformRequest(const std::string& url, const RequestOptions& options) {
    Transfer transfer;
    EasyHandle easy;
    CURL* curl = easy.curl;
    if (!curl) return transfer;
    transfer.created = true;

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (options.jsonBody) {
        easy.headers = curl_slist_append(nullptr, "Content-Type: application/json");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, easy.headers);
        // POSTFIELDS does not copy the data, so jsonBody must stay alive until perform returns.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, options.jsonBody->c_str());
    }
    BodySink sink{&transfer.body, options.maxBytes, &transfer.tooLarge};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // Lets libcurl refuse a reply whose announced length is too large; it then fails with
    // CURLE_FILESIZE_EXCEEDED, which is caught below.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.timeoutSeconds);
    if (options.connectTimeoutSeconds > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    if (options.noSignal) curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (options.followRedirects) {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        if (options.maxRedirects >= 0) curl_easy_setopt(curl, CURLOPT_MAXREDIRS, options.maxRedirects);
        // A redirect must not downgrade a request to plain HTTP.
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    }
    if (options.userAgent) curl_easy_setopt(curl, CURLOPT_USERAGENT, options.userAgent);
    if (options.verifyTls) {
        TrustProfileCa(curl);
    } else {
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    // Stored in easy so the list is freed only after the transfer that uses it.
    easy.resolve = options.pin == Pin::IdentityHost ? PinIdentityHost(curl) : PinPlatformHost(curl, url);

    transfer.result = curl_easy_perform(curl);
    if (transfer.result == CURLE_FILESIZE_EXCEEDED) transfer.tooLarge = true;
    if (transfer.tooLarge) transfer.body.clear();
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.status);
    long requestBytes = 0;
    // A request size above zero means bytes went out, which lets callers tell a lost reply from a
    // request that never left.
    curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestBytes);
    transfer.requestSent = requestBytes > 0;
    return transfer;
}

}  // namespace net
