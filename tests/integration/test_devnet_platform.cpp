// The platform host, ordinals content, the download page and faults of the
// devnet, through HTTPS as the game reaches them.
#include <gtest/gtest.h>

#include <chrono>

#include "base/bytes.h"
#include "config/config.h"
#include "devnet/directory.h"
#include "net/fetch.h"
#include "tests/integration/devnet_harness.h"
#include "tests/integration/test_coins.h"
#include "wallet/message_sign.h"
#include "wallet/script.h"

namespace devnet_test {
namespace {

// A claim body as the wallet sends it, signed in the identity signature's
// 64-byte form (the signed message's compact signature without its header).
nlohmann::json ClaimBody(const TestKey& key, const std::string& alias, int64_t ts, const std::string& avatar = "") {
    const std::string message =
        "QX-PAYMAIL-CLAIM|" + alias + "|" + key.publicKey + "|" + key.address + "|" + avatar + "|" + std::to_string(ts);
    base::Bytes compact = wallet::Base64Decode(wallet::MessageSign(key.privateKey, message));
    compact.erase(compact.begin());
    return {{"alias", alias},
            {"pubkey", key.publicKey},
            {"address", key.address},
            {"avatar", avatar},
            {"ts", ts},
            {"sig", wallet::Base64Encode(compact)}};
}

class DevnetPlatform : public ::testing::Test {
protected:
    void SetUp() override {
        const base::Result<void> started = devnet.Start({"--block-seconds", "0"});
        ASSERT_TRUE(started.ok()) << started.message();
    }

