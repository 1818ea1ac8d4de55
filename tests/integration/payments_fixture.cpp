/*
 * Implements the PaymentsTest fixture. Each test gets its own devnet, and the satchel binary runs
 * as a child with piped stdin and stdout to create the wallet and report addresses. Funding,
 * mining and faults go through the devnet's /devnet routes, and transactions are read back from
 * the explorer routes. SetUp unloads the process wallet under the wallet mutex; TearDown waits for
 * background posts before unloading it again. Paid writes each successful payment, together with
 * every transaction it spends, as JSON under WYRM_PAYMENT_TXS. Free helpers build an entry payment
 * from the current configuration and read a wallet's spent-set file.
 */
#include "tests/integration/payments_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "arcade/payments.h"
#include "base/bytes.h"
#include "base/hash.h"
#include "base/result.h"
#include "config/config.h"
#include "net/http_global.h"
#include "platform/files.h"
#include "tests/support/wallet_files.h"
#include "wallet/background_post.h"
#include "wallet/base58.h"
#include "wallet/pairing/binding.h"
#include "wallet/pairing/connect.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/wallet_file.h"
#include "wallet/wallet_keys.h"

extern char** environ;

namespace payments_test {
namespace {

// The devnet serves its explorer routes under the kExplorer prefix.
std::string Explorer(const std::string& tail) { return kExplorer + tail; }

// Reads a pipe to its end.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    return text;
}

}  // namespace

std::string PrevTxid(const wallet::ParsedInput& input) {
    base::Hash256 reversed = input.prevTxid;
    // prevTxid is stored in the reverse of display order; reversing a copy gives the hex that
    // explorer URLs use.
    std::reverse(reversed.begin(), reversed.end());
    return base::HexEncode(reversed.data(), reversed.size());
}

void PaymentsTest::SetUp() {
    net::InitHttpClient();  // before any fetch thread starts
    const base::Result<void> started = devnet.Start({"--block-seconds", "0"});
    ASSERT_TRUE(started.ok()) << started.message();
    // The wallet mutex is held while the process wallet is unloaded and its last broadcast txid is
    // cleared, so every test starts with no wallet loaded.
    std::lock_guard<std::mutex> lock(wallet::WalletMutex());
    wallet::UnloadWallet(wallet::ProcessWallet());
    wallet::ProcessWallet().lastBroadcastTxid.clear();
}

void PaymentsTest::TearDown() {
    // The explorer relays of this test end before its devnet and
    // configuration go.
    wallet::WaitForBackgroundPosts(std::chrono::seconds(20));
    // The lock is taken only after background posts have finished.
    std::lock_guard<std::mutex> lock(wallet::WalletMutex());
    wallet::UnloadWallet(wallet::ProcessWallet());
}

