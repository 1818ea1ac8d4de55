// The wallet's requests against a local TLS server: 429 back-off, error texts,
// POST attempts and the local-host rule of LocalHttpGet.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>

#include "net/backoff.h"
#include "net/describe_failure.h"
#include "net/wallet_http.h"
#include "tests/unit/net_tls_server.h"

namespace {

using nettest::Answer;
using nettest::kFakeHost;

// The back-off hook may be called away from the test's own thread, so sleeps is only touched under
// sleepsMutex.
std::mutex sleepsMutex;
std::vector<long> sleeps;

// Installed through SetBackoffSleep: it records each pause in milliseconds instead of waiting, so
// retries run at once and their pauses can be checked.
void RecordSleep(std::chrono::milliseconds pause) {
    std::lock_guard<std::mutex> lock(sleepsMutex);
    sleeps.push_back(static_cast<long>(pause.count()));
}

std::vector<long> RecordedSleeps() {
    std::lock_guard<std::mutex> lock(sleepsMutex);
    return sleeps;
}

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
    // Binding with port 0 lets the kernel choose a free port; getsockname reads it back, and after
    // close nothing listens there, so connecting to it is refused.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

class WalletHttp : public ::testing::Test {
protected:
    // The recorded pauses are cleared so each test sees only its own; TearDown passes nullptr to
    // restore the real sleep for later tests.
    void SetUp() override {
        {
            std::lock_guard<std::mutex> lock(sleepsMutex);
            sleeps.clear();
        }
        net::SetBackoffSleep(RecordSleep);
        config::SetConfig(nettest::TestConfig(kFakeHost, server.port(), nettest::TrustedCa()));
    }
    void TearDown() override { net::SetBackoffSleep(nullptr); }

    nettest::TlsTestServer server{nettest::CertFolder("wide")};
};

// One first request plus three retries makes four requests, with pauses BackoffPause(1..3) = 400,
// 800, 1600; the last reply keeps status 429 and gives the rate-limit text.
TEST_F(WalletHttp, GetBacksOffThreeTimesThenGivesTheRateLimitText) {
    server.Script("/v1/bsv/main/address/a/unspent", {{429, "{\"error\":\"rate\"}"}});
    const net::HttpReply reply = net::HttpGet(server.LocalUrl("/v1/bsv/main/address/a/unspent"), 10);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.status, 429);
    EXPECT_EQ(reply.error, net::kRateLimitedText);
    EXPECT_EQ(RecordedSleeps(), (std::vector<long>{400, 800, 1600}));
    EXPECT_EQ(server.Seen("/v1/bsv/main/address/a/unspent").size(), 4u);
}

TEST_F(WalletHttp, GetSucceedsAfterOneRateLimitedAnswer) {
    // Scripted answers are served in order, so the second request gets the 200 after a single 400
    // ms pause.
    server.Script("/list", {{429, ""}, {200, "[{\"tx_hash\":\"ab\"}]"}});
    const net::HttpReply reply = net::HttpGet(server.LocalUrl("/list"), 10);
    EXPECT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.body, "[{\"tx_hash\":\"ab\"}]");
    EXPECT_EQ(reply.error, "");
    EXPECT_EQ(RecordedSleeps(), (std::vector<long>{400}));
    EXPECT_EQ(server.Seen("/list").size(), 2u);
}

TEST_F(WalletHttp, GetBackOffReallyWaitsOnTheMonotonicClock) {
    // With the real sleep restored, three pauses must take at least 400 + 800 + 1600 = 2800 ms;
    // the 60-second bound catches a wait that never ends.
    net::SetBackoffSleep(nullptr);
    server.Script("/busy", {{429, ""}});
    const auto start = std::chrono::steady_clock::now();
    const net::HttpReply reply = net::HttpGet(server.LocalUrl("/busy"), 10);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(reply.error, net::kRateLimitedText);
    EXPECT_GE(elapsed, std::chrono::milliseconds(400 + 800 + 1600));
    EXPECT_LT(elapsed, std::chrono::seconds(60));
}

// Any error status other than 429 is reported at once, with the same text rules as
// DescribeHttpFailure, and never retried.
TEST_F(WalletHttp, GetErrorAnswersGiveOneLineWithoutRetry) {
    const std::string longBody(300, 'q');
    const struct {
        std::string path;
        Answer answer;
        std::string expected;
    } cases[] = {
        {"/html", {404, "<!DOCTYPE html><html><body>Not Found</body></html>", "text/html"}, "HTTP 404"},
        {"/json", {404, "{\"error\":\"not found\"}", "application/json"}, "HTTP 404 \u2013 {\"error\":\"not found\"}"},
        {"/long", {400, longBody + "\r\n", "text/plain"}, "HTTP 400 \u2013 " + longBody.substr(0, 120)},
        {"/empty", {502, "", "text/plain"}, "HTTP 502"},
    };
    for (const auto& c : cases) {
        server.Script(c.path, {c.answer});
        const net::HttpReply reply = net::HttpGet(server.LocalUrl(c.path), 10);
        EXPECT_FALSE(reply.ok) << c.path;
        EXPECT_EQ(reply.error, c.expected) << c.path;
        EXPECT_EQ(reply.status, c.answer.status) << c.path;
        EXPECT_EQ(server.Seen(c.path).size(), 1u) << c.path;
    }
    EXPECT_TRUE(RecordedSleeps().empty());
}

