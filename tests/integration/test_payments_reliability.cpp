// A game killed between a broadcast and its bookkeeping, and cache files
// damaged on disk: the next payment still goes through.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "arcade/payments.h"
#include "config/config.h"
#include "tests/integration/exit_after_broadcast.h"
#include "tests/integration/payments_fixture.h"
#include "tests/support/wallet_files.h"
#include "wallet/background_post.h"
#include "wallet/balance.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/wallet_file.h"
#include "wallet/wallet_state.h"
#include "wallet/wallet_status.h"

namespace payments_test {
namespace {

using Json = nlohmann::json;

TEST_F(PaymentsTest, AGameKilledRightAfterABroadcastPaysAgainOnceRestarted) {
    const std::string id = CreateWallet();
    const std::string address = ReceiveAddress();
    const std::string large = Fund(address, 50000);
    const std::string small = Fund(address, 20000);
    ASSERT_TRUE(Connect().ok());
    // The explorer's view of the moment; a restarted game meets it again
    // while the explorer has not indexed the crashed payment.
    ASSERT_EQ(wallet::RefreshWalletStatus().balance, 70000);

    wallet::WaitForBackgroundPosts(std::chrono::seconds(20));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ExitAfterNextBroadcast();
        Entry();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), kExitAfterBroadcastStatus) << "the crashed payment did not reach its broadcast";
    EXPECT_EQ(devnet.Get("/devnet/status").Json()["mempool"], 3);  // two fundings and the crashed payment
    EXPECT_FALSE(Lists(SpentFile(id), large + ":0"));

    // The coin the crashed payment spent is offered again, meets the
    // conflict, and the next pass pays with the other one.
    wallet::ParsedTransaction tx = Transaction(Paid(Entry()));
    ASSERT_EQ(tx.inputs.size(), 1u);
    EXPECT_EQ(PrevTxid(tx.inputs[0]), small);
    EXPECT_TRUE(Lists(SpentFile(id), large + ":0"));

    // A clean restart reads the spent set back and pays from the crashed
    // payment's change, which the explorer lists by now.
    {
        std::lock_guard<std::mutex> lock(wallet::WalletMutex());
        wallet::UnloadWallet(wallet::ProcessWallet());
    }
    tx = Transaction(Paid(Entry()));
    ASSERT_EQ(tx.inputs.size(), 1u);
    EXPECT_EQ(tx.inputs[0].vout, 2u);
    EXPECT_NE(PrevTxid(tx.inputs[0]), large);
    EXPECT_NE(PrevTxid(tx.inputs[0]), small);
}

TEST_F(PaymentsTest, DamagedSpentSetAndFaceFilesReadAsAbsentAndNeverStopAPayment) {
    const std::string id = CreateWallet();
    const std::string address = ReceiveAddress();
    const std::string funding = Fund(address, 30000);
    const std::string spentPath = wallet::pairing::DataFolder() + "/ord_snap/" + id + "_spent.json";
    const std::string facePath = wallet::pairing::DataFolder() + "/tx_hist/" + id + "_face.json";
    testing_support::WriteTextFile(spentPath, "{\"outpoints\": [\"" + funding + ":0\", \"ab");  // cut short
    testing_support::WriteTextFile(facePath, std::string("\0\xff{\"sats\":", 10));
    ASSERT_TRUE(Connect().ok());
    {
        std::lock_guard<std::mutex> lock(wallet::WalletMutex());
        EXPECT_TRUE(wallet::ProcessWallet().spent.empty());
        EXPECT_EQ(wallet::ReadFaceBalance(wallet::ProcessWallet()), -1);
    }

    const std::string txid = Paid(Entry());
    EXPECT_EQ(PrevTxid(Transaction(txid).inputs.at(0)), funding);
    EXPECT_TRUE(Lists(SpentFile(id), funding + ":0"));
    EXPECT_EQ(wallet::pairing::ReadJsonFile(facePath),
              (Json{{"address", address}, {"sats", 30000 - 5000 - kEntryFee}}));
}

}  // namespace
}  // namespace payments_test
