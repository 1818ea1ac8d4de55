// Payments against scripted services on a local TLS server: coin lists and
// their fall-backs, the broadcast cascade and every line it answers, ARC's
// replies, the three passes of a payment, the arcade payments' own checks,
// and the paymail claim on the host with its memo and the host role.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "arcade/paid_entries.h"
#include "arcade/payments.h"
#include "base/bytes.h"
#include "base/hash.h"
#include "base/result.h"
#include "net/backoff.h"
#include "net/describe_failure.h"
#include "tests/unit/net_tls_server.h"
#include "tests/unit/payments_wallet.h"
#include "wallet/background_post.h"
#include "wallet/broadcast.h"
#include "wallet/fee_policy.h"
#include "wallet/keys.h"
#include "wallet/message_sign.h"
#include "wallet/outpoint.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/pairing/host_claim.h"
#include "wallet/pay.h"
#include "wallet/script.h"
#include "wallet/spent_set.h"
#include "wallet/utxo_fetch.h"

namespace payments_unit {
namespace {

using Json = nlohmann::json;
using nettest::Answer;

const std::string kDash = "\xe2\x80\x93";  // the en dash of the HTTP client's texts
// A second txid that the local transaction never has. The cases use it wherever a service names
// some other transaction.
const std::string kOther = Txid("ee");
const std::string kHouse = "12WU81CyJNFqo3ubopWL2w9qVn6z9UzZur";
// The txid of the single test coin. It is 64 hex digits, so the serializer can write it.
const std::string kA = "4a5e1e4baab89f3a32518a88c31bc87f618f76673e2cc77ab2127b7afdeda33b";

// With this installed, backoff waits return at once, so retries run without delay.
void NoSleep(std::chrono::milliseconds) {}

// The search resumes after the inserted text, so a replacement that contains from is never
// replaced again.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Every service on one scripted server: the platform host (pinned), the
// explorer and ARC (on localhost).
class Services : public ::testing::Test {
protected:
    // Installed before any request, so no retry in the test sleeps for real.
    void SetUp() override { net::SetBackoffSleep(NoSleep); }
    void TearDown() override {
        // Background posts started by a test may still be running. Waiting for them before
        // restoring the real sleep keeps them inside this test.
        wallet::WaitForBackgroundPosts(std::chrono::seconds(20));
        net::SetBackoffSleep(nullptr);
    }