std::string PaymentsTest::Satchel(const std::vector<std::string>& args, const std::string& input, int* rc) {
    int in[2], out[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child; dup2 onto 0 and 1 gives the child
    // its own copies without the flag. Without it, the child would inherit in[1] and never see end
    // of input.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> words{WYRM_SATCHEL_BIN};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, WYRM_SATCHEL_BIN, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // stdin is closed right after this write, so the child sees end of input.
    if (spawned == 0 && !input.empty()) (void)!::write(in[1], input.data(), input.size());
    ::close(in[1]);
    // Output is read to its end before waitpid, so the child is never left blocked writing to a
    // full pipe.
    const std::string text = spawned == 0 ? ReadAll(out[0]) : std::string();
    ::close(out[0]);
    int status = -1;
    if (spawned == 0) ::waitpid(pid, &status, 0);
    // If the spawn failed, status stays -1, which WIFEXITED does not treat as a normal exit, so
    // *rc becomes -1.
    if (rc) *rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return text;
}

std::string PaymentsTest::CreateWallet() {
    int rc = -1;
    // The mnemonic goes in on standard input, ended by a newline, rather than on the command line.
    const std::string out = Satchel({"create", "--name", "Player", "--mnemonic", "-"},
                                    std::string(testing_support::kTestMnemonic) + "\n", &rc);
    EXPECT_EQ(rc, 0);
    // The first line of output is taken as the wallet id; output with no newline is returned
    // whole.
    return out.substr(0, out.find('\n'));
}

std::string PaymentsTest::ReceiveAddress() {
    const std::string out = Satchel({"address"});
    return out.substr(0, out.find('\n'));
}

base::Result<void> PaymentsTest::Connect() {
    const std::string game = temp.root() + "/game";
    platform::MakeFolders(game);
    wallet::pairing::InitAppBinding(game, "Wyrmstrike");
    wallet::pairing::ConnectOptions options;
    options.programFolder = game;  // no satchel window is started
    options.interval = std::chrono::milliseconds(50);
    // Two polls 50 ms apart bound how long ConnectSatchel waits.
    options.polls = 2;
    return wallet::pairing::ConnectSatchel(options);
}

std::string PaymentsTest::Fund(const std::string& address, int64_t sats) {
    const devnet_test::Reply reply = devnet.Post("/devnet/fund", nlohmann::json{{"address", address}, {"sats", sats}});
    EXPECT_EQ(reply.status, 200) << reply.body;
    // Returns the answer's txid member, or an empty string when the member is absent.
    return reply.Json().value("txid", "");
}

void PaymentsTest::Mine() {
    const devnet_test::Reply reply = devnet.Post("/devnet/mine", std::string("{}"));
    EXPECT_EQ(reply.status, 200) << reply.body;
}

void PaymentsTest::Fault(const nlohmann::json& fault) {
    const devnet_test::Reply reply = devnet.Post("/devnet/faults", fault);
    EXPECT_EQ(reply.status, 200) << reply.body;
}

nlohmann::json PaymentsTest::Faults() { return devnet.Get("/devnet/status").Json()["faults"]; }

wallet::ParsedTransaction PaymentsTest::Transaction(const std::string& txid) {
    const devnet_test::Reply reply = devnet.Get(Explorer("/tx/" + txid + "/hex"));
    EXPECT_EQ(reply.status, 200) << txid << ": " << reply.body;
    // The explorer answer is the transaction's hex; a parse failure records a test failure and
    // returns a default transaction.
    const std::optional<wallet::ParsedTransaction> tx = wallet::ParseTransaction(base::HexDecode(reply.body));
    EXPECT_TRUE(tx.has_value()) << txid;
    return tx.value_or(wallet::ParsedTransaction{});
}

std::string PaymentsTest::Paid(const wallet::PaymentResult& result) {
    EXPECT_TRUE(result.paid()) << wallet::PaymentLine(result);
    const std::string txid = result.paid() ? result.txid : std::string();
    EXPECT_EQ(txid.size(), 64u) << wallet::PaymentLine(result);
    // A missing or malformed txid stops here, and nothing is kept.
    if (txid.size() != 64) return txid;

    // The raw payment and every transaction it spends, for the interop check.
    nlohmann::json kept = {{"raw", devnet.Get(Explorer("/tx/" + txid + "/hex")).body},
                           {"sources", nlohmann::json::object()}};
    // Each input's source transaction is fetched by its display-order txid. The map is keyed by
    // txid, so several inputs from one source are stored once.
    for (const wallet::ParsedInput& input : Transaction(txid).inputs) {
        const std::string source = PrevTxid(input);
        kept["sources"][source] = devnet.Get(Explorer("/tx/" + source + "/hex")).body;
    }
    const std::string folder = WYRM_PAYMENT_TXS;
    platform::MakeFolders(folder);
    // One file per payment, named by its txid and pretty-printed.
    platform::WriteFileAtomically(folder + "/" + txid + ".json", kept.dump(2), 0644);
    return txid;
}

wallet::PaymentResult Entry() {
    const config::Config& config = config::GetConfig();
    // The house and pot addresses come from the configuration installed by Devnet::Start in SetUp.
    return arcade::PayArcadeEntry(config.houseAddress, config.potAddress);
}

std::vector<std::string> SpentFile(const std::string& walletId) {
    const nlohmann::json doc =
        wallet::pairing::ReadJsonFile(wallet::pairing::DataFolder() + "/ord_snap/" + walletId + "_spent.json");
    // Anything other than a JSON object gives an empty list.
    return doc.is_object() ? doc.value("outpoints", std::vector<std::string>{}) : std::vector<std::string>{};
}

bool Lists(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

devnet_test::TestKey PaymentsTest::WalletKey(uint32_t receiveIndex) {
    wallet::WalletState wallet;
    wallet.hd = true;
    wallet.mnemonic = testing_support::kTestMnemonic;
    wallet::DerivedKey key;
    // The key is derived from the same mnemonic that satchel restored, so it can sign for the
    // wallet's coins at that receive index.
    EXPECT_TRUE(wallet::DeriveKey(wallet, wallet::ReceivePath(receiveIndex), key));
    // The key caches of this local wallet state are wiped before it goes out of scope.
    wallet::WipeKeyCaches(wallet);
    devnet_test::TestKey test;
    test.privateKey = std::move(key.privateKey);
    test.publicKey = key.publicKey;
    test.address = key.address;
    // The derived address is assumed to decode; its result is dereferenced without a check.
    test.hash = *wallet::DecodeAddress(key.address);
    return test;
}

}  // namespace payments_test
