// The wallet's coin bookkeeping without a network: outpoints in either byte
// order, the spent-set file, coin lists as the explorer sends them, storing a
// fetch, the coins a payment may spend and in which order, what a broadcast
// leaves behind, decoded outputs, and the balance with its smoothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/hash.h"
#include "platform/files.h"
#include "tests/unit/payments_wallet.h"
#include "wallet/balance.h"
#include "wallet/coin_cache.h"
#include "wallet/keys.h"
#include "wallet/outpoint.h"
#include "wallet/own_outputs.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/script.h"
#include "wallet/spendable.h"
#include "wallet/spent_set.h"
#include "wallet/utxo_fetch.h"
#include "wallet/wipe.h"

namespace payments_unit {
namespace {

using Json = nlohmann::json;
using wallet::Utxo;

// Exercises the wallet's coin bookkeeping without a network. It covers outpoint keys in both byte
// orders, the spent set and its file, explorer coin lists and how fetches fold into the
// per-address cache. It also covers holding back possible inscriptions, gathering spendable coins,
// what RecordSpend changes, decoded outputs, and the balance with its smoothing and face file.
// Most tests use BoundWallet, whose temporary folder holds the files and whose Receive and HashOf
// give addresses and their hashes. Several calls change the state in memory and also write a file,
// which the tests read back.
constexpr int64_t kSecond = wallet::kNsPerSecond;

const std::string kA = "4a5e1e4baab89f3a32518a88c31bc87f618f76673e2cc77ab2127b7afdeda33b";
// The same txid with its bytes in reverse order; ReversedTxid(kA) is checked to equal it.
const std::string kARev = "3ba3edfd7a7b12b27ac72c3e67768f617fc81bc3888a51323a9fb8aa4b1e5e4a";
const std::string kB = Txid("0123456789abcdef");

std::string Upper(std::string s) {
    // The cast through unsigned char keeps toupper away from negative char values, which it does
    // not accept.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST(Outpoints, TheSameCoinInEitherByteOrderOrCase) {
    EXPECT_EQ(wallet::ReversedTxid(kA), kARev);
    EXPECT_EQ(wallet::ReversedTxid(Upper(kA)), kARev);
    // Text that is not a full txid reverses to the empty string rather than to partial output.
    EXPECT_EQ(wallet::ReversedTxid("abc"), "");
    // The key lower-cases the txid and joins it to the index with a colon.
    EXPECT_EQ(wallet::OutpointKey(Upper(kA), 7), kA + ":7");
    const struct {
        std::string a;
        uint32_t va;
        std::string b;
        uint32_t vb;
        bool same;
    } cases[] = {
        {kA, 1, Upper(kA), 1, true}, {kA, 1, kARev, 1, true},       {Upper(kARev), 1, kA, 1, true},
        {kA, 1, kA, 2, false},       {kA, 1, Txid("ab"), 1, false},
    };
    // Outpoints match across case and byte order, but only when the index is the same and the txid
    // is the same.
    for (const auto& c : cases) EXPECT_EQ(wallet::SameOutpoint(c.a, c.va, c.b, c.vb), c.same) << c.a << " " << c.b;

    wallet::WalletState wallet;
    // AddSpent stores the key in both byte orders, so a lookup from either form finds it.
    wallet::AddSpent(wallet, Upper(kA), 3, "", 0);
    EXPECT_TRUE(wallet.spent.count(kA + ":3"));
    EXPECT_TRUE(wallet.spent.count(kARev + ":3"));
    EXPECT_TRUE(wallet::IsSpent(wallet, kARev, 3));
    EXPECT_FALSE(wallet::IsSpent(wallet, kA, 4));
    wallet.spent = {{kARev + ":5", {}}};  // one form only, as an older file may hold it
    // A set holding only the reversed form still matches a lookup by kA, through IsSpent's own
    // check of both orders.
    EXPECT_TRUE(wallet::IsSpent(wallet, kA, 5));
}

TEST(SpentSetFile, NamedAfterTheWalletWrittenWholeAndReadBackOnLoad) {
    wallet::WalletState named;
    const struct {
        std::string bound, identity, receive, name;
    } names[] = {
        {"w1733400000123", "1Id", "1Rx", "w1733400000123"},
        {"", "1Id-x", "1Rx", "1Id_x"},
        {"", "", "1Rx", "1Rx"},
        {"my wallet/ü", "", "", "my_wallet___"},
        {"", "", "", "wallet"},
        {std::string(90, 'a'), "", "", std::string(80, 'a')},
    };
    // The name is the bound id, else the identity address, else the receive address, else
    // "wallet". A space, '-', '/' and each of ü's two bytes become underscores, and the 90 a's are
    // cut to 80.
    for (const auto& n : names) {
        named.boundWalletId = n.bound;
        named.identityAddress = n.identity;
        named.receiveAddress = n.receive;
        EXPECT_EQ(wallet::WalletName(named), n.name) << n.bound;
    }

    BoundWallet bound;
    wallet::WalletState& wallet = bound.wallet;
    const std::string path = wallet::SpentSetPath(wallet);
    // The bound wallet's name is w1, so its spent set lives at ord_snap/w1_spent.json under the
    // data folder.
    EXPECT_EQ(path, bound.temp.data() + "/ord_snap/w1_spent.json");
    const std::string spender = Txid("5e");
    wallet::AddSpent(wallet, kA, 0, spender, 1765000000);
    wallet.spent["\xff\xfe:1"] = {};  // a key read back from a damaged file must not stop the save
    ASSERT_TRUE(wallet::SaveSpentSet(wallet));
    const Json saved = wallet::pairing::ReadJsonFile(path);
    ASSERT_TRUE(saved.is_object());
    // Three keys are written: kA:0 in both byte orders plus the damaged key, which is kept and
    // does not stop the save.
    EXPECT_EQ(saved["outpoints"].size(), 3u);

    // Each mark comes back with its spender and time.
    wallet::UnloadWallet(wallet);
    // Unloading clears the spent set in memory, so the load that follows must restore the marks
    // from the file alone.
    EXPECT_TRUE(wallet.spent.empty());
    ASSERT_TRUE(wallet::LoadWallet(wallet));
    // The mark is found through the reversed form, though it was added with kA.
    const wallet::SpentMark* mark = wallet::FindSpent(wallet, kARev, 0);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->spender, spender);
    EXPECT_EQ(mark->writtenAt, 1765000000);
    // A file of an older build has outpoints only: they count as written at
    // the load, so they settle ten minutes on like any other.
    testing_support::WriteTextFile(path, "{\"outpoints\": [\"" + kA + ":4\"]}");
    wallet::UnloadWallet(wallet);
    // This time is taken before the load, so a mark without a time must carry at least this value.
    const int64_t loadedFrom = wallet::UnixSeconds();
    ASSERT_TRUE(wallet::LoadWallet(wallet));
    mark = wallet::FindSpent(wallet, kA, 4);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->spender, "");
    EXPECT_GE(mark->writtenAt, loadedFrom);