    // The config is process-wide and each server has its own port, so Use must run again after
    // every new server. The explorer and ARC URLs are set on top of the pinned host config.
    static void Use(const nettest::TlsTestServer& server) {
        config::Config config = nettest::TestConfig(nettest::kFakeHost, server.port(), nettest::TrustedCa());
        config.explorerBase = server.LocalUrl("/v1/bsv/main");
        config.arcEndpoint = server.LocalUrl("/v1/tx");
        config::SetConfig(config);
    }
};

TEST_F(Services, CoinListsFallBackAndLoseWhatTheMempoolSpends) {
    const std::string a = "/v1/bsv/main/address/1A";
    auto coin = [](const std::string& txid, int vout, int64_t value) {
        return Json{{"tx_hash", txid}, {"tx_pos", vout}, {"value", value}};
    };
    // The list repeats the coin 01:0. The expected txids show the duplicate dropped and the
    // 300-sat coin placed before the 100-sat one.
    const Json list = Json::array({coin(Txid("01"), 0, 100), coin(Txid("02"), 1, 300), coin(Txid("01"), 0, 100)});
    const struct {
        std::vector<Answer> all, confirmed, unconfirmed;
        bool ok, confirmedFlag;
        std::vector<std::string> txids;
        std::string error;
    } cases[] = {
        {{{200, Json{{"result", {coin(Txid("03"), 0, 500)}}}.dump()}}, {}, {}, true, true, {Txid("03")}, ""},
        {{{404, "nothing"}}, {{200, list.dump()}}, {{500, "down"}}, true, true, {Txid("02"), Txid("01")}, ""},
        {{{404, "nothing"}}, {{404, "<html>"}}, {{200, list.dump()}}, true, false, {Txid("02"), Txid("01")}, ""},
        {{{404, "nothing"}}, {{502, "<html>"}}, {{200, "{}"}}, false, false, {}, "bad utxo list"},
        {{{200, "[1"}}, {{200, "\"x\""}}, {{404, "gone\r\n"}}, false, false, {}, "HTTP 404 " + kDash + " gone"},
    };
    // Each case gets a fresh server, so answers scripted for one case never serve another.
    for (const auto& c : cases) {
        nettest::TlsTestServer server(nettest::CertFolder("wide"));
        Use(server);
        // Only paths that have answers are scripted.
        if (!c.all.empty()) server.Script(a + "/unspent/all", c.all);
        if (!c.confirmed.empty()) server.Script(a + "/unspent", c.confirmed);
        if (!c.unconfirmed.empty()) server.Script(a + "/unconfirmed/unspent", c.unconfirmed);
        const wallet::UtxoFetch fetch = wallet::FetchUtxos("1A");
        // The case index is printed with each failure.
        EXPECT_EQ(fetch.ok, c.ok) << (&c - cases);
        EXPECT_EQ(fetch.confirmed, c.confirmedFlag) << (&c - cases);
        EXPECT_EQ(fetch.error, c.error) << (&c - cases);
        std::vector<std::string> txids;
        for (const wallet::Utxo& u : fetch.utxos) txids.push_back(u.txid);
        EXPECT_EQ(txids, c.txids) << (&c - cases);
    }

    // A mempool transaction that spends a listed coin (named in the other byte order).
    nettest::TlsTestServer server(nettest::CertFolder("wide"));
    Use(server);
    // The listing endpoint answers with a bare array holding two outputs of kA.
    server.Script(a + "/unspent/all", {{200, Json::array({coin(kA, 0, 900), coin(kA, 1, 800)}).dump()}});
    // The history names kOther and "../x". The fetch must still succeed, with the second entry
    // contributing nothing.
    server.Script(a + "/unconfirmed/history",
                  {{200, Json{{"result", {{{"tx_hash", kOther}}, {{"tx_hash", "../x"}}}}}.dump()}});
    // kOther spends kA:1, written in reversed byte order. The coin list has to match it anyway and
    // drop that output.
    server.Script("/v1/bsv/main/tx/" + kOther,
                  {{200, Json{{"vin", {{{"txid", wallet::ReversedTxid(kA)}, {"vout", 1}}}}}.dump()}});
    const wallet::UtxoFetch fetch = wallet::FetchUtxos("1A");
    ASSERT_TRUE(fetch.ok);
    ASSERT_EQ(fetch.utxos.size(), 1u);
    // Only kA:0 is left.
    EXPECT_EQ(fetch.utxos[0].vout, 0u);
}

TEST_F(Services, BroadcastTakesTheFirstServiceThatAcceptsAndAnswersEachFailureInItsWords) {
    BoundWallet bound;
    wallet::WalletState& wallet = bound.wallet;
    const base::Hash160 change = bound.HashOf(wallet.receiveAddress);
    const auto oneCoin = [&] {  // coins are not copied; each list is built afresh
        std::vector<wallet::SpendInput> coins(1);
        coins[0].txid = kA;
        coins[0].value = 10000;
        coins[0].ownerHash = change;
        return coins;
    };
    const std::vector<wallet::SpendInput> inputs = oneCoin();
    const std::vector<wallet::TxOutput> outputs = {{2000, wallet::P2pkhLockingScript(bound.HashOf(kHouse))},
                                                   {7800, wallet::P2pkhLockingScript(change)}};
    // This is the expected serialization. BroadcastTransaction must produce the same bytes,
    // because the intake body is compared with sent below.
    const base::Bytes raw = wallet::SerializeTransaction(inputs, outputs);
    const std::string local = wallet::TransactionId(raw), hex = base::HexEncode(raw);
    const std::string sent = Json{{"txhex", hex}}.dump();

    // The intake refuses with a mempool conflict, which passes the transaction on to the explorer
    // in the cases that use it.
    const Answer refused{409, R"({"ok": false, "error": "txn-mempool-conflict"})"};
    using Outcome = wallet::BroadcastOutcome;
    const struct {
        std::vector<Answer> intake, explorer, arc;
        bool known;
        Outcome outcome;
        std::string txid, detail;
    } cases[] = {
        {{{200, ""}}, {}, {}, false, Outcome::Sent, "{local}", ""},
        {{{200, R"({"ok": false})"}}, {{200, "\"{local}\"\n"}}, {}, false, Outcome::Sent, "{local}", ""},
        // An answer naming another txid is never adopted: the transaction may
        // be out there under its own id, so the payment is pending.
        {{{200, R"({"ok": true, "txid": "{other}"})"}}, {{200, "{local}"}}, {}, false, Outcome::Sent, "{local}", ""},
        {{{500, "x"}},
         {{200, R"({"txid": "{other}"})"}},
         {},
         false,
         Outcome::Pending,
         "{local}",
         "the explorer answered with another txid, {other}"},
        {{refused},
         {{200, "accepted"}},
         {},
         false,
         Outcome::Pending,
         "{local}",
         "broadcast did not confirm. Wait a few seconds and try again."},
        {{refused}, {{200, "accepted"}}, {}, true, Outcome::Sent, "{local}", ""},
        // "Already known" is believed only when the explorer hands the transaction back.
        {{refused}, {{400, "txn-already-known"}}, {}, true, Outcome::Sent, "{local}", ""},
        {{refused},
         {{400, "txn-already-known"}},
         {},
         false,
         Outcome::Pending,
         "{local}",
         "HTTP 400 " + kDash + " txn-already-known"},
        {{refused},
         {{400, "Missing inputs"}},
         {{200, R"({"txStatus": "REJECTED", "extraInfo": "x"})"}},
         false,
         Outcome::MissingInputs,
         "{local}",
         "broadcast failed: HTTP 400 " + kDash + " Missing inputs"},
        {{refused},
         {{400, "Missing inputs"}},
         {{200, R"({"txStatus": "SEEN_ON_NETWORK", "txid": "{local}"})"}},
         false,
         Outcome::Sent,
         "{local}",
         ""},
        {{refused},
         {{400, "Missing inputs"}},
         {{200, R"({"txStatus": "SEEN_ON_NETWORK", "txid": "{other}"})"}},
         false,
         Outcome::Pending,
         "{local}",
         "ARC answered with another txid, {other}"},
        {{refused},
         {{400, "txn-mempool-conflict"}},
         {},
         false,
         Outcome::Conflict,
         "{local}",
         "broadcast failed: HTTP 400 " + kDash + " txn-mempool-conflict"},
        // The explorer failing sends the transaction on to ARC, which may take it.
        {{refused},
         {{502, "<html>bad gateway</html>"}},
         {{200, R"({"txStatus": "SEEN_ON_NETWORK"})"}},
         false,
         Outcome::Sent,
         "{local}",
         ""},
        {{refused},
         {{502, "<html>bad gateway</html>"}},
         {},
         false,
         Outcome::Failed,
         "{local}",
         "broadcast failed: HTTP 502"},
        {{refused},
         {{429, ""}},
         {},
         false,
         Outcome::Failed,
         "{local}",
         "broadcast failed: " + std::string(net::kRateLimitedText)},
    };
    // The first two rows end at the intake, which gives Sent. After a refusal, the explorer's
    // answer decides Sent, Pending, Conflict, MissingInputs or a hand-off to ARC. When known is
    // set, the explorer also hands the transaction back by txid.
    for (const auto& c : cases) {
        const size_t n = &c - cases;
        nettest::TlsTestServer server(nettest::CertFolder("wide"));
        Use(server);
        // Fills the {local} and {other} placeholders in each body. An empty answer list leaves
        // that path unscripted.
        auto script = [&](const std::string& path, const std::vector<Answer>& answers) {
            std::vector<Answer> filled;
            for (const Answer& a : answers)
                filled.emplace_back(a.status, Replace(Replace(a.body, "{local}", local), "{other}", kOther));
            if (!filled.empty()) server.Script(path, filled);
        };
        script("/oi/submit", c.intake);
        script("/v1/bsv/main/tx/raw", c.explorer);
        script("/v1/tx", c.arc);
        // The transaction's hex, served under its own id. This lets "accepted" and "already known"
        // be checked against the explorer.
        if (c.known) server.Script("/v1/bsv/main/tx/" + local + "/hex", {{200, hex, "text/plain"}});
        // The wallet is shared by every case, so leftover spent marks or a txid from an earlier
        // case would break the expectations that follow.
        wallet.spent.clear();
        wallet.lastBroadcastTxid.clear();

        const wallet::BroadcastResult result = wallet::BroadcastTransaction(wallet, inputs, outputs, change);
        const std::string txid = Replace(Replace(c.txid, "{local}", local), "{other}", kOther);
        EXPECT_EQ(result.outcome, c.outcome) << n;
        EXPECT_EQ(result.txid, txid) << n;
        // Detail texts use only the {other} placeholder.
        EXPECT_EQ(result.detail, Replace(c.detail, "{other}", kOther)) << n;
        EXPECT_EQ(server.Seen("/oi/submit").size(), 1u) << n;
        EXPECT_EQ(server.Seen("/oi/submit")[0].body, sent) << n;
        const bool success = c.outcome == Outcome::Sent;
        // Only a Sent outcome marks kA:0 as spent and records the txid. Pending, Conflict,
        // MissingInputs and Failed leave both untouched.
        EXPECT_EQ(wallet::IsSpent(wallet, kA, 0), success) << n;
        EXPECT_EQ(wallet.lastBroadcastTxid, success ? txid : "") << n;
        // Whenever ARC is scripted, it gets exactly one request, carrying the same hex under
        // rawTx.
        if (!c.arc.empty()) {
            ASSERT_EQ(server.Seen("/v1/tx").size(), 1u) << n;
            const std::string arcBody = Json{{"rawTx", hex}}.dump();
            EXPECT_EQ(server.Seen("/v1/tx")[0].body, arcBody) << n;
        }
        // The explorer always gets the transaction: in the background once the intake took it.
        wallet::WaitForBackgroundPosts(std::chrono::seconds(20));
        const std::vector<nettest::SeenRequest> relayed = server.Seen("/v1/bsv/main/tx/raw");
        ASSERT_FALSE(relayed.empty()) << n;
        EXPECT_EQ(relayed[0].body, sent) << n;
    }

    // A coin whose txid is not hex cannot be written: nothing is sent.
    std::vector<wallet::SpendInput> broken = oneCoin();
    // This coin differs from inputs only in its txid.
    broken[0].txid = "zz";
    const wallet::BroadcastResult unsent = wallet::BroadcastTransaction(wallet, broken, outputs, change);
    EXPECT_EQ(unsent.outcome, wallet::BroadcastOutcome::Failed);
    EXPECT_EQ(unsent.detail, "serialize failed.");
}

TEST_F(Services, ArcRepliesAndTheirErrorTexts) {
    const std::string local = Txid("aa");
    using Kind = wallet::AnswerKind;
    const struct {
        Answer reply;
        Kind kind;
        std::string text;
    } cases[] = {
        {{200, ""}, Kind::Unclear, "bad arc response"},
        {{200, "not json", "text/plain"}, Kind::Unclear, "not json"},
        {{200, R"({"txStatus": "DOUBLE_SPEND_ATTEMPTED"})"}, Kind::Refused, "DOUBLE_SPEND_ATTEMPTED"},
        {{200, R"({"txStatus": "REJECTED", "extraInfo": ""})"}, Kind::Refused, "REJECTED"},
        {{200, R"({"txStatus": "SEEN_ON_NETWORK", "extraInfo": "missingorspent"})"}, Kind::Refused, "missingorspent"},
        {{200, R"({"txStatus": "SEEN_ON_NETWORK", "txid": "short"})"}, Kind::Took, ""},
        {{200, R"({"txStatus": "MINED", "txid": ")" + kOther + R"("})"},
         Kind::Unclear,
         "ARC answered with another txid, " + kOther},
        {{200, R"({"txStatus": "MINED", "txid": ")" + std::string(local.size(), 'A') + R"("})"}, Kind::Took, ""},
        {{429, ""}, Kind::Refused, net::kRateLimitedText},
    };
    for (const auto& c : cases) {
        nettest::TlsTestServer server(nettest::CertFolder("wide"));
        Use(server);
        server.Script("/v1/tx", {c.reply});
        // The cases cover an empty body, a non-JSON body, refusing statuses, a refusing extraInfo,
        // a short txid, a mismatching txid and a 429. Each one fixes both the answer kind and its
        // text.
        const wallet::ServiceAnswer answer = wallet::ArcBroadcast("00", local);
        EXPECT_EQ(answer.kind, c.kind) << (&c - cases);
        EXPECT_EQ(answer.text, c.text) << (&c - cases);
    }
}

TEST_F(Services, TheFeeRateIsThePublishedPolicyElseTheProfileDefault) {
    const struct {
        Answer policy;
        int64_t satoshis, bytes;
    } cases[] = {
        {{200, R"({"policy": {"miningFee": {"satoshis": 1, "bytes": 1000}}})"}, 1, 1000},
        {{200, R"({"policy": {"miningFee": {"satoshis": 0, "bytes": 250}}})"}, 0, 250},
        // Anything else is not a rate: the devnet profile's 50 sat/kB is used.
        {{200, R"({"policy": {"miningFee": {"satoshis": 5, "bytes": 0}}})"}, 50, 1000},
        {{200, R"({"policy": {"miningFee": {"satoshis": -5, "bytes": 1000}}})"}, 50, 1000},
        {{200, R"({"policy": {"miningFee": {"satoshis": "5", "bytes": 1000}}})"}, 50, 1000},
        {{200, R"({"miningFee": {"satoshis": 5, "bytes": 1000}})"}, 50, 1000},
        {{502, "<html>"}, 50, 1000},
    };
    for (const auto& c : cases) {
        nettest::TlsTestServer server(nettest::CertFolder("wide"));
        Use(server);
        server.Script("/v1/policy", {c.policy});
        // The rate comes from policy.miningFee only when satoshis is a non-negative number and
        // bytes is positive. Otherwise it is 50 sat per 1000 bytes.
        const wallet::FeeRate rate = wallet::CurrentFeeRate();
        EXPECT_EQ(rate.satoshis, c.satoshis) << (&c - cases);
        EXPECT_EQ(rate.bytes, c.bytes) << (&c - cases);
        // Remembered: a second payment asks nobody.
        wallet::CurrentFeeRate();
        // Each case's new server still sees exactly one policy request. The second call within the
        // case adds none.
        EXPECT_EQ(server.Seen("/v1/policy").size(), 1u) << (&c - cases);
    }
}

TEST_F(Services, APendingEntrySettlesOnlyOnTheExplorersWord) {
    BoundWallet bound;
    const std::string path = bound.temp.data() + "/wyrmstrike_ui.json";
    const std::string txid = Txid("7a");
    // The clock is passed in, so entry ages are exact seconds: now minus age.
    const int64_t now = 1765000000;
    const struct {
        Answer hex;
        int64_t age;
        std::optional<arcade::EntryState> left;  // nothing: forgotten
    } cases[] = {
        {{404, "unknown transaction"}, 700, std::nullopt},
        {{404, "unknown transaction"}, 60, arcade::EntryState::Pending},  // too early to give up on it
        {{502, "<html>"}, 700, arcade::EntryState::Pending},              // no answer proves nothing
        {{200, "00"}, 700, arcade::EntryState::Pending},                  // not the transaction
    };
    for (const auto& c : cases) {
        nettest::TlsTestServer server(nettest::CertFolder("wide"));
        Use(server);
        server.Script("/v1/bsv/main/tx/" + txid + "/hex", {c.hex});
        // The entry is written as Pending and dated age seconds ago. SettlePaidEntries then asks
        // the explorer for the transaction's hex.
        ASSERT_TRUE(arcade::NotePaidEntry(path, {txid, arcade::EntryState::Pending, now - c.age}).ok());
        // A 404 drops an entry that is 700 s old but not one that is 60 s old. A failed request or
        // wrong hex leaves the entry Pending.
        const std::vector<arcade::PaidEntry> left = arcade::SettlePaidEntries(path, now);
        ASSERT_EQ(left.size(), c.left ? 1u : 0u) << (&c - cases);
        if (c.left) {
            EXPECT_EQ(left[0].state, *c.left) << (&c - cases);
        }
        (void)arcade::ForgetPaidEntry(path, txid);
    }
}

// The process wallet paying through scripted services.
class Payments : public Services {
protected:
    // Every payment here sees the same setup: a fee of 1000 sat per 1000 bytes, and empty coin
    // lists for the first two receive addresses and the identity address. Only the coins given to
    // Coins exist.
    void SetUp() override {
        Services::SetUp();
        Use(server);
        server.Script("/v1/policy", {{200, R"({"policy": {"miningFee": {"satoshis": 1000, "bytes": 1000}}})"}});
        for (const std::string& address : {bound.Receive(0), bound.Receive(1), bound.wallet.identityAddress})
            server.Script(List(address), {{200, "[]"}});
    }

