// The game's requests against a local TLS server: what counts as a usable
// reply for FetchJson, FetchText and FetchIdentityJson.
#include <gtest/gtest.h>

#include "net/fetch.h"
#include "tests/unit/net_tls_server.h"

namespace {

using nettest::Answer;

class Fetch : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before every test: points the configuration at the fake platform host on this
        // server's port, trusting the test CA.
        config::SetConfig(nettest::TestConfig(nettest::kFakeHost, server.port(), nettest::TrustedCa()));
    }
    // Scripts one answer on a fresh path and returns its URL.
    std::string Serve(const Answer& answer) {
        // served only counts up, so no two calls share a path and each path's script holds exactly
        // one answer.
        const std::string path = "/doc/" + std::to_string(++served);
        server.Script(path, {answer});
        return server.LocalUrl(path);
    }

    nettest::TlsTestServer server{nettest::CertFolder("wide")};
    int served = 0;
};

TEST_F(Fetch, JsonWantsAnObjectOrArrayFromASuccessfulReply) {
    const struct {
        Answer answer;
        bool json;          // FetchJson accepts
        bool identityJson;  // FetchIdentityJson accepts
    } cases[] = {
        {{200, "{\"txids\":[\"ab\"]}"}, true, true},
        {{200, "[1,2,3]"}, true, true},
        {{200, "\"just a string\""}, false, true},
        {{200, "42"}, false, true},
        {{200, "null"}, false, true},
        {{200, ""}, false, false},
        {{200, "{\"broken\":"}, false, false},
        {{201, "{\"created\":true}"}, true, false},
        {{404, "{\"error\":\"not found\"}"}, false, false},
        {{500, "[]"}, false, false},
    };
    // FetchJson wants an object or array and takes 201 as well as 200; FetchIdentityJson takes any
    // JSON value, scalars and null included, but only with status 200; both refuse an empty or
    // broken body.
    for (const auto& c : cases) {
        const std::optional<nlohmann::json> json = net::FetchJson(Serve(c.answer));
        EXPECT_EQ(json.has_value(), c.json) << c.answer.status << " " << c.answer.body;
        if (json) {
            // An accepted reply is handed back as the parsed body, unchanged.
            EXPECT_EQ(*json, nlohmann::json::parse(c.answer.body));
        }
        const std::optional<nlohmann::json> identity = net::FetchIdentityJson(Serve(c.answer));
        EXPECT_EQ(identity.has_value(), c.identityJson) << c.answer.status << " " << c.answer.body;
        if (identity) {
            EXPECT_EQ(*identity, nlohmann::json::parse(c.answer.body));
        }
    }
}

TEST_F(Fetch, TextKeepsEveryByteOfANonEmptySuccessfulReply) {
    // Built with an explicit length of 16, so the embedded NUL bytes stay in the string and must
    // come back too.
    const std::string image("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const std::string page = "<html><body>Current build ... Version 0.001</body></html>";
    EXPECT_EQ(net::FetchText(Serve({200, image, "image/png"})), image);
    EXPECT_EQ(net::FetchText(Serve({200, page, "text/html"})), page);
    // An empty 200 counts as no reply, just like an error status.
    EXPECT_EQ(net::FetchText(Serve({200, "", "text/html"})), std::nullopt);
    EXPECT_EQ(net::FetchText(Serve({503, "<html>down</html>", "text/html"})), std::nullopt);
}

TEST_F(Fetch, AReplyOverItsLimitFails) {
    const std::string list = R"({"txids":["ab","cd"]})";
    // The limit is inclusive: a body of exactly the limit passes, and one byte less fails.
    EXPECT_EQ(net::FetchText(Serve({200, list}), list.size()), list);
    EXPECT_EQ(net::FetchText(Serve({200, list}), list.size() - 1), std::nullopt);
    EXPECT_TRUE(net::FetchJson(Serve({200, list}), list.size()));
    EXPECT_EQ(net::FetchJson(Serve({200, list}), list.size() - 1), std::nullopt);
    // Cut off, the reply is no answer at all: not a 200 to be read as "nothing there".
    EXPECT_EQ(net::FetchJsonReply(Serve({200, list}), list.size() - 1).status, 0);
}

TEST_F(Fetch, GameRequestsNameTheGameAndTheIdentityLookUpNoAgent) {
    server.Script("/json", {{200, "{}"}});
    server.Script("/text", {{200, "x", "text/plain"}});
    server.Script("/id", {{200, "{}"}});
    ASSERT_TRUE(net::FetchJson(server.LocalUrl("/json")));
    ASSERT_TRUE(net::FetchText(server.LocalUrl("/text")));
    ASSERT_TRUE(net::FetchIdentityJson(server.LocalUrl("/id")));
    // Game requests carry the game's own agent string, while the identity lookup sends no
    // User-Agent header at all.
    EXPECT_EQ(server.Seen("/json").at(0).userAgent, "Wyrmstrike/1");
    EXPECT_EQ(server.Seen("/text").at(0).userAgent, "Wyrmstrike/1");
    EXPECT_FALSE(server.Seen("/id").at(0).hasUserAgent);
}

TEST_F(Fetch, RedirectsAreFollowedButNeverToPlainHttp) {
    const std::string target = server.LocalUrl("/target");
    server.Script("/target", {{200, "{\"here\":true}"}});
    // A relative Location is resolved against the server and followed; a redirect to plain http is
    // refused without fetching, which is why /target is seen only once.
    server.Script("/moved", {{301, "", "text/plain", "/target"}});
    server.Script("/downgrade",
                  {{302, "", "text/plain", "http://localhost:" + std::to_string(server.port()) + "/target"}});
    EXPECT_EQ(net::FetchJson(server.LocalUrl("/moved")), nlohmann::json({{"here", true}}));
    EXPECT_EQ(net::FetchJson(server.LocalUrl("/downgrade")), std::nullopt);
    EXPECT_EQ(server.Seen("/target").size(), 1u);
}

}  // namespace