    // Damaged files read as absent, and stray members are skipped.
    for (const std::string& text :
         {std::string("{\"outpoints\": [\"") + kA, std::string("[1, 2]"), std::string("{\"outpoints\": 5}")}) {
        testing_support::WriteTextFile(path, text);
        wallet::UnloadWallet(wallet);
        // Truncated JSON, an array and a non-array outpoints value each load successfully with an
        // empty set.
        ASSERT_TRUE(wallet::LoadWallet(wallet)) << text;
        EXPECT_TRUE(wallet.spent.empty()) << text;
    }
    // A non-string member is skipped while the valid one beside it still loads.
    testing_support::WriteTextFile(path, "{\"outpoints\": [7, \"" + kA + ":2\"]}");
    wallet::UnloadWallet(wallet);
    ASSERT_TRUE(wallet::LoadWallet(wallet));
    EXPECT_TRUE(wallet::IsSpent(wallet, kA, 2));

    // A wallet that has no name of its own keeps no file.
    wallet::WalletState nameless;
    wallet::AddSpent(nameless, kA, 0, "", 0);
    // With no bound id, identity or receive address, the name falls back to "wallet". The save
    // then returns false and no wallet_spent.json appears.
    EXPECT_FALSE(wallet::SaveSpentSet(nameless));
    EXPECT_FALSE(platform::PathExists(bound.temp.data() + "/ord_snap/wallet_spent.json"));
}

