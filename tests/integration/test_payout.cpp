// The weekly payout on the real devnet, through the real wyrmstrike-cli: runs
// paid, played and recorded in one week, an unpaid record claiming more above
// them, and the payout made a week later (the program's clock moved on with
// faketime): the plan pays the paid players in board order by the rule, the
// broadcast raises their balances by their shares, the game finds it as last
// week's payout, verify-payout agrees, and a second payout of the week is
// refused; crooked payouts fail the check. The pot's key is the one the devnet
// writes into its state folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>

#include "arcade/payout_history.h"
#include "arcade/payout_record.h"
#include "arcade/payout_rule.h"
#include "arcade/week.h"
#include "base/bytes.h"
#include "base/text.h"
#include "config/config.h"
#include "game/autopilot.h"
#include "game/tape.h"
#include "net/http_global.h"
#include "platform/files.h"
#include "tests/integration/board_records.h"
#include "tests/support/temp_data_folder.h"
#include "wallet/base58.h"
#include "wallet/keys.h"
#include "wallet/script.h"
#include "wallet/utxo_fetch.h"

// Each spawned program gets this process's environment, so the ORBWEAVE_DEVNET_PORT value that
// Start sets with setenv reaches wyrmstrike-cli.
extern char** environ;

namespace devnet_test {
namespace {

using Json = nlohmann::json;

// Outcome of one spawned run. rc stays -1 when the spawn fails or the child ends other than by
// exiting; out and err hold its captured standard output and error.
struct Ran {
    int rc = -1;
    std::string out, err;
    // The parse is called with exceptions off, so output that is not JSON gives nlohmann's
    // discarded value instead of throwing.
    Json json() const { return Json::parse(out, nullptr, false); }
};

// Whole-file read into a string; whether the read succeeded is not checked.
std::string ReadFile(const std::string& path) {
    std::string text;
    platform::ReadWholeFile(path, &text);
    return text;
}

// One test player: the alias claimed on the devnet, its key, the txid of its posted score record
// (empty when posting failed), the autopilot's score and the record's timestamp.
struct Player {
    std::string alias;
    TestKey key;
    std::string record;
    int64_t score = 0, ts = 0;
};

// Sums every coin the explorer lists for the address. A failed fetch is a non-fatal test failure,
// and the sum then covers whatever coins the fetch returned.
int64_t Balance(const std::string& address) {
    const wallet::UtxoFetch coins = wallet::FetchUtxos(address);
    EXPECT_TRUE(coins.ok) << coins.error;
    int64_t sum = 0;
    for (const wallet::Utxo& c : coins.utxos) sum += c.value;
    return sum;
}

// Each case starts its own Devnet and data folder through Start; Cli then runs the real command
// against that devnet.
class PayoutOnDevnet : public ::testing::Test {
protected:
    // The HTTP client is set up before any FetchUtxos call. TearDown unsets the port so a later
    // test does not inherit a devnet that is gone.
    void SetUp() override { net::InitHttpClient(); }
    void TearDown() override { ::unsetenv("ORBWEAVE_DEVNET_PORT"); }

    // A devnet of its own for the program too: its port, and its CA where
    // the devnet profile looks for it. Each devnet gets a data folder of its
    // own: the board cache there knows only the chain it was made on.
    void Start(Devnet& devnet) {
        // Emplacing replaces the previous folder, so each devnet of a looped case gets a fresh
        // data folder.
        temp.emplace();
        const base::Result<void> started = devnet.Start();
        ASSERT_TRUE(started.ok()) << started.message();
        ::setenv("ORBWEAVE_DEVNET_PORT", std::to_string(devnet.port()).c_str(), 1);
        platform::MakeFolders(temp->data() + "/devnet");
        std::filesystem::copy_file(devnet.state() + "/ca.pem", temp->data() + "/devnet/ca.pem",
                                   std::filesystem::copy_options::overwrite_existing);
        // Only the key file's path is kept; it is passed as --pot-key and read back by PotKey.
        potKey = devnet.state() + "/pot.key";
    }

