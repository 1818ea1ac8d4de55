/*
 * Wallet HTTP calls built on PerformRequest. Each attempt's Transfer is judged into an HttpReply,
 * and GET and JSON POST are repeated on HTTP 429 with the doubling pauses from backoff.h.
 * LocalHttpGet makes a single attempt and turns TLS verification off only for https URLs on the
 * exact local host names.
 */
#include "net/wallet_http.h"

#include <algorithm>
#include <memory>

#include "net/backoff.h"
#include "net/describe_failure.h"
#include "net/request.h"

namespace net {
namespace {

constexpr const char* kWalletUserAgent = "Orbweave-Satchel/0.1";
constexpr int kGetAttempts = 4;
constexpr long kConnectTimeoutSeconds = 8;
constexpr long kMaxRedirects = 5;
constexpr long kLocalTimeoutSeconds = 12;

// One attempt's outcome, with the "retry after a pause" case kept apart.
enum class Verdict { Done, RateLimited };

// Resets every reply field on each call because the same HttpReply is reused across attempts. The
// checks run in order, so a cut-off reply reports the size text even when libcurl also returned an
// error.
Verdict Judge(const std::string& url, const RequestOptions& options, const Transfer& transfer, HttpReply* reply) {
    reply->status = transfer.status;
    reply->body = transfer.body;
    reply->error.clear();
    reply->ok = false;
    reply->unanswered = false;
    if (!transfer.created) {
        reply->error = kCurlInitFailed;
    } else if (transfer.tooLarge) {
        reply->error = TooLargeText(url, options.maxBytes);
    } else if (transfer.result != CURLE_OK) {
        reply->error = curl_easy_strerror(transfer.result);
        // Marks a request that went out but got no status, so a POST may have been acted on
        // without any reply.
        reply->unanswered = transfer.requestSent && transfer.status == 0;
    } else if (transfer.status == 429) {
        reply->error = DescribeHttpFailure(transfer.status, transfer.body);
        return Verdict::RateLimited;
    } else if (IsSuccessStatus(transfer.status)) {
        reply->ok = true;
    } else {
        reply->error = DescribeHttpFailure(transfer.status, transfer.body);
    }
    return Verdict::Done;
}

// Sends until an answer other than 429 arrives or `attempts` are used up,
// pausing 400 ms, 800 ms, ... after each 429.
HttpReply SendWithBackoff(const std::string& url, const RequestOptions& options, int attempts) {
    HttpReply reply;
    // With 4 attempts, a run of 429s sleeps 400, 800 and 1600 ms, then returns the fourth 429
    // reply as judged.
    for (int attempt = 1;; ++attempt) {
        const Verdict verdict = Judge(url, options, PerformRequest(url, options), &reply);
        if (verdict == Verdict::Done || attempt >= attempts) return reply;
        BackoffSleep(BackoffPause(attempt));
    }
}

// Only the exact local host names turn verification off; a prefix test would
// also accept "https://localhost.example.net" or "https://localhost@example.net".
bool IsLocalHttps(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    // A URL libcurl cannot parse counts as not local, so verification stays on.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    char* scheme = nullptr;
    char* host = nullptr;
    bool local = false;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        const std::string h = host;
        // The host match is exact; any other loopback spelling such as [::1] keeps verification
        // on.
        local = std::string(scheme) == "https" && (h == "localhost" || h == "127.0.0.1");
    }
    curl_free(scheme);
    curl_free(host);
    return local;
}

}  // namespace

HttpReply HttpGet(const std::string& url, long timeoutSeconds, size_t maxBytes) {
    RequestOptions options;
    options.maxBytes = maxBytes;
    options.connectTimeoutSeconds = kConnectTimeoutSeconds;
    options.timeoutSeconds = timeoutSeconds;
    // NOSIGNAL stops libcurl from using signals for its timeouts, which is required when it is
    // called from several threads.
    options.noSignal = true;
    options.followRedirects = true;
    options.maxRedirects = kMaxRedirects;
    options.userAgent = kWalletUserAgent;
    return SendWithBackoff(url, options, kGetAttempts);
}

HttpReply HttpPostJson(const std::string& url, const std::string& jsonBody, long timeoutSeconds, int attempts,
                       size_t maxBytes) {
    RequestOptions options;
    options.maxBytes = maxBytes;
    options.jsonBody = &jsonBody;
    options.timeoutSeconds = timeoutSeconds;
    options.connectTimeoutSeconds = kConnectTimeoutSeconds;
    options.userAgent = kWalletUserAgent;
    // POSTs neither follow redirects nor set noSignal; an attempts value below 1 still sends once.
    return SendWithBackoff(url, options, std::max(attempts, 1));
}

HttpReply LocalHttpGet(const std::string& url) {
    RequestOptions options;
    options.timeoutSeconds = kLocalTimeoutSeconds;
    options.followRedirects = true;
    // Uses the default 4 MB limit and no user agent. An HTTP error gives only "HTTP " plus the
    // status, with no body excerpt and no retry on 429.
    options.verifyTls = !IsLocalHttps(url);
    const Transfer transfer = PerformRequest(url, options);
    HttpReply reply;
    reply.status = transfer.status;
    reply.body = transfer.body;
    if (!transfer.created) {
        reply.error = kCurlInitFailed;
    } else if (transfer.tooLarge) {
        reply.error = TooLargeText(url, options.maxBytes);
    } else if (transfer.result != CURLE_OK) {
        reply.error = curl_easy_strerror(transfer.result);
    } else if (IsSuccessStatus(transfer.status)) {
        reply.ok = true;
    } else {
        reply.error = "HTTP " + std::to_string(transfer.status);
    }
    return reply;
}

}  // namespace net
