// The devnet's ledger through its HTTP interface: the faucet, coin and
// history lists, spending, mining, every refusal, bad requests and restarts.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include "base/bytes.h"
#include "base/hash.h"
#include "devnet/http_util.h"
#include "net/wallet_http.h"
#include "tests/integration/devnet_harness.h"
#include "tests/integration/test_coins.h"
#include "wallet/script.h"

namespace devnet_test {
namespace {

constexpr char kExplorer[] = "/v1/bsv/main";

std::string Explorer(const std::string& tail) { return kExplorer + tail; }

class DevnetLedger : public ::testing::Test {
protected:
    void SetUp() override {
        const base::Result<void> started = devnet.Start({"--block-seconds", "0"});
        ASSERT_TRUE(started.ok()) << started.message();
    }

    std::string Fund(const std::string& address, int64_t sats) {
        const Reply reply = devnet.Post("/devnet/fund", nlohmann::json{{"address", address}, {"sats", sats}});
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.Json().value("txid", "");
    }

    nlohmann::json Mine() {
        const Reply reply = devnet.Post("/devnet/mine", std::string("{}"));
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.Json();
    }

    nlohmann::json Get(const std::string& path) {
        const Reply reply = devnet.Get(path);
        EXPECT_EQ(reply.status, 200) << path << ": " << reply.body;
        return reply.Json();
    }

    // What must not move when a request is refused.
    std::string LedgerSnapshot(const std::string& address) {
        nlohmann::json status = Get("/devnet/status");
        status.erase("faults");
        return status.dump() + Get(Explorer("/address/" + address + "/unspent/all")).dump();
    }