TEST(CoinLists, ParsedFromEitherFormSkippingWhatCannotBeSpent) {
    const std::string b = Txid("bc");
    // Both the tx_hash/tx_pos and the txid/vout spellings are read. The coin already spent in a
    // mempool tx, the 63-digit txid, a zero or fractional value, a missing or negative index and
    // the non-object are each skipped, leaving two coins.
    const auto parsed = wallet::ParseUtxoList(Json{
        {"result",
         {{{"tx_hash", kA}, {"tx_pos", 0}, {"value", 500}, {"isSpentInMempoolTx", true}},
          {{"tx_hash", kA}, {"tx_pos", 1}, {"value", 700}, {"isSpentInMempoolTx", false}},
          {{"txid", b}, {"vout", 2}, {"value", 800}},
          {{"tx_hash", kA.substr(1)}, {"tx_pos", 3}, {"value", 900}},  // 63 digits
          {{"tx_hash", kA}, {"tx_pos", 4}, {"value", 0}},
          {{"tx_hash", kA}, {"tx_pos", 5}, {"value", 1.5}},
          {{"tx_hash", kA}, {"value", 600}},  // no index
          {{"tx_hash", kA}, {"tx_pos", -1}, {"value", 600}},
          "junk"}}}.dump());
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->size(), 2u);
    EXPECT_EQ((*parsed)[0].txid, kA);
    EXPECT_EQ((*parsed)[0].vout, 1u);
    EXPECT_EQ((*parsed)[0].value, 700);
    EXPECT_EQ((*parsed)[1].txid, b);
    EXPECT_EQ((*parsed)[1].vout, 2u);

    // An empty array is a valid empty list. Empty text, an object without a result array, a bare
    // string and truncated JSON give no list at all.
    EXPECT_EQ(wallet::ParseUtxoList("[]")->size(), 0u);
    for (const char* bad : {"", "{}", "{\"result\": {}}", "\"x\"", "[1"})
        EXPECT_FALSE(wallet::ParseUtxoList(bad)) << bad;
}

TEST(CoinCache, AFetchReplacesTheListOrCarriesCoinsOverWhenOnlyUnconfirmedAnswered) {
    wallet::WalletState wallet;
    const std::string address = "18pBoqRpHUYf9udsab5G9LT3vQUPxEyMFf";
    const Utxo old{Txid("01"), 0, 1000}, fresh{Txid("02"), 0, 2000}, spent{Txid("03"), 0, 3000};
    wallet::AddSpent(wallet, spent.txid, spent.vout, "", 0);

    // A failed first fetch leaves an empty entry that is not fetched.
    wallet::StoreFetchResult(wallet, address, {false, {}, "HTTP 502", false}, 1);
    ASSERT_EQ(wallet.utxoCache.size(), 1u);
    EXPECT_FALSE(wallet.utxoCache[0].fetched);

    wallet::StoreFetchResult(wallet, address, {true, {old, spent, old}, "", true}, 2);
    wallet::UtxoCacheEntry* entry = wallet::FindCacheEntry(wallet, address);
    // Of old, spent and old again, the spent coin and the second old are dropped, leaving one.
    ASSERT_EQ(entry->utxos.size(), 1u);  // the spent coin and the duplicate are dropped
    EXPECT_TRUE(entry->fetched);
    EXPECT_EQ(entry->fetchedAtNs, 2);

    wallet::StoreFetchResult(wallet, address, {false, {}, "HTTP 429", false}, 3);
    EXPECT_EQ(entry->utxos.size(), 1u);  // a failure keeps what was there
    // A failed fetch keeps both the coins and the earlier fetch time.
    EXPECT_EQ(entry->fetchedAtNs, 2);

    // With the last flag false, the answer is merged: the fresh coin comes first and the cached
    // old coin is carried over behind it.
    wallet::StoreFetchResult(wallet, address, {true, {fresh}, "", false}, 4);  // only the unconfirmed list
    ASSERT_EQ(entry->utxos.size(), 2u);
    EXPECT_EQ(entry->utxos[0].txid, fresh.txid);
    EXPECT_EQ(entry->utxos[1].txid, old.txid);

    // Change the wallet has just received rides along until the explorer lists it.
    wallet.pendingChange.push_back({{Txid("04"), 2, 400}, *wallet::DecodeAddress(address), {}, ""});
    wallet.pendingChange.push_back({{Txid("05"), 2, 500}, base::Hash160{}, {}, ""});  // another address's
    // A full answer replaces the list, so old goes. Yet the pending change for this address is
    // appended after the explorer's coins.
    wallet::StoreFetchResult(wallet, address, {true, {fresh}, "", true}, 5);
    ASSERT_EQ(entry->utxos.size(), 2u);
    EXPECT_EQ(entry->utxos[0].txid, fresh.txid);
    EXPECT_EQ(entry->utxos[1].txid, Txid("04"));
}

