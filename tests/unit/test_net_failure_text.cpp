// The status-line texts of failed wallet requests and the back-off pauses.
#include <gtest/gtest.h>

#include <chrono>

#include "net/backoff.h"
#include "net/describe_failure.h"

namespace {

const std::string kDash = "\xE2\x80\x93";  // U+2013, spelled as bytes so the test does not lean on the source charset

// 429 always gives the fixed rate-limit text, whatever the body; a body containing HTML anywhere,
// in any case and even after leading blank lines, is reduced to the status; other bodies lose
// trailing whitespace but keep leading spaces and are cut to 120 bytes.
TEST(DescribeHttpFailure, TextsByStatusAndBody) {
    const std::string longBody(300, 'x');
    const struct {
        long status;
        std::string body;
        std::string expected;
    } cases[] = {
        {429, "", "HTTP 429 " + kDash + " WhatsOnChain is rate-limiting. Wait a few seconds and try again."},
        {429, "{\"error\":\"slow down\"}",
         "HTTP 429 " + kDash + " WhatsOnChain is rate-limiting. Wait a few seconds and try again."},
        {404, "<html><body>Not Found</body></html>", "HTTP 404"},
        {500, "oops <HTML> inside", "HTTP 500"},
        {503, "\n<!DOCTYPE html><title>down</title>", "HTTP 503"},
        {502, "", "HTTP 502"},
        {404, "{\"error\":\"unknown txid\"}\n", "HTTP 404 " + kDash + " {\"error\":\"unknown txid\"}"},
        {400, "Missing inputs \r\n \n", "HTTP 400 " + kDash + " Missing inputs"},
        {400, "  lead kept", "HTTP 400 " + kDash + "   lead kept"},
        {400, longBody + "\r\n", "HTTP 400 " + kDash + " " + longBody.substr(0, 120)},
        {400, std::string(120, 'y'), "HTTP 400 " + kDash + " " + std::string(120, 'y')},
        // A cut inside a two-byte character drops the whole character.
        {400, std::string(119, 'z') + "\xC3\xA9" + "tail", "HTTP 400 " + kDash + " " + std::string(119, 'z')},
        {400, std::string(118, 'z') + "\xC3\xA9" + "tail",
         "HTTP 400 " + kDash + " " + std::string(118, 'z') + "\xC3\xA9"},
    };
    // Cut at byte 120: with 119 'z' the two-byte character would be split, so only the 119 'z' are
    // kept; with 118 'z' the character ends exactly at byte 120 and is kept whole.
    for (const auto& c : cases) {
        EXPECT_EQ(net::DescribeHttpFailure(c.status, c.body), c.expected) << c.status << " " << c.body;
    }
    EXPECT_EQ(std::string(net::kRateLimitedText), net::DescribeHttpFailure(429, ""));
}

TEST(Backoff, PausesDoubleFrom400Milliseconds) {
    using std::chrono::milliseconds;
    // The pause for attempt k is 400 ms × 2^(k − 1): 1 → 400, 4 → 3200.
    EXPECT_EQ(net::BackoffPause(1), milliseconds(400));
    EXPECT_EQ(net::BackoffPause(2), milliseconds(800));
    EXPECT_EQ(net::BackoffPause(3), milliseconds(1600));
    EXPECT_EQ(net::BackoffPause(4), milliseconds(3200));
}

TEST(Backoff, SleepLastsAtLeastThePause) {
    const auto start = std::chrono::steady_clock::now();
    // Measured on the steady clock, so a change of wall-clock time cannot make the sleep look
    // longer or shorter.
    net::SleepUntilElapsed(std::chrono::milliseconds(120));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
}

}  // namespace