TEST_F(WalletHttp, AReplyOverItsLimitFailsWithTheLimitInItsText) {
    const std::string body(1000, 'x');
    server.Script("/tx", {{200, body, "text/plain"}});
    const std::string url = server.LocalUrl("/tx");
    const net::HttpReply within = net::HttpGet(url, 10, body.size());
    EXPECT_TRUE(within.ok);
    EXPECT_EQ(within.body, body);
    // Over the limit, the body is dropped entirely and the error, built by TooLargeText, states
    // the limit: 1000 − 1 = 999.
    const net::HttpReply over = net::HttpGet(url, 10, body.size() - 1);
    EXPECT_FALSE(over.ok);
    EXPECT_TRUE(over.body.empty());
    EXPECT_EQ(over.error, net::TooLargeText(url, body.size() - 1));
    EXPECT_NE(over.error.find("is larger than 999 bytes"), std::string::npos) << over.error;
    EXPECT_TRUE(RecordedSleeps().empty());
}

// The wallet sends its own agent string, different from the game's, and follows the 302 to /here.
TEST_F(WalletHttp, GetSendsTheWalletAgentAndFollowsRedirects) {
    server.Script("/moved", {{302, "", "text/plain", "/here"}});
    server.Script("/here", {{200, "\"0123\""}});
    const net::HttpReply reply = net::HttpGet(server.LocalUrl("/moved"), 10);
    EXPECT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.body, "\"0123\"");
    ASSERT_EQ(server.Seen("/here").size(), 1u);
    EXPECT_EQ(server.Seen("/here")[0].userAgent, "Orbweave-Satchel/0.1");
}

// A failed transfer gives curl's own error text and is not retried, not even by a POST allowed
// four attempts.
TEST_F(WalletHttp, FailedTransferGivesLibcurlsTextAndNoRetry) {
    const net::HttpReply get = net::HttpGet("https://127.0.0.1:" + std::to_string(ClosedPort()) + "/x", 5);
    EXPECT_FALSE(get.ok);
    EXPECT_EQ(get.error, curl_easy_strerror(CURLE_COULDNT_CONNECT));
    const net::HttpReply post =
        net::HttpPostJson("https://127.0.0.1:" + std::to_string(ClosedPort()) + "/x", "{}", 5, 4);
    EXPECT_EQ(post.error, curl_easy_strerror(CURLE_COULDNT_CONNECT));
    EXPECT_TRUE(RecordedSleeps().empty());
}

// Attempts below one still send once; each further attempt after a 429 adds the next pause (4
// attempts → 400, 800, 1600), and a 200 ends the retries early.
TEST_F(WalletHttp, PostRetriesRateLimitedAnswersWhileAttemptsRemain) {
    const struct {
        int attempts;
        std::vector<Answer> script;
        bool ok;
        std::vector<long> sleeps;
        size_t requests;
    } cases[] = {
        {1, {{429, ""}}, false, {}, 1},
        {0, {{429, ""}}, false, {}, 1},  // fewer than one attempt still sends once
        {2, {{429, ""}}, false, {400}, 2},
        {4, {{429, ""}}, false, {400, 800, 1600}, 4},
        {4, {{429, ""}, {429, ""}, {200, "{\"txid\":\"ab\"}"}}, true, {400, 800}, 3},
    };
    int round = 0;
    for (const auto& c : cases) {
        // Each case gets its own path and an empty pause list, so neither scripts nor counts carry
        // over from the case before.
        const std::string path = "/v1/tx/" + std::to_string(round++);
        {
            std::lock_guard<std::mutex> lock(sleepsMutex);
            sleeps.clear();
        }
        server.Script(path, c.script);
        const net::HttpReply reply = net::HttpPostJson(server.LocalUrl(path), "{\"rawTx\":\"00\"}", 10, c.attempts);
        EXPECT_EQ(reply.ok, c.ok) << path;
        EXPECT_EQ(reply.error, c.ok ? "" : net::kRateLimitedText) << path;
        EXPECT_EQ(RecordedSleeps(), c.sleeps) << path;
        EXPECT_EQ(server.Seen(path).size(), c.requests) << path;
    }
}