    Devnet devnet;
    TestKey alice = KeyFor("devnet test alice");
    TestKey bob = KeyFor("devnet test bob");
    TestKey carol = KeyFor("devnet test carol");
};

TEST_F(DevnetLedger, SpendingAndMiningMoveCoinsFromUnconfirmedToConfirmed) {
    const std::string funding = Fund(alice.address, 100000);
    nlohmann::json all = Get(Explorer("/address/" + alice.address + "/unspent/all"));
    ASSERT_EQ(all["result"].size(), 1u);
    EXPECT_EQ(all["result"][0]["tx_hash"], funding);
    EXPECT_EQ(all["result"][0]["value"], 100000);
    EXPECT_EQ(all["result"][0]["status"], "unconfirmed");
    EXPECT_TRUE(Get(Explorer("/address/" + alice.address + "/unspent")).empty());

    const base::Bytes raw =
        SignedTransaction(alice, {{funding, 0, 100000}},
                          {PayTo(bob.address, 2000), PayTo(carol.address, 3000), PayTo(alice.address, 94800)});
    const std::string spend = wallet::TransactionId(raw);
    const Reply accepted = devnet.Post(Explorer("/tx/raw"), TxHexBody(raw));
    ASSERT_EQ(accepted.status, 200) << accepted.body;
    EXPECT_EQ(accepted.body, "\"" + spend + "\"");

    // The spent coin stays listed with its mempool flag; the change is new.
    all = Get(Explorer("/address/" + alice.address + "/unspent/all"));
    ASSERT_EQ(all["result"].size(), 2u);
    EXPECT_EQ(all["result"][0]["tx_hash"], funding);
    EXPECT_EQ(all["result"][0]["isSpentInMempoolTx"], true);
    EXPECT_EQ(all["result"][1]["tx_hash"], spend);
    EXPECT_EQ(all["result"][1]["tx_pos"], 2);
    EXPECT_EQ(all["result"][1]["value"], 94800);
    const nlohmann::json history = Get(Explorer("/address/" + alice.address + "/unconfirmed/history"));
    ASSERT_EQ(history["result"].size(), 2u);
    EXPECT_EQ(history["result"][0]["tx_hash"], spend);
    EXPECT_EQ(history["result"][1]["tx_hash"], funding);

    nlohmann::json decoded = Get(Explorer("/tx/" + spend));
    EXPECT_EQ(decoded["txid"], spend);
    EXPECT_EQ(decoded["vin"][0]["txid"], funding);
    EXPECT_EQ(decoded["vin"][0]["vout"], 0);
    EXPECT_EQ(decoded["vout"][1]["n"], 1);
    EXPECT_EQ(std::llround(decoded["vout"][1]["value"].get<double>() * 1e8), 3000);
    EXPECT_EQ(decoded["vout"][1]["scriptPubKey"]["addresses"][0], carol.address);
    EXPECT_EQ(decoded["vout"][1]["scriptPubKey"]["type"], "pubkeyhash");
    EXPECT_EQ(decoded["confirmations"], 0);
    EXPECT_EQ(devnet.Get(Explorer("/tx/" + spend + "/hex")).body, base::HexEncode(raw));

    const nlohmann::json block = Mine();
    EXPECT_EQ(block["height"], 1);
    EXPECT_EQ(block["txids"], nlohmann::json::array({funding, spend}));

    const nlohmann::json confirmed = Get(Explorer("/address/" + alice.address + "/unspent"));
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(confirmed[0]["tx_hash"], spend);
    EXPECT_EQ(confirmed[0]["height"], 1);
    EXPECT_TRUE(Get(Explorer("/address/" + alice.address + "/unconfirmed/unspent"))["result"].empty());
    EXPECT_TRUE(Get(Explorer("/address/" + alice.address + "/unconfirmed/history"))["result"].empty());
    const nlohmann::json mined = Get(Explorer("/address/" + alice.address + "/confirmed/history?limit=50"));
    ASSERT_EQ(mined["result"].size(), 2u);
    EXPECT_EQ(mined["result"][0]["height"], 1);
    decoded = Get(Explorer("/tx/" + spend + "/decoded"));
    EXPECT_EQ(decoded["blockheight"], 1);
    EXPECT_EQ(decoded["confirmations"], 1);
}

TEST_F(DevnetLedger, RefusedTransactionsChangeNothing) {
    const std::string coinA = Fund(alice.address, 50000);
    const std::string coinB = Fund(alice.address, 30000);
    const base::Bytes first =
        SignedTransaction(alice, {{coinA, 0, 50000}}, {PayTo(bob.address, 1000), PayTo(alice.address, 48800)});
    ASSERT_EQ(devnet.Post(Explorer("/tx/raw"), TxHexBody(first)).status, 200);

    base::Bytes forged = SignedTransaction(alice, {{coinB, 0, 30000}}, {PayTo(bob.address, 29000)});
    // Inside r of the first input's DER signature: still DER, no longer valid.
    forged[4 + 1 + 32 + 4 + 1 + 1 + 8] ^= 0x01;
    base::Hash256 unknown = base::Sha256("no such transaction");
    const std::string unknownTxid = base::HexEncode(unknown.data(), unknown.size());

    struct Case {
        const char* name;
        base::Bytes raw;
        const char* reason;
    };
    const Case cases[] = {
        {"double spend", SignedTransaction(alice, {{coinA, 0, 50000}}, {PayTo(carol.address, 49000)}),
         "txn-mempool-conflict"},
        {"unknown input", SignedTransaction(alice, {{unknownTxid, 0, 1000}}, {PayTo(bob.address, 500)}),
         "Missing inputs"},
        {"output index past the end", SignedTransaction(alice, {{coinB, 1, 30000}}, {PayTo(bob.address, 500)}),
         "Missing inputs"},
        {"forged signature", forged, "signature does not verify"},
        {"signed by another key", SignedTransaction(bob, {{coinB, 0, 30000}}, {PayTo(bob.address, 29000)}),
         "public key does not match"},
        {"value claimed wrong in the signature",
         SignedTransaction(alice, {{coinB, 0, 31000}}, {PayTo(bob.address, 29000)}), "signature does not verify"},
        {"already known", first, "txn-already-known"},
        {"outputs above inputs", SignedTransaction(alice, {{coinB, 0, 30000}}, {PayTo(bob.address, 30001)}),
         "bad-txns-in-belowout"},
        {"fee below the minimum", SignedTransaction(alice, {{coinB, 0, 30000}}, {PayTo(bob.address, 29999)}),
         "mempool min fee not met"},
    };
    const std::string before = LedgerSnapshot(alice.address);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply reply = devnet.Post(Explorer("/tx/raw"), TxHexBody(c.raw));
        EXPECT_EQ(reply.status, 400);
        EXPECT_NE(reply.body.find(c.reason), std::string::npos) << reply.body;
    }
    EXPECT_EQ(LedgerSnapshot(alice.address), before);

