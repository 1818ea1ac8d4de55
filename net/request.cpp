#include "net/request.h"

#include "net/pin.h"

namespace net {
namespace {

// Appends every block and always claims all of it, so the callback never cuts
// a transfer short; image replies are collected the same way.
size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

struct EasyHandle {
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    curl_slist* resolve = nullptr;
    EasyHandle() = default;
    EasyHandle(const EasyHandle&) = delete;
    EasyHandle& operator=(const EasyHandle&) = delete;
    ~EasyHandle() {
        if (curl) curl_easy_cleanup(curl);
        curl_slist_free_all(resolve);
        curl_slist_free_all(headers);
    }
};

}  // namespace

const char* const kCurlInitFailed = "curl init failed";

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
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, options.jsonBody->c_str());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer.body);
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
    easy.resolve = options.pin == Pin::IdentityHost ? PinIdentityHost(curl) : PinPlatformHost(curl, url);

    transfer.result = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.status);
    long requestBytes = 0;
    curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestBytes);
    transfer.requestSent = requestBytes > 0;
    return transfer;
}

}  // namespace net