TEST(Inscriptions, OneSatoshiCoinsAreHeldBackUnlessAFreshCompleteSnapshotClearsThem) {
    const std::string address = "18pBoqRpHUYf9udsab5G9LT3vQUPxEyMFf";
    const int64_t now = 1000 * kSecond;
    wallet::WalletState none, complete, partial, old, stale;
    // Every wallet but none gets a complete snapshot of the address, fetched 5 seconds before now,
    // that lists kA:1.
    for (wallet::WalletState* w : {&complete, &partial, &old, &stale})
        w->ordinalsSnapshots.push_back({address, {kA + ":1"}, true, now - 5 * kSecond});
    partial.ordinalsSnapshots[0].complete = false;
    // Twenty-five seconds old is past the age at which a snapshot may still clear a coin.
    old.ordinalsSnapshots[0].fetchedAtNs = now - 25 * kSecond;
    // Marked stale at the moment of the fetch, so the snapshot neither clears a coin nor holds one
    // back.
    stale.snapshotsStaleNs = now - 5 * kSecond;

    const struct {
        const wallet::WalletState* wallet;
        std::string txid;
        uint32_t vout;
        int64_t value;
        std::string owner;
        bool held;
    } cases[] = {
        {&none, kA, 0, 1, address, true},
        {&none, kA, 0, 2, address, false},
        {&none, kA, 0, 1, "", false},
        {&complete, kA, 0, 1, address, false},
        {&complete, kARev, 1, 5000, address, true},  // listed, in the other byte order
        {&complete, kA, 1, 5000, "", true},
        {&partial, kA, 0, 1, address, true},
        {&partial, kA, 0, 2, address, false},
        {&old, kA, 0, 1, address, true},
        {&stale, kA, 0, 1, address, true},
        {&stale, kA, 1, 5000, address, false},
    };
    // A one-satoshi coin with an owner is held unless a usable complete snapshot omits it. A coin
    // that a usable snapshot lists is held whatever its value, owner or byte order, and a
    // one-satoshi coin with no owner and no listing is not held.
    for (const auto& c : cases)
        EXPECT_EQ(wallet::IsPossibleInscription(*c.wallet, c.txid, c.vout, c.value, c.owner, now), c.held)
            << (&c - cases);
}

TEST(GatherSpendableCoins, ReceiveAddressesInOrderThenIdentityThenPendingChange) {
    BoundWallet bound;
    wallet::WalletState& wallet = bound.wallet;
    const std::string r0 = bound.Receive(0), r1 = bound.Receive(1), id = wallet.identityAddress;
    auto cache = [&](const std::string& address, std::vector<Utxo> utxos) {
        wallet.utxoCache.push_back({address, std::move(utxos), 1, true});
    };
    // r1 is cached before r0, yet r0's coins come out first: order follows the receive index, not
    // the cache order.
    cache(r1, {{Txid("11"), 0, 900}});
    cache(r0, {{Txid("01"), 0, 800},
               {Txid("02"), 0, 1},  // may carry an inscription
               {Txid("03"), 0, 700},
               {Txid("04"), 0, 600},
               {"not-a-txid", 0, 500},
               {Txid("05"), 0, 400}});
    cache(id, {{Txid("21"), 1, 300}});
    // An address the wallet does not derive contributes nothing, however large its coin.
    wallet.utxoCache.push_back({"1BoatSLRHtKNngkdXEeobR76b53LETtpyT", {{Txid("31"), 0, 9000}}, 1, true});  // not ours
    wallet::AddSpent(wallet, Txid("03"), 0, "", 0);
    // The reserves file for w1 reserves 04:0, so that coin is skipped like the spent 03.
    testing_support::WriteTextFile(bound.temp.data() + "/emporium/reserves_w1.json",
                                   Json{{"reserves", {{{"utxo", Txid("04") + ":0"}}}}}.dump());
    // Change the cache already carries is offered once, from the cache; the
    // pending entry is then no longer needed.
    wallet.pendingChange.push_back({{Txid("05"), 0, 400}, bound.HashOf(r0), {}, ""});
    wallet.pendingChange.push_back({{Txid("41"), 2, 250}, bound.HashOf(r0), {}, ""});

    std::vector<wallet::SpendInput> coins = wallet::GatherSpendableCoins(wallet);
    std::vector<std::string> order;
    for (const wallet::SpendInput& coin : coins) order.push_back(coin.txid.substr(0, 2));
    // 01 and 05 come from r0, 11 from r1, 21 from the identity address and 41 from pending change.
    // 02, 03, 04 and the bad txid are dropped.
    EXPECT_EQ(order, (std::vector<std::string>{"01", "05", "11", "21", "41"}));
    ASSERT_EQ(coins.size(), 5u);
    EXPECT_EQ(coins[0].ownerHash, bound.HashOf(r0));
    EXPECT_EQ(wallet::AddressFromPublicKey(coins[0].publicKey), r0);
    // A coin from a known address carries the private and public key derived for that address.
    EXPECT_EQ(wallet::PublicKeyFromPrivate(coins[2].privateKey), coins[2].publicKey);
    EXPECT_EQ(wallet::AddressFromPublicKey(coins[2].publicKey), r1);
    EXPECT_EQ(wallet::AddressFromPublicKey(coins[3].publicKey), id);
    EXPECT_TRUE(coins[4].privateKey.empty());  // pending without a key: the current receive key signs
    // Gathering also prunes the pending 05 entry, since the cache now lists that coin.
    ASSERT_EQ(wallet.pendingChange.size(), 1u);
    EXPECT_EQ(wallet.pendingChange[0].utxo.txid, Txid("41"));
}