    // Once the first spend is in a block, its coin is simply gone.
    Mine();
    const Reply late = devnet.Post(Explorer("/tx/raw"), TxHexBody(cases[0].raw));
    EXPECT_EQ(late.status, 400);
    EXPECT_NE(late.body.find("Missing inputs"), std::string::npos) << late.body;
}

TEST_F(DevnetLedger, EveryBroadcastPathCarriesTheLedgersReason) {
    const std::string coin = Fund(alice.address, 20000);
    const base::Bytes first = SignedTransaction(alice, {{coin, 0, 20000}}, {PayTo(bob.address, 19000)});
    const base::Bytes conflict = SignedTransaction(alice, {{coin, 0, 20000}}, {PayTo(carol.address, 19000)});
    base::Hash256 unknown = base::Sha256("missing");
    const base::Bytes missing = SignedTransaction(alice, {{base::HexEncode(unknown.data(), unknown.size()), 3, 5000}},
                                                  {PayTo(bob.address, 4000)});

    const Reply intake = devnet.Post("/oi/submit", TxHexBody(first));
    EXPECT_EQ(intake.status, 200);
    EXPECT_EQ(intake.Json()["ok"], true);
    EXPECT_EQ(intake.Json()["txid"], wallet::TransactionId(first));

    const Reply refused = devnet.Post("/oi/submit", TxHexBody(conflict));
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.Json()["ok"], false);
    EXPECT_NE(refused.Json()["error"].get<std::string>().find("mempool-conflict"), std::string::npos);

    const std::string rawTx = nlohmann::json{{"rawTx", base::HexEncode(conflict)}}.dump();
    const Reply arcConflict = devnet.Post("/v1/tx", rawTx);
    EXPECT_EQ(arcConflict.status, 200);
    EXPECT_EQ(arcConflict.Json()["txStatus"], "DOUBLE_SPEND_ATTEMPTED");
    EXPECT_NE(arcConflict.Json()["extraInfo"].get<std::string>().find("mempool-conflict"), std::string::npos);
    const Reply arcMissing = devnet.Post("/v1/tx", nlohmann::json{{"rawTx", base::HexEncode(missing)}}.dump());
    EXPECT_EQ(arcMissing.Json()["txStatus"], "REJECTED");
    EXPECT_NE(arcMissing.Json()["extraInfo"].get<std::string>().find("Missing inputs"), std::string::npos);
    const Reply arcKnown = devnet.Post("/v1/tx", nlohmann::json{{"rawTx", base::HexEncode(first)}}.dump());
    EXPECT_EQ(arcKnown.Json()["txStatus"], "SEEN_ON_NETWORK");
    EXPECT_EQ(arcKnown.Json()["txid"], wallet::TransactionId(first));

    // The wallet reads the explorer's refusal through its one-line error text,
    // which keeps only the first 120 bytes of the body: the reason leads.
    const net::HttpReply wallet = net::HttpPostJson(devnet.Url(Explorer("/tx/raw")), TxHexBody(missing), 20, 1);
    EXPECT_FALSE(wallet.ok);
    EXPECT_NE(wallet.error.find("Missing inputs"), std::string::npos) << wallet.error;
    const net::HttpReply walletConflict =
        net::HttpPostJson(devnet.Url(Explorer("/tx/raw")), TxHexBody(conflict), 20, 1);
    EXPECT_NE(walletConflict.error.find("mempool-conflict"), std::string::npos) << walletConflict.error;
}

