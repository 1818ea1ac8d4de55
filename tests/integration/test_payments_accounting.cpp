// Every satoshi accounted for on the devnet: entries paid while the services
// fail the way real ones do charge exactly what the game reported, a paid
// entry survives a crash, and coins set aside by a spend the network never
// took come back.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "arcade/paid_entries.h"
#include "config/config.h"
#include "tests/integration/exit_after_broadcast.h"
#include "tests/integration/payments_fixture.h"
#include "wallet/background_post.h"
#include "wallet/outpoint.h"
#include "wallet/spent_set.h"
#include "wallet/utxo_fetch.h"
#include "wallet/wallet_state.h"
#include "wallet/wallet_status.h"

namespace payments_test {
namespace {

using Json = nlohmann::json;

int64_t Sum(const std::vector<wallet::Utxo>& coins) {
    int64_t sum = 0;
    for (const wallet::Utxo& c : coins) sum += c.value;
    return sum;
}

TEST_F(PaymentsTest, EntriesUnderFaultsChargeExactlyWhatTheGameReported) {
    CreateWallet();
    const std::string address = ReceiveAddress();
    Fund(address, 400000);
    ASSERT_TRUE(Connect().ok());
    const std::string path = arcade::UiStateFilePath();
    const std::string intake = "/oi/submit", explorer = std::string(kExplorer) + "/tx/raw", arc = "/v1/tx";
    auto fault = [](const std::string& path, const char* kind, int delayMs = 0) {
        Json f = {{"path", path}, {"kind", kind}};
        if (delayMs) f["delay_ms"] = delayMs;
        return f;
    };
    enum class Said { Success, Error, Pending };
    const struct {
        const char* what;
        std::vector<Json> faults;
        Said said;
    } cases[] = {
        {"no fault", {}, Said::Success},
        {"the intake takes it and answers too late", {fault(intake, "accept_then_drop", 3000)}, Said::Success},
        {"the intake names another txid", {fault(intake, "wrong_txid")}, Said::Success},
        {"a false \"Missing inputs\"", {fault(intake, "html"), fault(explorer, "missing_inputs")}, Said::Success},
        {"every service down", {fault(intake, "html"), fault(explorer, "html"), fault(arc, "html")}, Said::Error},
        // Held before the ledger sees it: the game gives up, and the
        // transaction lands after the answer.
        {"the intake answers after the game gave up",
         {fault(intake, "delay", 5000), fault(explorer, "html"), fault(arc, "html")},
         Said::Pending},
    };
    int successes = 0;
    std::string pending;
    for (const auto& c : cases) {
        for (const Json& f : c.faults) Fault(f);
        const wallet::PaymentResult result = arcade::EnterArcade(path);
        Fault({{"clear", true}});
        const Said said = result.paid()                                     ? Said::Success
                          : result.status == wallet::PaymentStatus::Pending ? Said::Pending
                                                                            : Said::Error;
        EXPECT_EQ(said, c.said) << c.what << ": " << wallet::PaymentLine(result);
        if (said == Said::Success) ++successes;
        if (said == Said::Pending) {
            pending = result.txid;
            EXPECT_NE(wallet::PaymentLine(result).find(result.txid), std::string::npos) << "the line names the txid";
        }
    }
    ASSERT_FALSE(pending.empty());

    // The late transaction reaches the ledger; the next refresh settles it.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    wallet::WaitForBackgroundPosts(std::chrono::seconds(20));
    {
        // The panel's next timed refresh: the lists are older than its 8 s.
        std::lock_guard<std::mutex> lock(wallet::WalletMutex());
        for (wallet::UtxoCacheEntry& entry : wallet::ProcessWallet().utxoCache)
            entry.fetchedAtNs -= 9 * wallet::kNsPerSecond;
    }
    const wallet::WalletStatus status = wallet::RefreshWalletStatus();
    const std::vector<arcade::PaidEntry> entries = arcade::SettlePaidEntries(path, wallet::UnixSeconds());
    int settled = 0;
    for (const arcade::PaidEntry& e : entries) settled += e.txid == pending && e.state == arcade::EntryState::Paid;
    EXPECT_EQ(settled, 1) << "the pending entry became a playable run";
    EXPECT_EQ(static_cast<int>(entries.size()), successes + settled) << "every paid entry is kept until played";

    // What reached the chain is what the game said it paid.
    const wallet::UtxoFetch pot = wallet::FetchUtxos(config::GetConfig().potAddress);
    ASSERT_TRUE(pot.ok);
    int potPayments = 0;
    for (const wallet::Utxo& u : pot.utxos) potPayments += u.value == 3000;
    EXPECT_EQ(potPayments, successes + settled);
    // And the balance the game shows is the explorer's coins of the address.
    const wallet::UtxoFetch own = wallet::FetchUtxos(address);
    ASSERT_TRUE(own.ok);
    EXPECT_EQ(status.balance, Sum(own.utxos));
}

TEST_F(PaymentsTest, AnEntryCutOffByACrashIsOfferedAfterTheRestart) {
    CreateWallet();
    Fund(ReceiveAddress(), 50000);
    ASSERT_TRUE(Connect().ok());
    const std::string path = arcade::UiStateFilePath();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ExitAfterNextBroadcast();
        (void)arcade::EnterArcade(path);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), kExitAfterBroadcastStatus);