    // wyrmstrike-cli with `args`; a week later when `nextWeek`.
    Ran Cli(const std::vector<std::string>& args, bool nextWeek) {
        std::vector<std::string> words;
        // Under faketime -f +7d the command's clock runs seven days ahead; this test process's own
        // clock is unchanged.
        if (nextWeek) words = {"faketime", "-f", "+7d"};
        words.push_back(WYRM_CLI_BIN);
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // argv points into the strings held by words, so words must stay alive until the spawn has
        // returned.
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        // Both files are truncated on each run, so a run never reads output left by an earlier
        // one.
        const std::string out = temp->root() + "/cli.out", err = temp->root() + "/cli.err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptors 1 and 2 of the child are redirected to the two files.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        Ran ran;
        // posix_spawnp searches PATH, which the faketime case needs because argv[0] is then a bare
        // program name.
        const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // A failed spawn returns rc -1 with empty output.
        if (spawned != 0) return ran;
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child killed by a signal also reports -1.
        ran.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ran.out = ReadFile(out);
        ran.err = ReadFile(err);
        return ran;
    }

    // A player named `alias` whose run is paid, played by the autopilot and
    // recorded this week.
    Player PaidRun(const Devnet& devnet, const std::string& alias, uint32_t seed, int64_t ts) {
        // The key comes from a fixed string, so the same alias gives the same key and address in
        // every case.
        Player p{alias, KeyFor("payout test " + alias), {}, 0, ts};
        EXPECT_TRUE(ClaimAlias(devnet, p.key, alias));
        // Two 6000-sat coins: the first pays the entry, the second pays for the score record.
        const std::vector<CoinRef> coins = SplitCoins(devnet, p.key, 2, 6000);
        EXPECT_EQ(coins.size(), 2u);
        // On a failed split the player comes back with score 0 and an empty record.
        if (coins.size() != 2) return p;
        const std::optional<std::string> entry = PostEntry(devnet, p.key, coins[0]);
        EXPECT_TRUE(entry);
        game::AutoplayOptions play;
        play.entryTxid = entry.value_or("");
        play.seed = seed;
        play.maxMs = 15'000;
        const game::RunDriver run = game::Autoplay(play);
        p.score = run.state.score;
        EXPECT_GT(p.score, 0);
        // The record binds the score to its week start, its timestamp, the entry txid and the hex
        // of the run's tape.
        const Json record = SignedScoreRecord(p.key, alias, p.score, arcade::WeekStart(ts), ts, *entry,
                                              base::HexEncode(game::SerializeTape(run.tape)));
        // The record's txid, or empty when posting failed.
        p.record = PostRecord(devnet, p.key, coins[1], record).value_or("");
        EXPECT_FALSE(p.record.empty());
        return p;
    }

    // A record that claims `score` for an entry that paid nobody.
    std::string UnpaidRecord(const Devnet& devnet, int64_t score, int64_t ts) {
        // The same key that ACrookedOrForgedPayoutFailsTheCheck builds as mallory, so that test
        // can pay this record's address.
        const TestKey key = KeyFor("payout test mallory");
        EXPECT_TRUE(ClaimAlias(devnet, key, "mallory"));
        const std::vector<CoinRef> coins = SplitCoins(devnet, key, 1, 6000);
        if (coins.empty()) return {};
        // The entry named here is the split coin's transaction, which paid no entry.
        const Json record = SignedScoreRecord(key, "mallory", score, arcade::WeekStart(ts), ts, coins[0].txid,
                                              "01022800280001000000983a0000ff");
        // Empty when the split gave no coin or the post failed.
        return PostRecord(devnet, key, coins[0], record).value_or("");
    }

    // The pot's key as the devnet wrote it, for payouts made behind the
    // command's back.
    TestKey PotKey() const {
        TestKey key;
        // The file's text is trimmed of its trailing newline before being read as hex.
        key.privateKey = *wallet::SecretKey::FromHex(base::TrimSpace(ReadFile(potKey)));
        key.publicKey = wallet::PublicKeyFromPrivate(key.privateKey);
        key.address = wallet::AddressFromPublicKey(key.publicKey);
        key.hash = *wallet::DecodeAddress(key.address);
        return key;
    }