TEST(RecordSpend, InputsBecomeSpentAndOwnOutputsBecomeSpendableChange) {
    BoundWallet bound;
    wallet::WalletState& wallet = bound.wallet;
    const std::string r0 = bound.Receive(0), r1 = bound.Receive(1);
    // r1's cache holds kB:0 and 02:1, while the pending kA:2 belongs to r0, which has no cache
    // entry.
    wallet.utxoCache.push_back({r1, {{kB, 0, 9000}, {Txid("02"), 1, 800}}, 1, true});
    wallet.pendingChange.push_back({{kA, 2, 700}, bound.HashOf(r0), {}, ""});

    wallet::DerivedKey key1;
    ASSERT_TRUE(wallet::DeriveKey(wallet, wallet::ReceivePath(1), key1));
    wallet::SpendInput a;
    a.txid = kB;
    a.vout = 0;
    a.value = 9000;
    a.ownerHash = bound.HashOf(r1);
    a.privateKey = std::move(key1.privateKey);
    a.publicKey = key1.publicKey;
    wallet::SpendInput b;
    b.txid = kARev;  // the pending entry's coin, written in the other byte order
    b.vout = 2;
    b.value = 700;
    b.ownerHash = bound.HashOf(r0);
    // Output 0 goes elsewhere, 1 carries data, 2 pays 3000 to r1, and 3 is the change to r0.
    const std::vector<wallet::TxOutput> outputs = {
        {2000, wallet::P2pkhLockingScript(bound.HashOf("1BoatSLRHtKNngkdXEeobR76b53LETtpyT"))},
        {0, wallet::DataOutputScript({'x'})},
        {3000, wallet::P2pkhLockingScript(bound.HashOf(r1))},  // to one of the wallet's own addresses
        {4553, wallet::P2pkhLockingScript(bound.HashOf(r0))},  // change
    };
    std::vector<wallet::SpendInput> inputs;
    inputs.push_back(std::move(a));
    inputs.push_back(std::move(b));
    const std::string txid = Txid("99");
    wallet::RecordSpend(wallet, inputs, outputs, txid, bound.HashOf(r0));

    EXPECT_EQ(wallet.lastRecordedSpendTxid, txid);
    EXPECT_TRUE(wallet::IsSpent(wallet, kB, 0));
    // kA:2 counts as spent, though it was spent under its reversed txid.
    EXPECT_TRUE(wallet::IsSpent(wallet, kA, 2));
    const Json file = wallet::pairing::ReadJsonFile(wallet::SpentSetPath(wallet));
    // Two inputs, each stored in both byte orders, make four keys in the file.
    EXPECT_EQ(file["outpoints"].size(), 4u);

    ASSERT_EQ(wallet.pendingChange.size(), 2u);  // the spent pending entry went, two outputs came
    EXPECT_EQ(wallet.pendingChange[0].utxo.vout, 2u);
    EXPECT_EQ(wallet.pendingChange[0].utxo.value, 3000);
    EXPECT_EQ(wallet.pendingChange[0].publicKey, key1.publicKey);  // the key of the input from that address
    EXPECT_EQ(wallet.pendingChange[1].utxo.vout, 3u);
    // The change output to r0 carries the current receive public key.
    EXPECT_EQ(wallet.pendingChange[1].publicKey, wallet.receivePublicKey);

    const wallet::UtxoCacheEntry* e1 = wallet::FindCacheEntry(wallet, r1);
    ASSERT_EQ(e1->utxos.size(), 2u);
    EXPECT_EQ(e1->utxos[0].txid, Txid("02"));
    // r1's entry loses the spent kB:0 and gains the new 3000 output under the new txid.
    EXPECT_EQ(e1->utxos[1].txid, txid);
    const wallet::UtxoCacheEntry* e0 = wallet::FindCacheEntry(wallet, r0);
    ASSERT_NE(e0, nullptr);
    // r0 had no entry; RecordSpend creates one, marked fetched, that holds only the change.
    EXPECT_TRUE(e0->fetched);
    ASSERT_EQ(e0->utxos.size(), 1u);
    EXPECT_EQ(e0->utxos[0].value, 4553);

    // Recording the same transaction again adds nothing.
    wallet::RecordSpend(wallet, inputs, outputs, txid, bound.HashOf(r0));
    EXPECT_EQ(wallet.pendingChange.size(), 2u);
    // The cache entry for r0 also stays at one coin, so a second recording duplicates nothing.
    EXPECT_EQ(wallet::FindCacheEntry(wallet, r0)->utxos.size(), 1u);
}