    Devnet devnet;
    TestKey alice = KeyFor("devnet test alice");
    TestKey mallory = KeyFor("devnet test mallory");
};

TEST_F(DevnetPlatform, ClaimsOwnAliasesAndFeedTheDirectory) {
    ASSERT_EQ(devnet.Post("/api/paymail/claim", ClaimBody(alice, "alice", 1000)).status, 200);

    // The game reaches the directory under the platform host's name, pinned
    // to this machine.
    const std::optional<nlohmann::json> entry =
        net::FetchIdentityJson(config::PlatformUrl("/api/bsvalias/id/alice@arcade.orbweave.test"));
    ASSERT_TRUE(entry);
    EXPECT_EQ((*entry)["pubkey"], alice.publicKey);
    EXPECT_EQ(devnet.Get("/api/bsvalias/id/Alice@ARCADE.orbweave.test").Json()["pubkey"], alice.publicKey);
    const std::string operatorHandle = config::GetConfig().operatorHandle;
    EXPECT_EQ(devnet.Get("/api/bsvalias/id/" + operatorHandle + "@arcade.orbweave.test").Json()["pubkey"],
              devnet::kOperatorPublicKey);

    nlohmann::json tampered = ClaimBody(alice, "alice", 1003);
    tampered["address"] = mallory.address;
    nlohmann::json badTs = ClaimBody(alice, "alice", 1004);
    badTs["ts"] = "1004";
    struct Case {
        const char* name;
        nlohmann::json body;
        int status;
        const char* error;
    };
    const Case cases[] = {
        {"another key", ClaimBody(mallory, "alice", 2000), 409, "alice@arcade.orbweave.test is already taken"},
        {"signed by another key",
         [&] {
             nlohmann::json body = ClaimBody(mallory, "eve", 2000);
             body["pubkey"] = alice.publicKey;
             return body;
         }(),
         401, "does not verify"},
        {"a member changed after signing", tampered, 401, "does not verify"},
        {"an older claim replayed", ClaimBody(alice, "alice", 999), 409, "newer claim"},
        {"upper case alias", ClaimBody(alice, "Alice", 1005), 400, "alias"},
        {"ts as text", badTs, 400, "ts"},
        {"the operator's alias", ClaimBody(mallory, operatorHandle, 2000), 409, "already taken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply reply = devnet.Post("/api/paymail/claim", c.body);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_NE(reply.Json().value("error", "").find(c.error), std::string::npos) << reply.body;
    }
    EXPECT_EQ(devnet.Get("/api/bsvalias/id/alice@arcade.orbweave.test").Json()["pubkey"], alice.publicKey);
    EXPECT_EQ(devnet.Get("/api/bsvalias/id/eve@arcade.orbweave.test").status, 404);
    EXPECT_EQ(devnet.Get("/api/bsvalias/id/alice@elsewhere.test").status, 404);

    // The same key renews, and its picture address reaches the profile.
    const Reply renewed = devnet.Post("/api/paymail/claim", ClaimBody(alice, "alice", 1010, "https://pics.test/a.png"));
    EXPECT_EQ(renewed.status, 200) << renewed.body;
    EXPECT_EQ(devnet.Get("/api/bsvalias/public-profile/alice@arcade.orbweave.test").Json()["avatar"],
              "https://pics.test/a.png");
}

TEST_F(DevnetPlatform, QuotaRoleAndFrozenState) {
    const TestKey collector = KeyFor("devnet test collector");
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(devnet.Post("/api/paymail/claim", ClaimBody(collector, "label" + std::to_string(i), 100)).status,
                  200);
    }
    const Reply over = devnet.Post("/api/paymail/claim", ClaimBody(collector, "label10", 100));
    EXPECT_EQ(over.status, 403);
    EXPECT_EQ(over.Json()["error"], "paymail quota reached (10 free labels per identity)");
    EXPECT_EQ(devnet.Get("/api/paymail/quota/" + collector.publicKey).Json()["role"], "default");

    ASSERT_EQ(devnet.Post("/devnet/identity", nlohmann::json{{"pubkey", collector.publicKey}, {"role", "dev"}}).status,
              200);
    EXPECT_EQ(devnet.Post("/api/paymail/claim", ClaimBody(collector, "label10", 100)).status, 200);
    EXPECT_EQ(devnet.Get("/api/paymail/quota/" + collector.publicKey).Json()["role"], "dev");
    EXPECT_EQ(devnet.Get(std::string("/api/paymail/quota/") + devnet::kOperatorPublicKey).Json()["role"], "operator");

    nlohmann::json status = devnet.Get("/api/paymail/identity/" + collector.publicKey).Json();
    EXPECT_EQ(status["frozen"], false);
    EXPECT_EQ(status["frozenNote"], "");
    ASSERT_EQ(devnet
                  .Post("/devnet/identity",
                        nlohmann::json{{"pubkey", collector.publicKey}, {"frozen", true}, {"note", "bot play"}})
                  .status,
              200);
    status = devnet.Get("/api/paymail/identity/" + collector.publicKey).Json();
    EXPECT_EQ(status["frozen"], true);
    EXPECT_EQ(status["frozenNote"], "bot play");
    EXPECT_EQ(status["aliases"].size(), 11u);
    EXPECT_EQ(devnet.Get("/api/paymail/quota/" + collector.publicKey).Json()["role"], "dev");  // kept
    EXPECT_EQ(devnet.Get("/api/paymail/identity/nothex").status, 400);
}

TEST_F(DevnetPlatform, ProfilePicturesAreServedAsContent) {
    ASSERT_EQ(devnet.Post("/api/paymail/claim", ClaimBody(alice, "alice", 1000)).status, 200);
    const base::Bytes picture = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 1,  2,  3,  4,  5,  6,  7,  8,  9,
                                 10,   11,  12,  13,  14,   15,   16,   17,   18, 19, 20, 21, 22, 23, 24, 25, 26};
    const Reply stored = devnet.Post("/devnet/avatar", nlohmann::json{{"alias", "alice"},
                                                                      {"content_type", "image/png"},
                                                                      {"data_base64", wallet::Base64Encode(picture)}});
    ASSERT_EQ(stored.status, 200) << stored.body;
    const std::string ord = stored.Json()["ord"];
    EXPECT_EQ(devnet.Get("/api/bsvalias/public-profile/alice@arcade.orbweave.test").Json()["ord"], ord);
    const std::optional<std::string> bytes = net::FetchText(config::GetConfig().ordinalsContentBase + ord);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, std::string(picture.begin(), picture.end()));
    EXPECT_EQ(devnet.Get("/content/" + std::string(64, '0') + "_0").status, 404);
}