    static std::string List(const std::string& address) { return "/v1/bsv/main/address/" + address + "/unspent/all"; }
    // Each coin gets its own txid from '1' + i followed by "f2e", so the fourth coin is the "4f2e"
    // that the three-pass test checks. The list replaces receive address 0's empty one.
    void Coins(const std::vector<int64_t>& values) {
        Json list = Json::array();
        for (size_t i = 0; i < values.size(); ++i)
            list.push_back(
                {{"tx_hash", Txid(std::string(1, char('1' + i)) + "f2e")}, {"tx_pos", 0}, {"value", values[i]}});
        server.Script(List(bound.Receive(0)), {{200, list.dump()}});
    }
    // The payment's line, as the person paying reads it.
    std::string Pay() {
        // PayOutputs is called with this lock held. The payment sends 5000 sats to the house
        // address.
        std::unique_lock<std::mutex> lock(wallet::WalletMutex());
        return wallet::PaymentLine(
            wallet::PayOutputs(lock, {{5000, wallet::P2pkhLockingScript(bound.HashOf(kHouse))}}));
    }

    nettest::TlsTestServer server{nettest::CertFolder("wide")};
    BoundWallet bound;
};

TEST_F(Payments, ThreePassesOfConflictsThenTheRetryLine) {
    Coins({10000, 9000, 8000, 7000});
    // Every pass is refused by the intake and then by the explorer as a conflict.
    server.Script("/oi/submit", {{409, R"({"ok": false})"}});
    server.Script("/v1/bsv/main/tx/raw", {{400, "txn-mempool-conflict"}});
    EXPECT_EQ(Pay(), "error: broadcast failed after retry.");
    // One submission per pass; three conflicts use up the passes and produce the retry line.
    EXPECT_EQ(server.Seen("/oi/submit").size(), 3u);
    const Json file = wallet::pairing::ReadJsonFile(wallet::SpentSetPath(bound.wallet));
    EXPECT_EQ(file["outpoints"].size(), 6u);  // the three coins tried, in both byte orders
    // The fourth coin is never tried, so it is never marked.
    EXPECT_FALSE(wallet::IsSpent(bound.wallet, Txid("4f2e"), 0));
}

TEST_F(Payments, AConflictOnTheOnlyCoinLeavesNothingToPay) {
    Coins({10000});
    server.Script("/oi/submit", {{409, R"({"ok": false})"}});
    server.Script("/v1/bsv/main/tx/raw", {{400, "txn-mempool-conflict"}});
    // The only coin is marked spent after its conflict, which leaves a balance of 0.
    EXPECT_EQ(Pay(), "error: you have 0 in your Satchel wallet.");
}

TEST_F(Payments, ARefusalOtherThanAConflictEndsThePayment) {
    Coins({10000, 9000});
    server.Script("/oi/submit", {{400, R"({"ok": false})"}});
    server.Script("/v1/bsv/main/tx/raw", {{400, "mandatory-script-verify-flag-failed (x)"}});
    EXPECT_EQ(Pay(), "error: broadcast failed: HTTP 400 " + kDash + " mandatory-script-verify-flag-failed (x)");
    // A refusal other than a conflict stops after the first pass.
    EXPECT_EQ(server.Seen("/oi/submit").size(), 1u);
}

TEST_F(Payments, TooFewCoinsFailInTheThirdPassWithTheBuildersWords) {
    Coins({3000});
    // One input, one output: 85 bytes in the estimate form, 192 signed, at
    // the published 1000 sat/kB.
    EXPECT_EQ(Pay(), "error: insufficient funds. Need 5192 sats, you have 3000 in your Satchel wallet.");
    EXPECT_TRUE(server.Seen("/oi/submit").empty());
}

TEST_F(Payments, CoinListsThatCannotBeHadAreNamedWithTheEmptyWallet) {
    server.Script(List(bound.Receive(0)), {{502, "<html></html>"}});
    server.Script("/v1/bsv/main/address/" + bound.Receive(0) + "/unspent", {{502, "<html></html>"}});
    server.Script("/v1/bsv/main/address/" + bound.Receive(0) + "/unconfirmed/unspent", {{502, "<html></html>"}});
    // The status of the failed coin lists is appended to the empty-wallet line.
    EXPECT_EQ(Pay(), "error: you have 0 in your Satchel wallet. (HTTP 502)");
}

TEST_F(Payments, OnlyAnHdWalletPays) {
    {
        std::lock_guard<std::mutex> lock(wallet::WalletMutex());
        // Unloading the process wallet and then removing the binding leaves no wallet at all.
        wallet::UnloadWallet(wallet::ProcessWallet());
    }
    wallet::pairing::RemoveBinding();
    EXPECT_EQ(Pay(), "error: no Orbweave Satchel wallet. Use satchel create first.");
    // A wallet with only a single private key is loaded and bound. It exists, but it is not HD.
    testing_support::AddWallet("w2", {{"priv", "e8f32e723decf4051aefac8e2c93c9c5b214313817cdb01a1494b917c8436b35"}});
    wallet::pairing::WriteBinding("w2");
    EXPECT_EQ(Pay(), "error: need an HD Satchel wallet.");
    // The arcade payments ask for a connected HD wallet before anything else.
    EXPECT_EQ(wallet::PaymentLine(arcade::PayArcadeEntry(kHouse, kHouse)),
              "error: Satchel wallet not connected. Create or Restore in Satchel, then Connect in the app.");
}

TEST_F(Payments, ArcadePaymentsCheckPayloadsAndAddressesBeforeAnyRequest) {
    const config::Config good = config::GetConfig();
    const std::string pot = good.potAddress;
    const struct {
        // Captureless lambdas, so they convert to plain function pointers.
        wallet::PaymentResult (*pay)(const std::string&);
        std::string line;
    } payloads[] = {
        {[](const std::string& p) { return arcade::PayScoreRecord(config::GetConfig().oracleAddress, p); },
         "error: empty arcade score payload."},
        {[](const std::string& p) { return arcade::PayReportFee(p); }, "error: empty report payload."},
    };
    for (const auto& p : payloads) {
        // An empty payload is refused with its own line for each payment kind.
        EXPECT_EQ(p.pay("").status, wallet::PaymentStatus::Refused);
        EXPECT_EQ(wallet::PaymentLine(p.pay("")), p.line);
    }

    EXPECT_EQ(wallet::PaymentLine(arcade::PayArcadeEntry("1BadAddress", pot)),
              "error: arcade house address decode failed.");
    EXPECT_EQ(wallet::PaymentLine(arcade::PayArcadeEntry(kHouse, kHouse + "x")),
              "error: arcade pot address decode failed.");
    EXPECT_EQ(wallet::PaymentLine(arcade::PayScoreRecord("", "record")), "error: arcade oracle decode failed.");
    // Each address check is reached by breaking one config field at a time, starting from the good
    // config.
    config::Config config = good;
    config.reportFeeAddress = "nope";
    config::SetConfig(config);
    EXPECT_EQ(wallet::PaymentLine(arcade::PayReportFee("report")), "error: report fee address decode failed.");
    config = good;
    config.reportOracleAddress = "nope";
    config::SetConfig(config);
    EXPECT_EQ(wallet::PaymentLine(arcade::PayReportFee("report")), "error: report oracle decode failed.");
    // None of these checks led to a coin list or a submission.
    EXPECT_TRUE(server.Seen(List(bound.Receive(0))).empty());
    EXPECT_TRUE(server.Seen("/oi/submit").empty());
}

TEST(ArcadePaymentsUnconnected, TheConnectionLineComesBeforeThePayloadLine) {
    testing_support::TempDataFolder temp;
    // A fresh data folder with no binding gives the unconnected state.
    wallet::pairing::InitAppBinding(temp.root() + "/game", "Wyrmstrike");
    {
        std::lock_guard<std::mutex> lock(wallet::WalletMutex());
        wallet::UnloadWallet(wallet::ProcessWallet());
    }
    const std::string line =
        "error: Satchel wallet not connected. Create or Restore in Satchel, then Connect in the app.";
    // The payloads are empty, yet the connection line comes first for all three payment kinds.
    EXPECT_EQ(wallet::PaymentLine(arcade::PayScoreRecord(kHouse, "")), line);
    EXPECT_EQ(wallet::PaymentLine(arcade::PayReportFee("")), line);
    EXPECT_EQ(wallet::PaymentLine(arcade::PayArcadeEntry(kHouse, kHouse)), line);
}

TEST_F(Services, TheHostClaimIsSignedByTheIdentityKeyAndSentOncePerClaim) {
    BoundWallet bound;
    nettest::TlsTestServer server(nettest::CertFolder("wide"));
    Use(server);
    const std::string key = bound.wallet.identityPublicKey;
    const std::string address = bound.wallet.receiveAddress, ord = bound.wallet.ordinalsAddress;
    server.Script("/api/paymail/claim", {{200, R"({"ok": true})"}});

    auto upper = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    // The alias has a leading space, an '@' and a domain, and the key is upper-cased. The body
    // sent must still carry the first alias in lower case and the key as given by the wallet.
    const base::Result<void> ann =
        wallet::pairing::ClaimOnHost(" @Ann@elsewhere", upper(key), address, "avatar-1", ord);
    ASSERT_TRUE(ann.ok()) << ann.message();
    const base::Result<void> bob = wallet::pairing::ClaimOnHost("bob", key, address, "", "");
    ASSERT_TRUE(bob.ok()) << bob.message();
    const std::vector<nettest::SeenRequest> seen = server.Seen("/api/paymail/claim");
    ASSERT_EQ(seen.size(), 2u);
    for (size_t i = 0; i < seen.size(); ++i) {
        const Json body = Json::parse(seen[i].body);
        const std::string alias = i == 0 ? "ann" : "bob";
        EXPECT_EQ(body["alias"], alias);
        EXPECT_EQ(body["pubkey"], key);
        EXPECT_EQ(body["address"], address);
        EXPECT_EQ(body["avatar"], i == 0 ? "avatar-1" : "");
        // ordAddress is present only when an ordinals address was passed.
        EXPECT_EQ(body.contains("ordAddress"), i == 0);
        ASSERT_TRUE(body["ts"].is_number_integer());
        // The signed text joins the tag, alias, key and address with '|'. It then adds avatar and
        // ordinals address only when they are present, and ends with the body's ts.
        const std::string message = "QX-PAYMAIL-CLAIM|" + alias + "|" + key + "|" + address + "|" +
                                    (i == 0 ? "avatar-1|" + ord + "|" : "|") +
                                    std::to_string(body["ts"].get<int64_t>());
        const base::Bytes compact = wallet::Base64Decode(body["sig"].get<std::string>());
        // The signature is a bare 64-byte r followed by s, with no header byte. It is checked by
        // DER-encoding it and verifying it against the identity key over the message digest.
        ASSERT_EQ(compact.size(), 64u);
        wallet::RawSignature signature;
        std::copy(compact.begin(), compact.begin() + 32, signature.r.begin());
        std::copy(compact.begin() + 32, compact.end(), signature.s.begin());
        EXPECT_TRUE(wallet::VerifyDigest(base::HexDecode(key), *wallet::MessageDigest(message),
                                         wallet::EncodeDerSignature(signature)))
            << message;
    }

    const struct {
        base::Result<void> claimed;
        std::string error;
    } invalid[] = {
        {wallet::pairing::ClaimOnHost("", key, address, "", ""), "need alias and pubkey"},
        {wallet::pairing::ClaimOnHost("ann", "", address, "", ""), "need alias and pubkey"},
        {wallet::pairing::ClaimOnHost("ann", bound.wallet.receivePublicKey, address, "", ""),
         "identity pubkey mismatch"},
    };
    for (const auto& c : invalid) {
        EXPECT_EQ(c.claimed.message(), c.error);
        EXPECT_EQ(c.claimed.kind(), base::ErrorKind::Invalid) << c.error;
    }
    const struct {
        Answer reply;
        std::string error;
    } refusals[] = {
        {{409, R"({"error": "ann@arcade is already taken"})"}, "ann@arcade is already taken"},
        {{500, "<html>oops</html>"}, "HTTP 500"},
        {{403, R"({"error": 5})"}, "HTTP 403 " + kDash + R"( {"error": 5})"},
    };
    for (const auto& r : refusals) {
        server.Script("/api/paymail/claim", {r.reply});
        const base::Result<void> claimed = wallet::pairing::ClaimOnHost("ann", key, address, "", "");
        EXPECT_EQ(claimed.message(), r.error);
        EXPECT_EQ(claimed.kind(), base::ErrorKind::Refused) << r.error;
    }

    // The memo: an accepted claim is not sent again until something in it changes.
    server.Script("/api/paymail/claim", {{200, "{}"}});
    const size_t before = server.Seen("/api/paymail/claim").size();
    wallet::pairing::HostClaim claim{"carol", key, address, "", ord};
    // The second identical claim is answered from the memo without a request.
    EXPECT_TRUE(wallet::pairing::ClaimOnHostOnce(claim).ok());
    EXPECT_TRUE(wallet::pairing::ClaimOnHostOnce(claim).ok());
    EXPECT_EQ(server.Seen("/api/paymail/claim").size(), before + 1);
    claim.avatar = "avatar-2";
    // A changed avatar counts as a new claim and is sent.
    EXPECT_TRUE(wallet::pairing::ClaimOnHostOnce(claim).ok());
    EXPECT_EQ(server.Seen("/api/paymail/claim").size(), before + 2);
    // An empty alias means there is nothing to claim. It succeeds without a request.
    EXPECT_TRUE(wallet::pairing::ClaimOnHostOnce({"", key, address, "", ""}).ok());  // nothing to claim
    EXPECT_EQ(server.Seen("/api/paymail/claim").size(), before + 2);
}

TEST_F(Services, TheHostRoleSetsTheLocalQuotaRole) {
    BoundWallet bound;
    nettest::TlsTestServer server(nettest::CertFolder("wide"));
    Use(server);
    const std::string key = bound.wallet.identityPublicKey;
    const std::string path = "/api/paymail/quota/" + key;
    const struct {
        Answer reply;
        Json role;  // null: no "host_role" in the registry
    } cases[] = {
        {{200, R"({"role": "DEV", "quota": 20})"}, "dev"},
        {{404, R"({"error": "unknown"})"}, "dev"},  // a failure leaves the role
        {{200, "not json", "text/plain"}, "dev"},
        {{200, R"({"role": "architect"})"}, "architect"},
        {{200, R"({"role": "default"})"}, nullptr},
        {{200, R"({"role": "dev"})"}, "dev"},
        {{200, R"({"quota": 10})"}, nullptr},
    };
    for (const auto& c : cases) {
        server.Script(path, {c.reply});
        wallet::pairing::SyncHostRole(key);
        const Json registry = wallet::pairing::ReadJsonFile(wallet::pairing::DataFolder() + "/orbweave_paymail.json");
        // A registry that is missing, not an object, or has no host_role counts as null.
        EXPECT_EQ(registry.is_object() && registry.contains("host_role") ? registry["host_role"] : Json(nullptr),
                  c.role)
            << (&c - cases);
    }
}

}  // namespace
}  // namespace payments_unit
