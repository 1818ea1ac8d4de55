// Paying from coins: selection, fee and change, the error texts, the script
// templates and pushes, and signatures that verify under the FORKID digest.
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/result.h"
#include "base/script_push.h"
#include "wallet/keys.h"
#include "wallet/script.h"
#include "wallet/tx_builder.h"

namespace wallet {
namespace {

// One coin and one P2PKH output: 85 bytes in the estimate form, 192 signed;
// with a change output 119 and 226. At 1000 sat/kB the fee is the signed size.
constexpr int64_t kNoChangeSize = 4 + 1 + 41 + 1 + 34 + 4 + 107;
constexpr int64_t kWithChangeSize = kNoChangeSize + 34;

base::Hash160 Filled(uint8_t byte) {
    base::Hash160 h;
    h.fill(byte);
    return h;
}

std::string Txid(int n) {
    std::string txid(64, '0');
    const std::string digits = std::to_string(n);
    return txid.replace(64 - digits.size(), digits.size(), digits);
}

SpendInput Coin(int n, int64_t value) {
    SpendInput c;
    c.txid = Txid(n);
    c.vout = static_cast<uint32_t>(n);
    c.value = value;
    return c;
}

// The coins as a list; a coin carries a key, so each one is moved in.
template <class... Coin>
std::vector<SpendInput> Coins(Coin&&... coin) {
    std::vector<SpendInput> coins;
    (coins.push_back(std::move(coin)), ...);
    return coins;
}

// The key of a fixture's hex; empty for text that is not 64 hex digits.
SecretKey Key(const std::string& hex) { return SecretKey::FromHex(hex).value_or(SecretKey()); }

std::vector<TxOutput> Pay(std::initializer_list<int64_t> amounts) {
    std::vector<TxOutput> out;
    uint8_t fill = 0x11;
    for (int64_t a : amounts) out.push_back({a, P2pkhLockingScript(Filled(fill++))});
    return out;
}

const base::Hash160 kChange = Filled(0xcc);

TEST(BuildTransaction, PaysTwoOutputsWithChangeAtTheRateOfTheSignedSize) {
    std::vector<SpendInput> coins = Coins(Coin(1, 10000));
    std::vector<TxOutput> outputs;
    const base::Result<int64_t> fee = BuildTransaction(coins, outputs, kChange, Pay({2000, 3000}), {1000, 1000});
    ASSERT_TRUE(fee.ok()) << fee.message();
    EXPECT_EQ(EstimatedSize(coins, outputs), 153u);  // 4 + 1 + 41 + 1 + 3 x 34 + 4
    // The estimate form writes each unlocking script as its length byte; the
    // signed transaction carries up to 107 bytes more per input, and pays for them.
    EXPECT_EQ(*fee, 153 + 107);
    ASSERT_EQ(outputs.size(), 3u);
    EXPECT_EQ(outputs[2].amount, 10000 - 5000 - 260);
    EXPECT_EQ(P2pkhHash(outputs[2].script), kChange);

    // The network's rate: 50 sat/kB of 260 bytes is 13, rounded up.
    coins = Coins(Coin(1, 10000));
    EXPECT_EQ(*BuildTransaction(coins, outputs, kChange, Pay({2000, 3000}), {50, 1000}), 13);
    EXPECT_EQ(outputs[2].amount, 10000 - 5000 - 13);
}

TEST(FeeFor, RoundsUpAndNeverGoesBelowOneSatoshi) {
    const struct {
        size_t size;
        FeeRate rate;
        int64_t fee;
    } cases[] = {
        {260, {1000, 1000}, 260}, {260, {50, 1000}, 13}, {1000, {50, 1000}, 50},
        {1001, {50, 1000}, 51},   {260, {1, 1000}, 1},   {260, {0, 1000}, 1},
        {260, {1, 100}, 3},       {0, {1000, 1000}, 1},  {260, {5, 0}, 2},  // no byte count: read per 1000 bytes
    };
    for (const auto& c : cases) EXPECT_EQ(FeeFor(c.size, c.rate), c.fee) << (&c - cases);
}

// S is the coin's value for a payment of 1000 to one address.
TEST(BuildTransaction, ChangeFollowsTheFeeOfTheTransactionThatCarriesIt) {
    const int64_t t = 1000;
    const struct {
        int64_t coin;
        bool ok;
        int64_t fee;
        int64_t change;  // -1: no change output
        const char* why;
    } cases[] = {
        {t + kNoChangeSize, true, kNoChangeSize, -1, "exactly T + fee: no change output"},
        {t + kNoChangeSize + 10, false, kWithChangeSize, -1, "change output would cost more than the change"},
        {t + kWithChangeSize, true, kWithChangeSize, -1, "change of 0 with the output: removed, larger fee kept"},
        {t + kWithChangeSize + 1, true, kWithChangeSize, 1, "a change of 1 satoshi stays"},
        {t + kNoChangeSize - 1, false, kNoChangeSize, -1, "one short"},
    };
    for (const auto& c : cases) {
        std::vector<SpendInput> coins = Coins(Coin(1, c.coin));
        std::vector<TxOutput> outputs;
        const base::Result<int64_t> fee = BuildTransaction(coins, outputs, kChange, Pay({t}), {1000, 1000});
        EXPECT_EQ(fee.ok(), c.ok) << c.why;
        if (c.ok) EXPECT_EQ(*fee, c.fee) << c.why;
        EXPECT_EQ(outputs.size(), c.change < 0 ? 1u : 2u) << c.why;
        if (c.change >= 0 && outputs.size() == 2) {
            EXPECT_EQ(outputs[1].amount, c.change) << c.why;
        }
        if (!c.ok) {
            // The fee it would have needed is in the refusal.
            EXPECT_EQ(fee.message(), "insufficient funds. Need " + std::to_string(t + c.fee) + " sats, you have " +
                                         std::to_string(c.coin) + " in your Satchel wallet.")
                << c.why;
        }
    }
}

TEST(BuildTransaction, TakesCoinsFirstFitAndSkipsBadTxids) {
    std::vector<SpendInput> coins = Coins(Coin(1, 400), Coin(2, 300), Coin(3, 1000000), Coin(4, 5000000));
    coins[1].txid.pop_back();    // 63 characters
    coins[2].txid.back() = 'x';  // not hex, although the largest coin
    std::vector<TxOutput> outputs;
    const base::Result<int64_t> fee = BuildTransaction(coins, outputs, kChange, Pay({500}));
    ASSERT_TRUE(fee.ok()) << fee.message();
    ASSERT_EQ(coins.size(), 2u);  // stops at coin 4: 400 alone does not cover
    EXPECT_EQ(coins[0].vout, 1u);
    EXPECT_EQ(coins[1].vout, 4u);

    // Selection stops at the first coin that covers, though a later one is larger.
    coins = Coins(Coin(1, 600), Coin(2, 9000), Coin(3, 90000));
    ASSERT_TRUE(BuildTransaction(coins, outputs, kChange, Pay({500})).ok());
    ASSERT_EQ(coins.size(), 2u);
    EXPECT_EQ(coins[1].vout, 2u);
}

TEST(BuildTransaction, RefusesPaymentsThatCannotBeMade) {
    std::vector<SpendInput> coins = Coins(Coin(1, 100000));
    std::vector<TxOutput> outputs;
    EXPECT_EQ(BuildTransaction(coins, outputs, kChange, {}).message(), "nothing to pay.");
    EXPECT_EQ(BuildTransaction(coins, outputs, kChange, Pay({-1})).message(), "invalid inscription output.");
    EXPECT_EQ(BuildTransaction(coins, outputs, kChange, {{5, {}}}).message(), "invalid inscription output.");
    const int64_t huge = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(BuildTransaction(coins, outputs, kChange, Pay({huge, huge})).message(), "invalid inscription output.");

    std::vector<SpendInput> none;
    const base::Result<int64_t> empty = BuildTransaction(none, outputs, kChange, Pay({1}));
    EXPECT_FALSE(empty.ok());
    // 4 + 1 + 1 + 34 + 4 = 44 bytes without any input.
    EXPECT_EQ(empty.message(), "insufficient funds. Need 45 sats, you have 0 in your Satchel wallet.");

    // A zero-value data output with a payment beside it is fine.
    coins = Coins(Coin(1, 100000));
    ASSERT_TRUE(BuildTransaction(coins, outputs, kChange,
                                 {{1, P2pkhLockingScript(Filled(1))}, {0, DataOutputScript(base::Bytes(80, 'r'))}})
                    .ok());
    EXPECT_EQ(outputs[1].amount, 0);
}

TEST(Script, PushesUseTheShortestLengthForm) {
    const struct {
        size_t size;
        const char* prefix;
    } cases[] = {{0, "00"},       {75, "4b"},        {76, "4c4c"},         {255, "4cff"},
                 {256, "4d0001"}, {65535, "4dffff"}, {65536, "4e00000100"}};
    for (const auto& c : cases) {
        base::Bytes script;
        base::AppendPush(script, base::Bytes(c.size, 0xee));
        const std::string prefix = c.prefix;
        EXPECT_EQ(base::HexEncode(script).substr(0, prefix.size()), prefix) << c.size;
        EXPECT_EQ(script.size(), prefix.size() / 2 + c.size) << c.size;
    }
    EXPECT_EQ(base::HexEncode(DataOutputScript(base::Bytes{'h', 'i'})), "006a026869");
    const base::Bytes p2pkh = P2pkhLockingScript(Filled(0xab));
    std::string hash;
    for (int i = 0; i < 20; ++i) hash += "ab";
    EXPECT_EQ(base::HexEncode(p2pkh), "76a914" + hash + "88ac");
    EXPECT_EQ(P2pkhHash(p2pkh), Filled(0xab));
    base::Bytes notP2pkh = p2pkh;
    notP2pkh.back() = 0xad;
    EXPECT_FALSE(P2pkhHash(notP2pkh));
    EXPECT_FALSE(P2pkhHash(DataOutputScript(base::Bytes(22, 0))));
}

// Each chosen input verifies against the digest of its own key, value and
// script code, read back from the serialised transaction.
TEST(SignInput, SignaturesVerifyUnderTheForkIdDigest) {
    const std::string keys[] = {"0000000000000000000000000000000000000000000000000000000000000001",
                                "e8f32e723decf4051aefac8e2c93c9c5b214313817cdb01a1494b917c8436b35",
                                "00000000000000000000000000000000000000000000000000000000000000ff"};
    std::vector<SpendInput> coins;
    for (int i = 0; i < 3; ++i) {
        SpendInput c = Coin(i + 1, 600 + i);
        c.privateKey = *SecretKey::FromHex(keys[i]);
        c.publicKey = PublicKeyFromPrivate(c.privateKey);
        const base::Bytes pub = base::HexDecode(c.publicKey);
        c.ownerHash = base::Hash160Of(pub.data(), pub.size());
        if (i == 1) c.lockingScript = P2pkhLockingScript(c.ownerHash);  // known script: used as script code
        coins.push_back(std::move(c));
    }
    std::vector<TxOutput> outputs;
    ASSERT_TRUE(BuildTransaction(coins, outputs, kChange, Pay({1200})).ok());
    ASSERT_EQ(coins.size(), 3u);
    for (size_t i = 0; i < coins.size(); ++i)
        ASSERT_TRUE(SignInput(coins, i, outputs, coins[i].ownerHash, coins[i].privateKey, coins[i].publicKey));

    const base::Bytes raw = SerializeTransaction(coins, outputs);
    const std::optional<ParsedTransaction> tx = ParseTransaction(raw);
    ASSERT_TRUE(tx);
    ASSERT_EQ(tx->inputs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const base::Bytes& script = tx->inputs[i].script;
        ASSERT_GT(script.size(), 35u);
        const size_t sigSize = script[0];
        ASSERT_EQ(script.size(), 1 + sigSize + 1 + 33);
        EXPECT_EQ(script[sigSize], kSighashAllForkId);
        const base::Bytes der(script.begin() + 1, script.begin() + sigSize);
        const base::Bytes pub(script.end() - 33, script.end());
        EXPECT_EQ(base::HexEncode(pub), coins[i].publicKey);
        const base::Hash256 digest =
            ForkIdSignatureHash(*tx, i, P2pkhLockingScript(coins[i].ownerHash), coins[i].value, kSighashAllForkId);
        EXPECT_TRUE(VerifyDigest(pub, digest, der)) << i;
        EXPECT_FALSE(VerifyDigest(
            pub,
            ForkIdSignatureHash(*tx, i, P2pkhLockingScript(coins[i].ownerHash), coins[i].value + 1, kSighashAllForkId),
            der))
            << i;
    }
    // The estimate counted each unlocking script as 107 bytes; real ones are at most that.
    EXPECT_LE(raw.size(), EstimatedSize(coins, outputs) + 3 * 107);
}

TEST(SignInput, FailsOnBadKeysOrIndex) {
    std::vector<SpendInput> coins = Coins(Coin(1, 5000));
    const std::vector<TxOutput> outputs = Pay({100});
    const std::string key = "e8f32e723decf4051aefac8e2c93c9c5b214313817cdb01a1494b917c8436b35";
    const std::string pub = PublicKeyFromPrivate(Key(key));
    EXPECT_FALSE(SignInput(coins, 0, outputs, kChange, Key(key.substr(2)), pub));
    EXPECT_FALSE(SignInput(coins, 0, outputs, kChange, Key(std::string(64, '0')), pub));
    EXPECT_FALSE(SignInput(coins, 0, outputs, kChange, Key(key), pub.substr(2)));
    EXPECT_FALSE(SignInput(coins, 1, outputs, kChange, Key(key), pub));
    EXPECT_TRUE(coins[0].unlockingScript.empty());
    EXPECT_TRUE(SignInput(coins, 0, outputs, kChange, Key(key), pub));
    EXPECT_FALSE(coins[0].unlockingScript.empty());
}

}  // namespace
}  // namespace wallet