TEST_F(DevnetPlatform, OracleListsRecordTransactionsNewestFirst) {
    const TestKey player = KeyFor("devnet test player");
    const std::string oracle = config::GetConfig().oracleAddress;
    const Reply funded = devnet.Post("/devnet/fund", nlohmann::json{{"address", player.address}, {"sats", 10000}});
    ASSERT_EQ(funded.status, 200);
    const std::string record = R"({"game":"wyrmstrike","type":"arcade_score"})";
    const base::Bytes data = wallet::DataOutputScript(base::Bytes(record.begin(), record.end()));

    std::vector<std::string> records;
    CoinRef coin{funded.Json()["txid"], 0, 10000};
    for (int i = 0; i < 3; ++i) {
        const int64_t change = coin.value - 1 - 300;
        const base::Bytes raw =
            SignedTransaction(player, {coin}, {PayTo(oracle, 1), {0, data}, PayTo(player.address, change)});
        const Reply reply = devnet.Post("/oi/submit", TxHexBody(raw));
        ASSERT_EQ(reply.status, 200) << reply.body;
        records.push_back(wallet::TransactionId(raw));
        coin = {records.back(), 2, change};
        if (i == 1) devnet.Post("/devnet/mine", std::string("{}"));
    }
    const nlohmann::json all = devnet.Get("/oi/oracle/wyrmstrike/txids?limit=2000&offset=0").Json();
    EXPECT_EQ(all["txids"], nlohmann::json::array({records[2], records[1], records[0]}));
    const nlohmann::json page = devnet.Get("/oi/oracle/wyrmstrike/txids?limit=1&offset=1").Json();
    EXPECT_EQ(page["txids"], nlohmann::json::array({records[1]}));
    EXPECT_EQ(devnet.Get("/oi/oracle/othergame/txids").status, 404);
    EXPECT_EQ(devnet.Get("/oi/oracle/wyrmstrike/txids?limit=0").status, 400);

    // The board reads the record back out of the data output.
    const std::optional<nlohmann::json> tx = net::FetchJson(config::PlatformUrl("/oi/tx/" + records[0]));
    ASSERT_TRUE(tx);
    EXPECT_EQ((*tx)["vout"][1]["scriptPubKey"]["hex"], base::HexEncode(data));
    EXPECT_EQ((*tx)["vout"][1]["scriptPubKey"]["type"], "nulldata");

    // A data output is never a coin: spending it is a missing input.
    const base::Bytes spendData = SignedTransaction(player, {{records[0], 1, 0}}, {PayTo(player.address, 0)});
    const Reply refused = devnet.Post("/oi/submit", TxHexBody(spendData));
    EXPECT_NE(refused.Json().value("error", "").find("Missing inputs"), std::string::npos) << refused.body;
}

TEST_F(DevnetPlatform, FaultsAnswerAsAskedAndThenStop) {
    const std::string list = "/v1/bsv/main/address/" + alice.address + "/unspent/all";
    ASSERT_EQ(devnet
                  .Post("/devnet/faults",
                        nlohmann::json{{"path", "/v1/bsv/main/address/*"}, {"kind", "rate_limit"}, {"times", 2}})
                  .status,
              200);
    EXPECT_EQ(devnet.Get(list).status, 429);
    EXPECT_EQ(devnet.Get(list).status, 429);
    EXPECT_EQ(devnet.Get(list).status, 200);

    devnet.Post("/devnet/faults", nlohmann::json{{"path", "/oi/oracle/wyrmstrike/txids"}, {"kind", "html"}});
    const Reply page = devnet.Get("/oi/oracle/wyrmstrike/txids?limit=2000&offset=0");
    EXPECT_EQ(page.status, 502);
    EXPECT_NE(page.body.find("<!DOCTYPE html"), std::string::npos);
    EXPECT_EQ(devnet.Get("/oi/oracle/wyrmstrike/txids").status, 200);

    devnet.Post("/devnet/faults",
                nlohmann::json{{"path", "/download/wyrmstrike"}, {"kind", "delay"}, {"delay_ms", 300}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(devnet.Get("/download/wyrmstrike").status, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));

    devnet.Post("/devnet/faults", nlohmann::json{{"path", "/v1/tx"}, {"kind", "rate_limit"}, {"times", 0}});
    EXPECT_EQ(devnet.Get("/devnet/status").Json()["faults"].size(), 1u);
    EXPECT_EQ(devnet.Post("/devnet/faults", nlohmann::json{{"clear", true}}).Json()["faults"].size(), 0u);
    EXPECT_NE(devnet.Post("/v1/tx", std::string("{}")).status, 429);
}

TEST(DevnetDownloadPage, AnnouncesTheConfiguredBuild) {
    for (const auto& [build, text] : {std::pair{"1", "Version 0.001"}, std::pair{"1002", "Version 1.002"}}) {
        Devnet devnet;
        const base::Result<void> started = devnet.Start({"--block-seconds", "0", "--download-build", build});
        ASSERT_TRUE(started.ok()) << started.message();
        const std::optional<std::string> page = net::FetchText(config::GetConfig().downloadPage);
        ASSERT_TRUE(page);
        const size_t current = page->find("Current build");
        ASSERT_NE(current, std::string::npos);
        EXPECT_NE(page->find(text, current), std::string::npos) << *page;
    }
}

}  // namespace
}  // namespace devnet_test
