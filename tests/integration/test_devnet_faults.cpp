// The devnet failing the way real services fail, on request, and guarding
// itself: broadcast faults on every route that broadcasts, the published fee
// policy, a busy port and the request body limit.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "base/bytes.h"
#include "base/hash.h"
#include "devnet/http_util.h"
#include "relay/data_push.h"
#include "tests/integration/devnet_harness.h"
#include "tests/integration/test_coins.h"
#include "wallet/script.h"

namespace devnet_test {
namespace {

// A string member of a JSON object answer; empty for anything else.
std::string Member(const Reply& reply, const char* name) {
    const nlohmann::json json = reply.Json();
    if (!json.is_object() || !json.contains(name) || !json[name].is_string()) return "";
    return json[name].get<std::string>();
}

bool IsTxidText(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A route that broadcasts, with where its answers carry the txid and the
// reason of a refusal.
struct Route {
    const char* path;
    const char* member;  // the body member holding the transaction's hex
    std::string (*txid)(const Reply&);
    std::string (*reason)(const Reply&);
};

const Route kRoutes[] = {
    {"/oi/submit", "txhex", [](const Reply& r) { return Member(r, "txid"); },
     [](const Reply& r) { return Member(r, "error"); }},
    {"/v1/bsv/main/tx/raw", "txhex",
     [](const Reply& r) {
         const nlohmann::json json = r.Json();
         return json.is_string() ? json.get<std::string>() : std::string();
     },
     [](const Reply& r) { return r.body; }},
    {"/v1/tx", "rawTx", [](const Reply& r) { return Member(r, "txid"); },
     [](const Reply& r) { return Member(r, "extraInfo"); }},
};

class DevnetFaults : public ::testing::Test {
protected:
    void SetUp() override {
        const base::Result<void> started = devnet.Start({"--block-seconds", "0"});
        ASSERT_TRUE(started.ok()) << started.message();
    }

    // A new coin of alice's spent to bob, not yet submitted.
    base::Bytes NewSpend() {
        const Reply funded = devnet.Post("/devnet/fund", nlohmann::json{{"address", alice.address}, {"sats", 10000}});
        EXPECT_EQ(funded.status, 200) << funded.body;
        return SignedTransaction(alice, {{Member(funded, "txid"), 0, 10000}}, {PayTo(bob.address, 9000)});
    }

    Reply Send(const Route& route, const base::Bytes& raw, long timeoutSeconds = 30) {
        return devnet.Post(route.path, nlohmann::json{{route.member, base::HexEncode(raw)}}.dump(), timeoutSeconds);
    }

    void SetFault(const nlohmann::json& fault) { ASSERT_EQ(devnet.Post("/devnet/faults", fault).status, 200); }

    bool InLedger(const std::string& txid) { return devnet.Get("/v1/bsv/main/tx/" + txid + "/hex").status == 200; }

    Devnet devnet;
    TestKey alice = KeyFor("devnet faults alice");
    TestKey bob = KeyFor("devnet faults bob");
};

TEST_F(DevnetFaults, EveryBroadcastRouteFailsAsAskedAndTheLedgerAgrees) {
    base::Hash256 unknown = base::Sha256("devnet faults: no such coin");
    const base::Bytes orphan = SignedTransaction(alice, {{base::HexEncode(unknown.data(), unknown.size()), 0, 5000}},
                                                 {PayTo(bob.address, 4000)});
    std::vector<std::string> accepted;
    for (const Route& route : kRoutes) {
        SCOPED_TRACE(route.path);

        // missing_inputs answers as a real missing input does, and stores nothing.
        const Reply real = Send(route, orphan);
        ASSERT_EQ(route.reason(real).rfind("Missing inputs", 0), 0u) << real.body;
        SetFault({{"path", route.path}, {"kind", "missing_inputs"}});
        const base::Bytes refused = NewSpend();
        const Reply faked = Send(route, refused);
        EXPECT_EQ(faked.status, real.status);
        EXPECT_EQ(route.reason(faked).rfind("Missing inputs", 0), 0u) << faked.body;
        EXPECT_EQ(Member(faked, "txStatus"), Member(real, "txStatus"));
        EXPECT_FALSE(InLedger(wallet::TransactionId(refused)));
        // Used up: the same transaction now goes in.
        const Reply retried = Send(route, refused);
        EXPECT_EQ(retried.status, 200) << retried.body;
        EXPECT_EQ(route.txid(retried), wallet::TransactionId(refused));
        accepted.push_back(wallet::TransactionId(refused));

        // wrong_txid stores the transaction and names another.
        SetFault({{"path", route.path}, {"kind", "wrong_txid"}});
        const base::Bytes misnamed = NewSpend();
        const Reply named = Send(route, misnamed);
        EXPECT_EQ(named.status, 200) << named.body;
        EXPECT_TRUE(IsTxidText(route.txid(named))) << named.body;
        EXPECT_NE(route.txid(named), wallet::TransactionId(misnamed));
        EXPECT_FALSE(InLedger(route.txid(named)));
        EXPECT_TRUE(InLedger(wallet::TransactionId(misnamed)));
        accepted.push_back(wallet::TransactionId(misnamed));

        // accept_then_drop stores the transaction, then keeps the answer
        // past a short client's patience.
        SetFault({{"path", route.path}, {"kind", "accept_then_drop"}, {"delay_ms", 2000}});
        const nlohmann::json listed = devnet.Get("/devnet/status").Json()["faults"];
        EXPECT_EQ(listed,
                  nlohmann::json::array(
                      {{{"path", route.path}, {"kind", "accept_then_drop"}, {"times", 1}, {"delay_ms", 2000}}}));
        const base::Bytes dropped = NewSpend();
        EXPECT_EQ(Send(route, dropped, 1).status, 0);
        EXPECT_TRUE(InLedger(wallet::TransactionId(dropped)));
        accepted.push_back(wallet::TransactionId(dropped));
    }

    // Every transaction taken in is mined like any other.
    const nlohmann::json block = devnet.Post("/devnet/mine", std::string("{}")).Json();
    for (const std::string& txid : accepted) {
        EXPECT_NE(std::find(block["txids"].begin(), block["txids"].end(), txid), block["txids"].end()) << txid;
    }
    // The last held answer is written to a connection its client closed:
    // that write fails, the devnet goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const Reply status = devnet.Get("/devnet/status");
    EXPECT_EQ(status.status, 200);
    EXPECT_TRUE(status.Json()["faults"].empty()) << status.body;
}

// Builds a spend of `coin` to `to` whose fee is `adjust` satoshis off the
// policy's fee on the spend's own signed size (which moves with its
// signature's length); empty when no such spend settles.
base::Bytes SpendAtPolicy(const TestKey& key, const CoinRef& coin, const std::string& to, int64_t satoshis,
                          int64_t bytes, int64_t adjust) {
    int64_t fee = 0;
    for (int i = 0; i < 8; ++i) {
        const base::Bytes raw = SignedTransaction(key, {coin}, {PayTo(to, coin.value - fee)});
        const int64_t wanted = (static_cast<int64_t>(raw.size()) * satoshis + bytes - 1) / bytes + adjust;
        if (wanted == fee) return raw;
        fee = wanted;
    }
    return {};
}

TEST(DevnetPolicy, PublishesTheFeeTheLedgerDemands) {
    const TestKey payer = KeyFor("devnet policy payer");
    const TestKey payee = KeyFor("devnet policy payee");
    for (const char* rate : {"1", "500"}) {
        SCOPED_TRACE(rate);
        Devnet devnet;
        const base::Result<void> started = devnet.Start({"--block-seconds", "0", "--min-fee-per-kb", rate});
        ASSERT_TRUE(started.ok()) << started.message();
        const Reply reply = devnet.Get("/v1/policy");
        ASSERT_EQ(reply.status, 200);
        const nlohmann::json policy = reply.Json();
        EXPECT_TRUE(policy["timestamp"].is_string());
        const nlohmann::json fee = policy["policy"]["miningFee"];
        ASSERT_EQ(fee["satoshis"], std::stoll(rate));
        ASSERT_GT(fee["bytes"].get<int64_t>(), 0);
        EXPECT_GE(policy["policy"]["maxtxsizepolicy"].get<size_t>(), relay::kMaxRecordBytes);

        // Paying what the policy asks goes in; a satoshi less does not.
        const Reply funded = devnet.Post("/devnet/fund", nlohmann::json{{"address", payer.address}, {"sats", 100000}});
        const CoinRef coin{Member(funded, "txid"), 0, 100000};
        const int64_t satoshis = fee["satoshis"];
        const int64_t bytes = fee["bytes"];
        const base::Bytes shy = SpendAtPolicy(payer, coin, payee.address, satoshis, bytes, -1);
        const base::Bytes exact = SpendAtPolicy(payer, coin, payee.address, satoshis, bytes, 0);
        ASSERT_FALSE(shy.empty());
        ASSERT_FALSE(exact.empty());
        const Reply refused = devnet.Post("/v1/bsv/main/tx/raw", TxHexBody(shy));
        EXPECT_EQ(refused.status, 400);
        EXPECT_NE(refused.body.find("mempool min fee not met"), std::string::npos) << refused.body;
        EXPECT_EQ(devnet.Post("/v1/bsv/main/tx/raw", TxHexBody(exact)).status, 200);
    }
}

TEST(DevnetPort, ASecondDevnetOnABusyPortStopsWithOneLine) {
    Devnet first;
    ASSERT_TRUE(first.Start().ok());
    const std::string port = std::to_string(first.port());
    const Finished second = RunDevnet({"--port", port, "--state", first.state() + "/second", "--block-seconds", "0"});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(std::count(second.stderrText.begin(), second.stderrText.end(), '\n'), 1) << second.stderrText;
    EXPECT_NE(second.stderrText.find("127.0.0.1:" + port + " is already in use"), std::string::npos)
        << second.stderrText;
    EXPECT_EQ(first.Get("/devnet/status").status, 200);

    // Once the first has stopped, its port is free again at once.
    ASSERT_EQ(first.Stop(SIGTERM), 0);
    const base::Result<void> again = first.Start({"--block-seconds", "0", "--port", port});
    ASSERT_TRUE(again.ok()) << again.message();
    EXPECT_EQ(std::to_string(first.port()), port);
}

TEST(DevnetBodyLimit, TheLargestRecordFitsAndTheLimitIsExact) {
    Devnet devnet;
    ASSERT_TRUE(devnet.Start().ok());
    const TestKey player = KeyFor("devnet body limit player");
    const int64_t value = 1'000'000;
    const Reply funded = devnet.Post("/devnet/fund", nlohmann::json{{"address", player.address}, {"sats", value}});
    const base::Bytes record(relay::kMaxRecordBytes, '7');
    const base::Bytes raw =
        SignedTransaction(player, {{Member(funded, "txid"), 0, value}},
                          {{0, wallet::DataOutputScript(record)}, PayTo(player.address, value / 2)});
    std::string body = TxHexBody(raw);
    ASSERT_LE(body.size(), devnet::kMaxBodyBytes);
    // Blank space inside the object: the same request, as large as allowed.
    body.insert(body.size() - 1, devnet::kMaxBodyBytes - body.size(), ' ');

    const Reply over = devnet.Post("/oi/submit", body.substr(0, body.size() - 1) + " }");
    EXPECT_EQ(over.status, 413);
    EXPECT_EQ(devnet.Get("/devnet/status").Json()["mempool"], 1);  // the funding alone
    const Reply taken = devnet.Post("/oi/submit", body);
    EXPECT_EQ(taken.status, 200) << taken.body.substr(0, 200);
    EXPECT_EQ(Member(taken, "txid"), wallet::TransactionId(raw));
}

}  // namespace
}  // namespace devnet_test