TEST_F(DevnetLedger, BadRequestsGetAReasonAndChangeNothing) {
    Fund(alice.address, 10000);
    const std::string before = LedgerSnapshot(alice.address);
    const std::string bodies[] = {
        "{\"txhex\": ",                 // malformed JSON
        "[\"0100\"]",                   // not an object
        "{}",                           // no transaction
        "{\"txhex\": 5}",               // not text
        "{\"txhex\": \"zz\"}",          // not hex
        "{\"txhex\": \"abc\"}",         // odd length
        "{\"txhex\": \"0100000000\"}",  // not a transaction
        "{\"rawTx\": \"01000000\"}",    // not a transaction either
    };
    for (const char* path : {"/v1/bsv/main/tx/raw", "/v1/tx", "/oi/submit"}) {
        for (const std::string& body : bodies) {
            SCOPED_TRACE(std::string(path) + " " + body);
            const Reply reply = devnet.Post(path, body);
            EXPECT_GE(reply.status, 400);
            EXPECT_LT(reply.status, 500);
            EXPECT_FALSE(reply.body.empty());
        }
    }
    const Reply huge =
        devnet.Post(Explorer("/tx/raw"), "{\"txhex\": \"" + std::string(devnet::kMaxBodyBytes, '0') + "\"}");
    EXPECT_EQ(huge.status, 413);
    EXPECT_NE(huge.body.find("larger than"), std::string::npos) << huge.body;

    const std::pair<const char*, std::string> admin[] = {
        {"/devnet/fund", "{\"address\": \"1BoatSLRHtKNngkdXEeobR76b53LETtpyX\", \"sats\": 100}"},  // bad checksum
        {"/devnet/fund", nlohmann::json{{"address", alice.address}, {"sats", 0}}.dump()},
        {"/devnet/fund", nlohmann::json{{"address", alice.address}, {"sats", "100"}}.dump()},
        {"/devnet/identity", "{\"pubkey\": \"02\"}"},
        {"/devnet/faults", "{\"path\": \"/x\", \"kind\": \"explode\"}"},
        {"/devnet/faults", "{\"path\": \"/oi/tx/*\", \"kind\": \"wrong_txid\"}"},      // never broadcasts
        {"/devnet/faults", "{\"path\": \"/v1/tx\", \"kind\": \"accept_then_drop\"}"},  // nothing held
        {"/devnet/avatar", "{\"alias\": \"nobody\", \"data_base64\": \"AAAA\"}"},
    };
    for (const auto& [path, body] : admin) {
        SCOPED_TRACE(std::string(path) + " " + body);
        const Reply reply = devnet.Post(path, body);
        EXPECT_GE(reply.status, 400);
        EXPECT_LT(reply.status, 500);
        EXPECT_TRUE(reply.Json().contains("error")) << reply.body;
    }
    EXPECT_EQ(devnet.Get(Explorer("/address/not-an-address/unspent/all")).status, 400);
    EXPECT_EQ(devnet.Get(Explorer("/tx/1234")).status, 400);
    EXPECT_EQ(devnet.Get(Explorer("/tx/" + std::string(64, 'a'))).status, 404);
    EXPECT_EQ(LedgerSnapshot(alice.address), before);
}

TEST_F(DevnetLedger, ARestartKeepsTheChainTheMempoolAndTheCa) {
    const std::string coin = Fund(alice.address, 40000);
    const base::Bytes spend = SignedTransaction(alice, {{coin, 0, 40000}}, {PayTo(alice.address, 39000)});
    ASSERT_EQ(devnet.Post(Explorer("/tx/raw"), TxHexBody(spend)).status, 200);
    Mine();
    Fund(bob.address, 7000);  // left in the mempool
    const std::string before = LedgerSnapshot(alice.address) + LedgerSnapshot(bob.address);
    std::ifstream caFile(devnet.state() + "/ca.pem");
    std::stringstream ca;
    ca << caFile.rdbuf();

    ASSERT_EQ(devnet.Stop(SIGINT), 0);
    const base::Result<void> started = devnet.Start({"--block-seconds", "0"});
    ASSERT_TRUE(started.ok()) << started.message();
    EXPECT_EQ(LedgerSnapshot(alice.address) + LedgerSnapshot(bob.address), before);
    std::ifstream again(devnet.state() + "/ca.pem");
    std::stringstream caAgain;
    caAgain << again.rdbuf();
    EXPECT_EQ(caAgain.str(), ca.str());

    // The restored chain goes on: the mempool is mined into the next block,
    // and a coin spent before the restart stays spent.
    EXPECT_EQ(Mine()["height"], 2);
    const Reply replay = devnet.Post(Explorer("/tx/raw"), TxHexBody(spend));
    EXPECT_NE(replay.body.find("txn-already-known"), std::string::npos) << replay.body;
    EXPECT_EQ(devnet.Stop(SIGTERM), 0);
}

TEST(DevnetMiner, BlocksFollowTheTimer) {
    Devnet devnet;
    const base::Result<void> started = devnet.Start({"--block-seconds", "1"});
    ASSERT_TRUE(started.ok()) << started.message();
    const TestKey dave = KeyFor("devnet test dave");
    ASSERT_EQ(devnet.Post("/devnet/fund", nlohmann::json{{"address", dave.address}, {"sats", 1000}}).status, 200);
    nlohmann::json status;
    for (int i = 0; i < 100; ++i) {
        status = devnet.Get("/devnet/status").Json();
        if (status["mempool"] == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(status["mempool"], 0);
    EXPECT_GE(status["height"], 1);
}

}  // namespace
}  // namespace devnet_test