TEST(DecodedOutputs, AmountsInBsvOrSatoshisAndIndexesFromN) {
    const Json tx = {
        {"vout",
         {{{"value", 0.00005}, {"n", 0}, {"scriptPubKey", {{"addresses", {"1A"}}}}},
          {{"value", 5000}, {"n", 1}, {"scriptPubKey", {{"address", "1B"}}}},
          {{"value", 0}, {"n", 2}},
          {{"satoshis", 7}, {"value", 0.5}, {"scriptPubKey", {{"addresses", {"1D"}}}}},
          {{"value", 0.12345678}, {"n", 9}, {"scriptPubKey", {{"addresses", Json::array()}, {"address", "1E"}}}},
          "junk"}}};
    // A fractional value is read as BSV and scaled, so 0.00005 becomes 5000, while an integral
    // 5000 stays 5000. A satoshis field wins over value. The address comes from addresses[0], or
    // from address when that list is empty. The value-0 row without a scriptPubKey and the
    // non-object are dropped.
    const std::vector<wallet::DecodedOutput> outputs = wallet::DecodedOutputs(tx);
    ASSERT_EQ(outputs.size(), 4u);
    EXPECT_EQ(outputs[0].amount, 5000);
    EXPECT_EQ(outputs[0].address, "1A");
    EXPECT_EQ(outputs[1].amount, 5000);
    EXPECT_EQ(outputs[1].address, "1B");
    EXPECT_EQ(outputs[2].index, 3u);  // its position: no "n"
    EXPECT_EQ(outputs[2].amount, 7);
    EXPECT_EQ(outputs[3].index, 9u);
    EXPECT_EQ(outputs[3].amount, 12345678);
    EXPECT_EQ(outputs[3].address, "1E");
    // An array in place of an object with vout gives no outputs.
    EXPECT_TRUE(wallet::DecodedOutputs(Json::array()).empty());
}

