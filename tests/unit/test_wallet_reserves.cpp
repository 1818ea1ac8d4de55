// Listing and gallery reserves: which coins Satchel has set aside.
#include <gtest/gtest.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "tests/support/temp_data_folder.h"
#include "wallet/pairing/binding.h"
#include "wallet/pairing/listing_reserves.h"

namespace wallet::pairing {
namespace {

using Json = nlohmann::json;
using testing_support::TempDataFolder;

const std::string kTxid = "4a5e1e4baab89f3a32518a88c31bc87f618f76673e2cc77ab2127b7afdeda33b";

// Copies the string and upper-cases each character, so the tests can show that reserve lookups
// ignore the case of hex txids.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(c));
    return s;
}

// Creates the parent folder first, because the reserve files sit in subfolders that a fresh
// temporary folder does not have. A failing ASSERT_TRUE inside this void helper ends only the
// helper, not the calling test.
void WriteReserves(const std::string& path, const std::string& text) {
    platform::MakeFolders(platform::ParentFolder(path));
    ASSERT_TRUE(platform::WriteFileAtomically(path, text, 0644));
}

// A temporary data folder bound to the wallet "w1".
struct BoundFolder {
    TempDataFolder temp;
    BoundFolder() {
        // The wallet list naming w1 is written before InitAppBinding runs. The reserve paths below
        // are then named after that id.
        WriteReserves(temp.data() + "/wallets.json", R"({"wallets": [{"id": "w1", "name": "One"}]})");
        InitAppBinding(temp.root() + "/game", "Wyrmstrike");
    }
    // Listing reserves live under emporium and gallery reserves under gallery, both named
    // reserves_<wallet id>.json, so each test can write either file for w1.
    std::string Listing() const { return temp.data() + "/emporium/reserves_w1.json"; }
    std::string Gallery() const { return temp.data() + "/gallery/reserves_w1.json"; }
};

TEST(ListingReserves, FileNameKeyAndOutpoints) {
    EXPECT_EQ(SanitizeWalletFileName("w1733400000123"), "w1733400000123");
    // Every character other than a letter, digit, '-' or '_' becomes '_'. The slash gives one
    // underscore. In UTF-8 each of the two accented letters is two bytes, so each becomes "__".
    EXPECT_EQ(SanitizeWalletFileName("my wallet/ünï-_"), "my_wallet___n__-_");
    // An empty id falls back to "wallet", and a 70-character id is cut to its first 64 characters.
    EXPECT_EQ(SanitizeWalletFileName(""), "wallet");
    EXPECT_EQ(SanitizeWalletFileName(std::string(70, 'a')), std::string(64, 'a'));
    // The key is the lower-case txid, then '_', then the output index, whatever case the txid was
    // given in.
    EXPECT_EQ(ReserveOutpointKey(Upper(kTxid), 3), kTxid + "_3");
    // A "txid:vout" string is lower-cased and its ':' turned into '_', giving the same key as
    // ReserveOutpointKey.
    EXPECT_EQ(NormalizeReserveOutpoint(Upper(kTxid) + ":3"), kTxid + "_3");
}

TEST(ListingReserves, ListedCoinsMatchInEitherCaseAndSeparator) {
    BoundFolder folder;
    // The entry's txid is upper case with a ':' separator, and its exp of 1 is long past. The bare
    // "junk" entry is skipped without making the rest of the file unreadable.
    WriteReserves(folder.Listing(),
                  Json{{"reserves", {{{"utxo", Upper(kTxid) + ":1"}, {"listing", "L1"}, {"exp", 1}}, "junk"}}}.dump());
    EXPECT_TRUE(IsListedCoin(kTxid, 1));  // expiry does not matter for listings
    EXPECT_FALSE(IsListedCoin(kTxid, 2));
    // A listing reserve does not count as a gallery offer; the two files are checked separately.
    EXPECT_FALSE(IsOfferedCoin(kTxid, 1));
}

TEST(ListingReserves, GalleryOffersExpire) {
    BoundFolder folder;
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // Each offer reserves two coins: the picture at vout with '_', and its certificate at vout +
    // 100 with ':'.
    auto offer = [&](int vout, int64_t exp) {
        return Json{{"pic_utxo", kTxid + "_" + std::to_string(vout)},
                    {"cert_utxo", kTxid + ":" + std::to_string(vout + 100)},
                    {"exp", exp}};
    };
    WriteReserves(folder.Gallery(),
                  Json{{"reserves", {offer(0, 0), offer(1, -5), offer(2, now - 1), offer(3, now + 3600)}}}.dump());
    EXPECT_TRUE(IsOfferedCoin(kTxid, 0));    // exp 0: never expires
    EXPECT_TRUE(IsOfferedCoin(kTxid, 101));  // negative: never expires; the certificate coin too
    EXPECT_FALSE(IsOfferedCoin(kTxid, 2));   // one second past
    // Vout 102 is the certificate coin of the expired offer at vout 2, so it is released together
    // with its picture coin.
    EXPECT_FALSE(IsOfferedCoin(kTxid, 102));
    EXPECT_TRUE(IsOfferedCoin(kTxid, 3));
    EXPECT_FALSE(IsListedCoin(kTxid, 0));
}

TEST(ListingReserves, BrokenFilesReserveNothing) {
    BoundFolder folder;
    // The cases are a file cut short, an array at the top, reserves as an object, entries that are
    // not objects, and a utxo that is not a string. Each one must leave coin 0 unreserved rather
    // than fail.
    for (const char* text : {"{\"reserves\": [", "[]", "{\"reserves\": {}}", "{\"reserves\": [\"x\", 5]}",
                             "{\"reserves\": [{\"utxo\": 5}]}"}) {
        WriteReserves(folder.Listing(), text);
        EXPECT_FALSE(IsListedCoin(kTxid, 0)) << text;
    }
}

TEST(ListingReserves, AnUnboundGameReadsTheFilesOfNone) {
    BoundFolder folder;
    // With the binding removed, lookups read reserves_none.json, so a coin reserved only there
    // still counts as listed.
    RemoveBinding();
    WriteReserves(folder.temp.data() + "/emporium/reserves_none.json",
                  Json{{"reserves", {{{"utxo", kTxid + "_7"}}}}}.dump());
    EXPECT_TRUE(IsListedCoin(kTxid, 7));
}

}  // namespace
}  // namespace wallet::pairing
