// The game's payments on a real devnet with a wallet made by the real satchel
// program: entry, score record and report outputs in order, the builder's fee,
// change spent before any explorer lists it, coins spent behind the wallet's
// back, broadcasters that refuse, stall or rate-limit, the balance shown
// around a payment, and the paymail claim on the host.
#include <chrono>

#include "arcade/payments.h"
#include "base/bytes.h"
#include "config/config.h"
#include "tests/integration/payments_fixture.h"
#include "tests/support/wallet_files.h"
#include "wallet/base58.h"
#include "wallet/outpoint.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/pairing/host_claim.h"
#include "wallet/script.h"
#include "wallet/spent_set.h"
#include "wallet/wallet_state.h"
#include "wallet/wallet_status.h"

namespace payments_test {
namespace {

using Json = nlohmann::json;
using devnet_test::PayTo;

base::Bytes LockTo(const std::string& address) { return wallet::P2pkhLockingScript(*wallet::DecodeAddress(address)); }

// Another program spends `coin` of the test wallet's first receive address.
base::Bytes SpendBehindTheWallet(PaymentsTest& test, const std::string& coin, int64_t value) {
    const devnet_test::TestKey key = test.WalletKey(0);
    return devnet_test::SignedTransaction(key, {{coin, 0, value}},
                                          {PayTo(devnet_test::KeyFor("elsewhere").address, value - 500)});
}

TEST_F(PaymentsTest, EntryPaysHouseThenPotAndTheNextPaymentsSpendTheChangeBeforeAnyExplorerListsIt) {
    CreateWallet();
    const std::string address = ReceiveAddress();
    ASSERT_EQ(address, testing_support::kTestReceive0);
    const std::string funding = Fund(address, 100000);
    ASSERT_TRUE(Connect().ok());
    const config::Config& config = config::GetConfig();

    const std::string first = Paid(Entry());
    wallet::ParsedTransaction tx = Transaction(first);
    ASSERT_EQ(tx.inputs.size(), 1u);
    EXPECT_EQ(PrevTxid(tx.inputs[0]), funding);
    ASSERT_EQ(tx.outputs.size(), 3u);
    EXPECT_EQ(tx.outputs[0].amount, 2000);
    EXPECT_EQ(tx.outputs[0].script, LockTo(config.houseAddress));
    EXPECT_EQ(tx.outputs[1].amount, 3000);
    EXPECT_EQ(tx.outputs[1].script, LockTo(config.potAddress));
    EXPECT_EQ(tx.outputs[2].script, LockTo(address));
    EXPECT_EQ(100000 - 5000 - tx.outputs[2].amount, kEntryFee);
    int64_t change = tx.outputs[2].amount;

    // From here on no coin list answers: only the change the wallet recorded can pay.
    Fault({{"path", std::string(kExplorer) + "/address/*"}, {"kind", "html"}, {"times", 0}});
    const std::string second = Paid(Entry());
    tx = Transaction(second);
    ASSERT_EQ(tx.inputs.size(), 1u);
    EXPECT_EQ(PrevTxid(tx.inputs[0]), first);
    EXPECT_EQ(tx.inputs[0].vout, 2u);
    change = tx.outputs.back().amount;

    // A score record: the oracle's marker, then the record as one push (300 bytes: 4d 2c 01).
    const std::string record(300, 'r');
    tx = Transaction(Paid(arcade::PayScoreRecord(config.oracleAddress, record)));
    ASSERT_EQ(tx.outputs.size(), 3u);
    EXPECT_EQ(tx.outputs[0].amount, 1);
    EXPECT_EQ(tx.outputs[0].script, LockTo(config.oracleAddress));
    EXPECT_EQ(tx.outputs[1].amount, 0);
    EXPECT_EQ(tx.outputs[1].script, wallet::DataOutputScript(base::Bytes(record.begin(), record.end())));
    EXPECT_EQ(base::HexEncode(tx.outputs[1].script.data(), 5), "006a4d2c01");
    EXPECT_EQ(tx.outputs[2].script, LockTo(address));
    // 435 bytes in the estimate form, 542 signed, at 50 sat/kB.
    EXPECT_EQ(change - 1 - tx.outputs[2].amount, 28);

    tx = Transaction(Paid(arcade::PayReportFee("a report")));
    ASSERT_EQ(tx.outputs.size(), 4u);
    EXPECT_EQ(tx.outputs[0].amount, 1000);
    EXPECT_EQ(tx.outputs[0].script, LockTo(config.reportFeeAddress));
    EXPECT_EQ(tx.outputs[1].amount, 1);
    EXPECT_EQ(tx.outputs[1].script, LockTo(config.reportOracleAddress));
    EXPECT_EQ(tx.outputs[2].script, wallet::DataOutputScript(base::Bytes{'a', ' ', 'r', 'e', 'p', 'o', 'r', 't'}));
}

TEST_F(PaymentsTest, StatusShowsTheBalanceAndHoldsItSteadyWhileTheExplorerCatchesUp) {
    const std::string id = CreateWallet();
    const std::string address = ReceiveAddress();
    Fund(address, 2000000);
    ASSERT_TRUE(Connect().ok());
    const wallet::WalletStatus status = wallet::RefreshWalletStatus();
    EXPECT_TRUE(status.loaded);
    EXPECT_TRUE(status.hd);
    EXPECT_TRUE(status.data);
    EXPECT_EQ(status.balance, 2000000);
    EXPECT_EQ(status.address, address);
    const Json face = wallet::pairing::ReadJsonFile(wallet::pairing::DataFolder() + "/tx_hist/" + id + "_face.json");
    EXPECT_EQ(face, (Json{{"address", address}, {"sats", 2000000}}));

    Paid(Entry());
    const int64_t expected = 2000000 - 5000 - kEntryFee;
    {
        std::lock_guard<std::mutex> lock(wallet::WalletMutex());
        EXPECT_EQ(wallet::ProcessWallet().shownBalance, expected);
        EXPECT_EQ(wallet::ProcessWallet().expectedBalance, expected);
    }

    // More than a million satoshis arrive within 45 seconds of the payment:
    // taken for a list that still shows spent coins, the expected figure stays.
    Fund(address, 1100000);
    auto age = [](std::chrono::seconds listAge, std::chrono::seconds sincePayment) {
        std::lock_guard<std::mutex> lock(wallet::WalletMutex());
        wallet::WalletState& wallet = wallet::ProcessWallet();
        const int64_t now = wallet::MonotonicNs();
        for (wallet::UtxoCacheEntry& entry : wallet.utxoCache)
            entry.fetchedAtNs = now - listAge.count() * wallet::kNsPerSecond;
        wallet.lastPaymentNs = now - sincePayment.count() * wallet::kNsPerSecond;
    };
    age(std::chrono::seconds(9), std::chrono::seconds(10));
    EXPECT_EQ(wallet::RefreshWalletStatus().balance, expected);
    age(std::chrono::seconds(9), std::chrono::seconds(50));
    EXPECT_EQ(wallet::RefreshWalletStatus().balance, expected + 1100000);
}

TEST_F(PaymentsTest, ACoinSpentInTheMempoolBehindTheWalletsBackIsMarkedSpentAndAnotherPays) {
    const std::string id = CreateWallet();
    const std::string address = ReceiveAddress();
    const std::string large = Fund(address, 50000);
    const std::string small = Fund(address, 20000);
    ASSERT_TRUE(Connect().ok());
    ASSERT_EQ(wallet::RefreshWalletStatus().balance, 70000);  // both coins listed

    const devnet_test::Reply spent = devnet.Post(std::string(kExplorer) + "/tx/raw",
                                                 devnet_test::TxHexBody(SpendBehindTheWallet(*this, large, 50000)));
    ASSERT_EQ(spent.status, 200) << spent.body;

    const wallet::ParsedTransaction tx = Transaction(Paid(Entry()));
    ASSERT_EQ(tx.inputs.size(), 1u);
    EXPECT_EQ(PrevTxid(tx.inputs[0]), small);
    const std::vector<std::string> keys = SpentFile(id);
    EXPECT_TRUE(Lists(keys, large + ":0"));
    EXPECT_TRUE(Lists(keys, wallet::ReversedTxid(large) + ":0"));
}

TEST_F(PaymentsTest, InputsTheExplorerCallsMissingGoToArcAndThenToAnotherPass) {
    CreateWallet();
    const std::string address = ReceiveAddress();
    const std::string large = Fund(address, 50000);
    const std::string small = Fund(address, 20000);
    ASSERT_TRUE(Connect().ok());
    ASSERT_EQ(wallet::RefreshWalletStatus().balance, 70000);
    ASSERT_EQ(
        devnet
            .Post(std::string(kExplorer) + "/tx/raw", devnet_test::TxHexBody(SpendBehindTheWallet(*this, large, 50000)))
            .status,
        200);
    Mine();  // spent in a block: "Missing inputs" rather than a conflict

    // ARC's first answer is a 429: a fault that is used up shows ARC was asked.
    Fault({{"path", "/v1/tx"}, {"kind", "rate_limit"}, {"times", 1}});
    const wallet::ParsedTransaction tx = Transaction(Paid(Entry()));
    ASSERT_EQ(tx.inputs.size(), 1u);
    EXPECT_EQ(PrevTxid(tx.inputs[0]), small);
    EXPECT_TRUE(Faults().empty()) << Faults().dump();
}

TEST_F(PaymentsTest, RateLimitedListsAndBroadcastsAreWaitedOut) {
    CreateWallet();
    Fund(ReceiveAddress(), 30000);
    ASSERT_TRUE(Connect().ok());
    Fault({{"path", std::string(kExplorer) + "/address/*"}, {"kind", "rate_limit"}, {"times", 3}});
    Fault({{"path", "/oi/submit"}, {"kind", "rate_limit"}, {"times", 1}});  // one attempt: on to the explorer
    Fault({{"path", std::string(kExplorer) + "/tx/raw"}, {"kind", "rate_limit"}, {"times", 1}});
    Paid(Entry());
    EXPECT_TRUE(Faults().empty()) << Faults().dump();
}

TEST_F(PaymentsTest, AWalletWithoutCoinsSaysSo) {
    CreateWallet();
    ASSERT_TRUE(Connect().ok());
    EXPECT_EQ(wallet::PaymentLine(Entry()), "error: you have 0 in your Satchel wallet.");
}

// The intake takes the payment only after the game stopped waiting, and the
// explorer then answers that it already has it: that is a payment made.
TEST_F(PaymentsTest, APaymentTheNetworkAlreadyHasIsASuccess) {
    CreateWallet();
    const std::string funding = Fund(ReceiveAddress(), 30000);
    ASSERT_TRUE(Connect().ok());
    Fault({{"path", "/oi/submit"}, {"kind", "delay"}, {"delay_ms", 3000}});
    Fault({{"path", std::string(kExplorer) + "/tx/raw"}, {"kind", "delay"}, {"delay_ms", 2500}});
    const std::string txid = Paid(Entry());
    EXPECT_EQ(PrevTxid(Transaction(txid).inputs.at(0)), funding);
    // Booked like any payment: the next one spends its change.
    EXPECT_EQ(PrevTxid(Transaction(Paid(Entry())).inputs.at(0)), txid);
}

TEST_F(PaymentsTest, PaymailSyncClaimsTheAliasOnTheHostAndTakesTheHostRole) {
    const std::string id = CreateWallet();
    ASSERT_TRUE(Connect().ok());
    // Satchel names the wallet while the game runs; the game's refresh reads it.
    const std::string file = wallet::pairing::DataFolder() + "/wallets/" + id + "/wallet.json";
    Json wallet = wallet::pairing::ReadJsonFile(file);
    wallet["paymail"] = "ann";
    testing_support::WriteTextFile(file, wallet.dump(2));
    const std::string handle = "ann@" + config::GetConfig().paymailDomain;

    ASSERT_EQ(
        devnet.Post("/devnet/identity", Json{{"pubkey", testing_support::kTestIdentityKey}, {"role", "dev"}}).status,
        200);
    wallet::pairing::PaymailSync();
    const devnet_test::Reply known = devnet.Get("/api/bsvalias/id/" + handle);
    ASSERT_EQ(known.status, 200) << known.body;
    EXPECT_EQ(known.Json()["pubkey"], testing_support::kTestIdentityKey);
    EXPECT_EQ(wallet::pairing::ReadJsonFile(wallet::pairing::DataFolder() + "/orbweave_paymail.json")["host_role"],
              "dev");

    // A label the host gave to someone else is refused in the host's words.
    const std::string taken = config::GetConfig().operatorHandle;
    const base::Result<void> claimed =
        wallet::pairing::ClaimOnHost(taken, testing_support::kTestIdentityKey, testing_support::kTestReceive0, "", "");
    EXPECT_EQ(claimed.message(), taken + "@" + config::GetConfig().paymailDomain + " is already taken");
    EXPECT_EQ(claimed.kind(), base::ErrorKind::Refused);
}

}  // namespace
}  // namespace payments_test
