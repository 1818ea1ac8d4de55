// Platform host pinning: which URLs are pinned, and a host name that no
// resolver knows reaching the local server through the pin and the profile's CA.
#include <gtest/gtest.h>

#include <memory>

#include "net/fetch.h"
#include "net/pin.h"
#include "net/wallet_http.h"
#include "tests/unit/net_tls_server.h"

namespace {

using nettest::kFakeHost;

// Walks the linked list into strings; a null list gives an empty vector.
std::vector<std::string> Entries(const curl_slist* list) {
    std::vector<std::string> entries;
    for (; list; list = list->next) entries.push_back(list->data);
    return entries;
}

// The handle is released by curl_easy_cleanup when the unique_ptr goes; the list PinPlatformHost
// returns belongs to the caller and is freed here after copying.
std::vector<std::string> PinnedEntries(const std::string& url) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    curl_slist* list = net::PinPlatformHost(handle.get(), url);
    std::vector<std::string> entries = Entries(list);
    curl_slist_free_all(list);
    return entries;
}

TEST(PinPlatformHost, PinsOnlyUrlsOnThePlatformHost) {
    config::SetConfig(nettest::TestConfig("arcade.orbweave.test", 8443, ""));
    const std::vector<std::string> both = {"arcade.orbweave.test:8443:127.0.0.1",
                                           "www.arcade.orbweave.test:8443:127.0.0.1"};
    const struct {
        std::string url;
        bool pinned;
    } cases[] = {
        {"https://arcade.orbweave.test:8443/api/bsvalias/id/ann@arcade.orbweave.test", true},
        {"https://www.arcade.orbweave.test:8443/download/wyrmstrike", true},
        {"https://localhost:8443/v1/bsv/main/address/1abc/unspent", false},
        {"https://ARCADE.ORBWEAVE.TEST:8443/oi/submit", false},
        {"arcade.orbweave.tes", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PinnedEntries(c.url), c.pinned ? both : std::vector<std::string>{}) << c.url;
    }

    config::Config mainnet = nettest::TestConfig("arcade.orbweave.test", 443, "");
    // A configured platform address replaces the loopback target in both entries.
    mainnet.platformAddress = "203.0.113.7";
    config::SetConfig(mainnet);
    EXPECT_EQ(
        PinnedEntries("https://arcade.orbweave.test/oi/submit"),
        (std::vector<std::string>{"arcade.orbweave.test:443:203.0.113.7", "www.arcade.orbweave.test:443:203.0.113.7"}));

    // An unconfigured host would otherwise match, and misdirect, every URL.
    config::SetConfig(nettest::TestConfig("", 443, ""));
    EXPECT_TRUE(PinnedEntries("https://localhost:8443/v1/tx").empty());
}

TEST(PinPlatformHost, AnUnresolvableHostReachesTheLocalServer) {
    nettest::TlsTestServer server(nettest::CertFolder("wide"));
    config::SetConfig(nettest::TestConfig(kFakeHost, server.port(), nettest::TrustedCa()));
    server.Script("/oi/oracle/wyrmstrike/txids", {{200, "{\"txids\":[]}"}});
    server.Script("/download/wyrmstrike", {{200, "Version 0.001", "text/html"}});
    server.Script("/api/bsvalias/id/ann@" + kFakeHost, {{200, "{\"pubkey\":\"02ab\"}"}});
    const std::string port = ":" + std::to_string(server.port());

    EXPECT_EQ(net::FetchJson("https://" + kFakeHost + port + "/oi/oracle/wyrmstrike/txids?limit=2000&offset=0"),
              nlohmann::json({{"txids", nlohmann::json::array()}}));
    EXPECT_EQ(net::FetchText("https://www." + kFakeHost + port + "/download/wyrmstrike"), "Version 0.001");
    const net::HttpReply get = net::HttpGet("https://" + kFakeHost + port + "/oi/oracle/wyrmstrike/txids", 10);
    EXPECT_TRUE(get.ok) << get.error;
    EXPECT_EQ(net::FetchIdentityJson("https://" + kFakeHost + port + "/api/bsvalias/id/ann@" + kFakeHost),
              nlohmann::json({{"pubkey", "02ab"}}));
}

TEST(PinPlatformHost, WithoutTheProfileCaThePinnedHostIsNotTrusted) {
    nettest::TlsTestServer server(nettest::CertFolder("wide"));
    // The CA file does not exist, so the pinned host's certificate cannot be verified.
    config::SetConfig(nettest::TestConfig(kFakeHost, server.port(), nettest::CertFolder("wide") + "/absent.pem"));
    server.Script("/oi/submit", {{200, "{}"}});
    const std::string url = "https://" + kFakeHost + ":" + std::to_string(server.port()) + "/oi/submit";
    EXPECT_EQ(net::FetchJson(url), std::nullopt);
    EXPECT_EQ(net::HttpPostJson(url, "{}", 5, 1).error, curl_easy_strerror(CURLE_PEER_FAILED_VERIFICATION));
    // Verification fails during the handshake, before any HTTP request is sent, so the server
    // records nothing.
    EXPECT_TRUE(server.Seen("/oi/submit").empty());
}

}  // namespace