// The JSON goes out byte for byte, UTF-8 included, as application/json; a POST does not follow
// redirects, so the 307 is reported by its status alone and /elsewhere is never asked.
TEST_F(WalletHttp, PostSendsTheJsonUnchangedAndDoesNotFollowRedirects) {
    const std::string body = "{\"txhex\":\"0100\",\"note\":\"caf\xC3\xA9\"}";
    server.Script("/oi/submit", {{200, "{\"ok\":true}"}});
    const net::HttpReply reply = net::HttpPostJson(server.LocalUrl("/oi/submit"), body, 2, 1);
    EXPECT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.body, "{\"ok\":true}");
    const std::vector<nettest::SeenRequest> seen = server.Seen("/oi/submit");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, body);
    EXPECT_EQ(seen[0].contentType, "application/json");
    EXPECT_EQ(seen[0].userAgent, "Orbweave-Satchel/0.1");

    server.Script("/claim", {{307, "", "text/plain", "/elsewhere"}});
    const net::HttpReply moved = net::HttpPostJson(server.LocalUrl("/claim"), "{}", 5, 1);
    EXPECT_FALSE(moved.ok);
    EXPECT_EQ(moved.error, "HTTP 307");
    EXPECT_TRUE(server.Seen("/elsewhere").empty());
}

// LocalHttpGet skips TLS verification only for https://localhost and
// https://127.0.0.1; every other name, however close, is verified.
TEST(LocalHttpGet, SkipsVerificationOnlyForTheLocalHostNames) {
    // The recording sleep is installed so any retry would show up, even though none is expected
    // here.
    net::SetBackoffSleep(RecordSleep);
    nettest::TlsTestServer wide(nettest::CertFolder("wide"));
    nettest::TlsTestServer narrow(nettest::CertFolder("narrow"));
    nettest::TlsTestServer stranger(nettest::CertFolder("stranger"));
    // Three servers with certificates from three folders, each answering the same path the same
    // way, so only TLS verification decides the outcome.
    for (nettest::TlsTestServer* s : {&wide, &narrow, &stranger})
        s->Script("/api/paymail/quota/02ab", {{200, "{\"role\":\"player\"}"}});
    const std::string path = "/api/paymail/quota/02ab";
    const std::string refused = curl_easy_strerror(CURLE_PEER_FAILED_VERIFICATION);
    const struct {
        std::string what;
        const nettest::TlsTestServer* server;
        std::string host;     // the configured platform host, pinned to 127.0.0.1
        std::string caFile;   // trusted by verified requests
        std::string urlHost;  // as written in the URL
        std::string error;    // "" for success
    } cases[] = {
        {"localhost, CA not trusted", &wide, kFakeHost, "", "localhost", ""},
        {"127.0.0.1, CA not trusted", &wide, kFakeHost, "", "127.0.0.1", ""},
        {"localhost, foreign CA", &stranger, kFakeHost, nettest::TrustedCa(), "localhost", ""},
        {"covered name, trusted CA", &wide, kFakeHost, nettest::TrustedCa(), kFakeHost, ""},
        {"name not on the certificate", &narrow, kFakeHost, nettest::TrustedCa(), kFakeHost, refused},
        {"covered name, foreign CA", &stranger, kFakeHost, nettest::TrustedCa(), kFakeHost, refused},
        {"a name that only starts with localhost", &narrow, "localhost.pinned.invalid", nettest::TrustedCa(),
         "localhost.pinned.invalid", refused},
        {"localhost as user name", &narrow, kFakeHost, nettest::TrustedCa(), "localhost@" + kFakeHost, refused},
    };
    for (const auto& c : cases) {
        // Each case pins its host to loopback on its server's port and trusts its own CA file,
        // which is empty for the first two.
        config::SetConfig(nettest::TestConfig(c.host, c.server->port(), c.caFile));
        // In "localhost@" + kFakeHost, localhost is only the user-name part of the URL, so the
        // host really contacted is kFakeHost and verification applies.
        const std::string url = "https://" + c.urlHost + ":" + std::to_string(c.server->port()) + path;
        const net::HttpReply reply = net::LocalHttpGet(url);
        EXPECT_EQ(reply.ok, c.error.empty()) << c.what;
        EXPECT_EQ(reply.error, c.error) << c.what;
        if (reply.ok) {
            EXPECT_EQ(reply.body, "{\"role\":\"player\"}") << c.what;
        }
    }
    net::SetBackoffSleep(nullptr);
}

TEST(LocalHttpGet, ErrorStatusIsNumberOnlyWithoutRetryOrAgent) {
    net::SetBackoffSleep(RecordSleep);
    nettest::TlsTestServer server(nettest::CertFolder("wide"));
    config::SetConfig(nettest::TestConfig(kFakeHost, server.port(), ""));
    server.Script("/missing", {{404, "{\"error\":\"no such key\"}"}});
    server.Script("/busy", {{429, "{\"error\":\"rate\"}"}});
    // LocalHttpGet reports only the status number, even for a JSON body, and even 429 is not
    // retried.
    EXPECT_EQ(net::LocalHttpGet(server.LocalUrl("/missing")).error, "HTTP 404");
    EXPECT_EQ(net::LocalHttpGet(server.LocalUrl("/busy")).error, "HTTP 429");
    EXPECT_EQ(server.Seen("/busy").size(), 1u);
    // LocalHttpGet sends no User-Agent header.
    EXPECT_FALSE(server.Seen("/missing").at(0).hasUserAgent);
    // Restores the real sleep, as this test has no fixture TearDown to do it.
    net::SetBackoffSleep(nullptr);
}

}  // namespace