TEST(Balance, CountsTheCurrentAddressOnceWithoutSpentOrHeldBackCoins) {
    BoundWallet bound;
    wallet::WalletState& wallet = bound.wallet;
    const std::string r0 = wallet.receiveAddress;
    // With nothing fetched and nothing pending, the balance is -1, meaning unknown rather than
    // zero.
    EXPECT_EQ(wallet::ComputeBalance(wallet), -1);  // nothing fetched, nothing pending
    wallet.pendingChange.push_back({{Txid("05"), 0, 400}, bound.HashOf(r0), {}, ""});
    EXPECT_EQ(wallet::ComputeBalance(wallet), 400);

    wallet.utxoCache.push_back({r0, {{kA, 0, 1000}, {Txid("02"), 0, 1}, {Txid("03"), 0, 50}}, 1, true});
    wallet.utxoCache.push_back({bound.Receive(1), {{Txid("11"), 0, 7000}}, 1, true});  // not the current address
    wallet.pendingChange.push_back({{kARev, 0, 1000}, bound.HashOf(r0), {}, ""});
    wallet::AddSpent(wallet, Txid("03"), 0, "", 0);
    // Only the current address counts. Its 1000 is counted once, though pending change repeats it
    // in reversed order, the 1-satoshi coin is held back and 03 is spent. The pending 400 makes
    // 1400.
    EXPECT_EQ(wallet::ComputeBalance(wallet), 1400);
    wallet.utxoCache[0].utxos.clear();
    wallet.pendingChange.clear();
    EXPECT_EQ(wallet::ComputeBalance(wallet), 0);  // fetched and empty is a figure
}

TEST(Balance, SmoothedAroundAPaymentAndKeptInTheFaceFile) {
    BoundWallet bound;
    wallet::WalletState& wallet = bound.wallet;
    const int64_t t0 = 5000 * kSecond;
    const struct {
        int64_t last, computed, paid, sincePayment;  // sincePayment: seconds, for a refresh
        int64_t shown, expected;
    } cases[] = {
        // The payment of 5000 and a fee of 150; a reading a million above the
        // expected figure is explorer lag for 45 seconds.
        {2000000, 3000000, 0, 10, 1994850, 1994850},
        {2000000, 3000000, 0, 50, 3000000, 1994850},
        {2000000, 1994850, 0, 10, 1994850, 1994850},
        // A reading far below the expected figure right after a payment.
        {100000, 80000, 5150, 0, 94850, 94850},
        {100000, 94000, 5150, 0, 94000, 94850},
        {100000, 120000, 5150, 0, 94850, 94850},
        {-1, 80000, 5150, 0, 80000, -1},  // nothing shown before: nothing to expect
        {3000, 1000, 5150, 0, 1000, 0},
    };
    for (const auto& c : cases) {
        wallet.shownBalance = c.last;
        wallet.expectedBalance = -1;
        // The first call at t0 sets the expected figure to last minus 5150. shownBalance is then
        // set to that figure, so each refresh starts from the balance after the payment.
        if (c.paid == 0) {  // a payment of 5150 came first
            wallet::ShowBalance(wallet, c.last - 5150, 5150, t0);
            wallet.shownBalance = c.last - 5150;
        }
        // Refresh rows read sincePayment seconds after t0; payment rows call at t0 itself.
        const int64_t now = c.paid == 0 ? t0 + c.sincePayment * kSecond : t0;
        EXPECT_EQ(wallet::ShowBalance(wallet, c.computed, c.paid, now), c.shown) << (&c - cases);
        EXPECT_EQ(wallet.shownBalance, c.shown);
        // The expected figure is last minus paid, floored at 0, so 3000 − 5150 gives 0, and it
        // stays -1 when nothing was shown before.
        EXPECT_EQ(wallet.expectedBalance, c.expected) << (&c - cases);
    }
    EXPECT_EQ(wallet::ShowBalance(wallet, -1, 0, t0), -1);
    EXPECT_EQ(wallet.shownBalance, 1000);  // no figure leaves the last one alone

    // Each shown figure is written to the face file with the receive address; the file holds 1000
    // from the final case.
    EXPECT_EQ(wallet::pairing::ReadJsonFile(wallet::FaceFilePath(wallet)),
              (Json{{"address", wallet.receiveAddress}, {"sats", 1000}}));
    EXPECT_EQ(wallet::ReadFaceBalance(wallet), 1000);
    // A string sats value, another address or unparsable text each read as -1.
    for (const std::string& damaged : {std::string("{\"address\": \"") + wallet.receiveAddress + "\", \"sats\": \"9\"}",
                                       std::string("{\"address\": \"1Other\", \"sats\": 9}"), std::string("\x01{")}) {
        testing_support::WriteTextFile(wallet::FaceFilePath(wallet), damaged);
        EXPECT_EQ(wallet::ReadFaceBalance(wallet), -1) << damaged;
    }
}

}  // namespace
}  // namespace payments_unit