    std::vector<arcade::PaidEntry> entries = arcade::ReadPaidEntries(path);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].state, arcade::EntryState::Pending) << "noted before it went out";
    entries = arcade::SettlePaidEntries(path, wallet::UnixSeconds());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].state, arcade::EntryState::Paid);
    EXPECT_EQ(Transaction(entries[0].txid).outputs[1].amount, 3000);
}

TEST_F(PaymentsTest, SpendsTheNetworkNeverTookGiveTheirCoinsBackAfterTenMinutes) {
    CreateWallet();
    const std::string address = ReceiveAddress();
    const std::string stale = Fund(address, 30000), fresh = Fund(address, 20000), known = Fund(address, 10000);
    ASSERT_TRUE(Connect().ok());
    const std::string spender = Paid(Entry());  // spends the 30000 coin: a spend the network knows
    const std::string nobody(64, 'e');
    const int64_t now = wallet::UnixSeconds();
    {
        std::lock_guard<std::mutex> lock(wallet::WalletMutex());
        wallet::WalletState& wallet = wallet::ProcessWallet();
        // Aged by hand: the entry's own mark, and two marks of a spender
        // nobody knows, one old and one fresh, and one of a coin no list has.
        for (auto& [key, mark] : wallet.spent) mark.writtenAt = now - 700;
        wallet::AddSpent(wallet, fresh, 0, nobody, now - 60);
        wallet::AddSpent(wallet, known, 0, nobody, now - 700);
        wallet::AddSpent(wallet, std::string(64, 'd'), 0, nobody, now - 700);
        wallet::SaveSpentSet(wallet);
    }
    const int64_t before = wallet::RefreshWalletStatus().balance;
    std::lock_guard<std::mutex> lock(wallet::WalletMutex());
    const wallet::WalletState& wallet = wallet::ProcessWallet();
    EXPECT_FALSE(wallet::IsSpent(wallet, known, 0)) << "unknown spender, still listed, old: given back";
    EXPECT_TRUE(wallet::IsSpent(wallet, fresh, 0)) << "younger than ten minutes: kept";
    EXPECT_FALSE(wallet::IsSpent(wallet, std::string(64, 'd'), 0)) << "no list has the coin: pruned";
    // The entry's spend is known and its coin is no longer listed: the mark
    // has done its work either way, and the coin is never offered.
    EXPECT_FALSE(wallet::FindSpent(wallet, stale, 0) && wallet::FindSpent(wallet, stale, 0)->spender != spender);
    EXPECT_GE(before, 10000);
}

}  // namespace
}  // namespace payments_test