    std::optional<testing_support::TempDataFolder> temp;
    std::string potKey;
};

// Spends every coin of `payer` into `outputs` and a payout record; the txid.
std::optional<std::string> PostPayout(const Devnet& devnet, const TestKey& payer, std::vector<wallet::TxOutput> outputs,
                                      const arcade::PayoutRecord& payout) {
    // Every coin the explorer lists for the payer is spent, so the change-less transaction sends
    // all of it to the outputs, less what they leave as fee.
    std::vector<CoinRef> coins;
    for (const wallet::Utxo& u : wallet::FetchUtxos(payer.address).utxos) coins.push_back({u.txid, u.vout, u.value});
    const std::string text = arcade::BuildPayoutRecord(payout, 1).dump();
    // The payout record goes out last, as a zero-value data output.
    outputs.push_back({0, wallet::DataOutputScript(base::Bytes(text.begin(), text.end()))});
    const base::Bytes raw = SignedTransaction(payer, coins, outputs);
    // nullopt when signing gives no bytes or the explorer answers other than 200.
    if (raw.empty() || devnet.Post("/v1/bsv/main/tx/raw", TxHexBody(raw)).status != 200) return std::nullopt;
    return wallet::TransactionId(raw);
}

TEST_F(PayoutOnDevnet, TheClosedWeeksPotGoesToItsVerifiedWinnersByTheRule) {
    const struct {
        size_t players;
        bool signedRecord;
        // Per case: the number of paid players, whether --identity-key is passed so the record is
        // signed, and whether a block is mined before verify-payout.
        bool minedBeforeCheck;
    } cases[] = {{3, true, true}, {2, false, false}, {1, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " paid players");
        Devnet devnet;
        Start(devnet);
        // The operator's devnet identity key, which the directory publishes.
        const std::string identityKey = temp->root() + "/operator.key";
        ASSERT_TRUE(platform::WriteFileAtomically(identityKey,
                                                  KeyFor("orbweave devnet operator").privateKey.Hex() + "\n", 0600));
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        const std::string week = arcade::WeekKey(arcade::WeekStart(now));
        std::vector<Player> players;
        const char* names[] = {"alice", "bob", "carol"};
        for (size_t i = 0; i < c.players; ++i)
            players.push_back(PaidRun(devnet, names[i], static_cast<uint32_t>(i + 1), now - static_cast<int64_t>(i)));
        int64_t top = 0;
        for (const Player& p : players) top = std::max(top, p.score);
        // The unpaid claim is 1000 above every paid score, so it would lead the board if it
        // counted.
        const std::string unpaid = UnpaidRecord(devnet, top + 1000, now);
        ASSERT_FALSE(unpaid.empty());
        // Mining puts the entries and records in a block before the payout is planned.
        ASSERT_EQ(devnet.Post("/devnet/mine", std::string("{}")).status, 200);
        // The board's order: the higher score, then the later record.
        std::stable_sort(players.begin(), players.end(),
                         [](const Player& a, const Player& b) { return a.score > b.score; });
        std::vector<int64_t> before;
        for (const Player& p : players) before.push_back(Balance(p.key.address));

        std::vector<std::string> args = {"payout", "--week", week, "--pot-key", potKey};
        if (c.signedRecord) args.insert(args.end(), {"--identity-key", identityKey});
        // Only the three-player case asks without faketime: the week is still running, so the
        // command exits 1.
        if (c.players == 3) {
            const Ran early = Cli(args, false);
            EXPECT_EQ(early.rc, 1);
            EXPECT_NE(early.out.find(week + " has not ended"), std::string::npos) << early.out;
        }

        // A plan only: no --broadcast yet, so nothing is paid.
        const Ran planned = Cli(args, true);
        ASSERT_EQ(planned.rc, 0) << planned.out << planned.err;
        const Json plan = planned.json();
        const int64_t pot = plan.value("pot", int64_t{0}), fee = plan.value("fee", int64_t{0});
        // Each paid entry puts 3000 in the pot, so three players make 9000; the unpaid record
        // added nothing.
        EXPECT_EQ(pot, 3000 * static_cast<int64_t>(c.players)) << "every entry's share and nothing else";
        EXPECT_GT(fee, 0);
        // Expected shares come from the same rule on the pot after the fee, in board order.
        const std::vector<int64_t> shares = arcade::SplitPot(pot - fee, c.players);
        ASSERT_EQ(plan["winners"].size(), c.players) << plan.dump();
        int64_t paidOut = 0;
        for (size_t i = 0; i < c.players; ++i) {
            const Json& w = plan["winners"][i];
            EXPECT_EQ(w["handle"], players[i].alias);
            EXPECT_EQ(w["txid"], players[i].record);
            EXPECT_EQ(w["score"], players[i].score);
            EXPECT_EQ(w["pay_addr"], players[i].key.address);
            EXPECT_EQ(w["amount"], shares[i]);
            paidOut += w["amount"].get<int64_t>();
        }
        EXPECT_EQ(paidOut + fee, pot) << "every satoshi of the pot accounted for";
        EXPECT_EQ(planned.out.find(unpaid), std::string::npos) << "the unpaid record is passed over";

        // The same arguments with --broadcast make the real payout.
        args.push_back("--broadcast");
        const Ran sent = Cli(args, true);
        ASSERT_EQ(sent.rc, 0) << sent.out << sent.err;
        const std::string txid = sent.json().value("txid", "");
        EXPECT_EQ(sent.json().value("result", ""), "success: " + txid);
        for (size_t i = 0; i < c.players; ++i)
            EXPECT_EQ(Balance(players[i].key.address), before[i] + shares[i]) << players[i].alias;
        // What the game's board worker finds for the Weekly top scores window a week on.
        const std::optional<arcade::PayoutRecord> shown = arcade::LastWeekPayout(now + arcade::kWeekLength);
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->winners.size(), c.players);
        for (size_t i = 0; i < c.players; ++i) {
            EXPECT_EQ(shown->winners[i].handle, players[i].alias);
            EXPECT_EQ(shown->winners[i].amount, shares[i]);
        }
        // In the second case verify-payout meets the payout still in the mempool.
        if (c.minedBeforeCheck) {
            ASSERT_EQ(devnet.Post("/devnet/mine", std::string("{}")).status, 200);
        }

        // Checked without faketime: verify-payout takes the week from its argument.
        const Ran verified = Cli({"verify-payout", "--week", week}, false);
        EXPECT_EQ(verified.rc, 0) << verified.out << verified.err;
        EXPECT_EQ(verified.json().value("txid", ""), txid);
        // signed_by stays empty when no identity key was passed.
        EXPECT_EQ(verified.json().value("signed_by", ""), c.signedRecord ? "ferrowick" : "");

        // A second broadcast for the week is refused, naming the first transaction.
        const Ran again = Cli(args, true);
        EXPECT_EQ(again.rc, 1);
        EXPECT_EQ(again.out, week + " was already paid out by transaction " + txid + ": nothing paid\n");
    }
}

TEST_F(PayoutOnDevnet, NothingIsPaidFromAnEmptyPotOrForAWeekWithoutACountedRecord) {
    Devnet devnet;
    Start(devnet);
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const std::string week = arcade::WeekKey(arcade::WeekStart(now));
    const std::vector<std::string> args = {"payout", "--week", week, "--pot-key", potKey, "--broadcast"};

    // A fresh devnet's pot has no coins yet.
    Ran ran = Cli(args, true);
    EXPECT_EQ(ran.rc, 1);
    EXPECT_EQ(ran.out, "the pot " + config::GetConfig().potAddress + " holds no coins: nothing to pay\n");

    ASSERT_FALSE(UnpaidRecord(devnet, 5000, now).empty());
    // The pot is funded directly, so it holds coins while the week's only record paid no entry.
    ASSERT_EQ(devnet.Post("/devnet/fund", Json{{"address", config::GetConfig().potAddress}, {"sats", 9000}}).status,
              200);
    ran = Cli(args, true);
    EXPECT_EQ(ran.rc, 1);
    EXPECT_EQ(ran.out, week + " has no record that counts (1 records, none counted): nothing to pay\n");
    // Refusing leaves all 9000 in the pot.
    EXPECT_EQ(Balance(config::GetConfig().potAddress), 9000) << "the pot is left whole";
    EXPECT_EQ(Cli({"verify-payout", "--week", week}, false).rc, 1) << "no payout to find";
}

TEST_F(PayoutOnDevnet, ACrookedOrForgedPayoutFailsTheCheck) {
    enum class Kind { Forged, Swapped, UnpaidFirst, Skimmed };
    const struct {
        const char* what;
        Kind kind;
        // Part of the line verify-payout must print for that case.
        const char* difference;  // a part of the line verify-payout must print
    } cases[] = {
        {"a payout record from a key that is not the pot's", Kind::Forged, "no payout of"},
        {"first and second place's amounts swapped", Kind::Swapped, "is owed"},
        {"the unpaid record paid first", Kind::UnpaidFirst, "place 1: the record names mallory's record"},
        {"100 sats skimmed as a larger fee", Kind::Skimmed, "is no winner and was paid 100 sats"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Devnet devnet;
        Start(devnet);
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        const std::string week = arcade::WeekKey(arcade::WeekStart(now));
        std::vector<Player> players;
        players.push_back(PaidRun(devnet, "alice", 1, now));
        players.push_back(PaidRun(devnet, "bob", 2, now - 1));
        // Put the higher score first; on a tie alice, the later record, stays first.
        if (players[0].score < players[1].score) std::swap(players[0], players[1]);
        const std::string unpaid = UnpaidRecord(devnet, players[0].score + 1000, now);
        const TestKey mallory = KeyFor("payout test mallory");

        // The pot as the explorer lists it, with a fixed 100-sat fee.
        const int64_t pot = Balance(config::GetConfig().potAddress), fee = 100;
        const int64_t skim = c.kind == Kind::Skimmed ? 100 : 0;
        // With skimming the shares shrink by 100 while the record's fee grows by 100, so the
        // record adds up and the extra output pays the operator, who is no winner.
        std::vector<int64_t> shares = arcade::SplitPot(pot - fee - skim, 2);
        arcade::PayoutRecord payout{week, pot, fee + skim, {}, {}};
        std::vector<std::string> payTo = {players[0].key.address, players[1].key.address};
        for (size_t i = 0; i < 2; ++i)
            payout.winners.push_back({{}, players[i].alias, players[i].record, {}, 0, shares[i]});
        if (c.kind == Kind::UnpaidFirst) {
            // The unpaid record is named first place and its share goes to mallory's address.
            payout.winners[0] = {{}, "mallory", unpaid, {}, 0, shares[0]};
            payTo[0] = mallory.address;
        }
        // Only the paid amounts are swapped; the record keeps the rule's shares.
        if (c.kind == Kind::Swapped) std::swap(shares[0], shares[1]);
        std::vector<wallet::TxOutput> outputs = {PayTo(payTo[0], shares[0]), PayTo(payTo[1], shares[1])};
        if (skim) outputs.push_back(PayTo(KeyFor("orbweave devnet operator").address, skim));
        // The forged record rides on mallory's own coin and pays 3000 into the pot instead of
        // spending from it.
        if (c.kind == Kind::Forged) {
            // Mallory pays the pot for a record that names the week: it is on
            // the pot's history, but spends nothing of the pot.
            const std::vector<CoinRef> coins = SplitCoins(devnet, mallory, 1, 6000);
            ASSERT_EQ(coins.size(), 1u);
            const std::string text = arcade::BuildPayoutRecord(payout, 1).dump();
            const base::Bytes raw =
                SignedTransaction(mallory, coins,
                                  {PayTo(config::GetConfig().potAddress, 3000),
                                   {0, wallet::DataOutputScript(base::Bytes(text.begin(), text.end()))}});
            ASSERT_EQ(devnet.Post("/v1/bsv/main/tx/raw", TxHexBody(raw)).status, 200);
        } else {
            // Every other crooked payout spends all the pot's coins with the pot's own key.
            ASSERT_TRUE(PostPayout(devnet, PotKey(), outputs, payout));
        }

        const Ran verified = Cli({"verify-payout", "--week", week}, false);
        EXPECT_EQ(verified.rc, 1) << verified.out;
        EXPECT_NE(verified.out.find(c.difference), std::string::npos) << verified.out;
        // The default of true means a missing ok field also fails this expectation.
        EXPECT_EQ(verified.json().value("ok", true), false);
        // Only a payout from the pot stops the week from being paid.
        const Ran plan = Cli({"payout", "--week", week, "--pot-key", potKey}, true);
        // A forged record spends nothing of the pot, so planning still succeeds; each spend from
        // the pot makes the week count as paid and planning exits 1.
        EXPECT_EQ(plan.rc, c.kind == Kind::Forged ? 0 : 1) << plan.out;
    }
}

}  // namespace
}  // namespace devnet_test
