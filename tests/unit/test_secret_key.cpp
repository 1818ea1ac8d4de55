// The private key type: no copies, zero bytes once moved from or reset, and
// its hex form read back to the same key.
#include <gtest/gtest.h>

#include <type_traits>

#include "wallet/secret_key.h"

namespace wallet {
namespace {

// Checks SecretKey's contract at compile time and at run time: the static asserts forbid copying
// and require noexcept moves, then the tests round-trip a key through upper-case hex, Hex() and
// raw bytes, and check that every emptied key reads as all zero bytes.
static_assert(!std::is_copy_constructible_v<SecretKey> && !std::is_copy_assignable_v<SecretKey>);
static_assert(std::is_nothrow_move_constructible_v<SecretKey> && std::is_nothrow_move_assignable_v<SecretKey>);

// The lower-case form that Hex() must give back for the upper-case input below.
constexpr const char* kHex = "e8f32e723decf4051aefac8e2c93c9c5b214313817cdb01a1494b917c8436b35";
constexpr std::array<uint8_t, 32> kZero{};

TEST(SecretKey, ReadsAndWritesHex) {
    const std::optional<SecretKey> key =
        SecretKey::FromHex("E8FABD4571109B29FBC1154961328FBD7466F3BAAAA18147AF9914EA310B47D2");
    ASSERT_TRUE(key && !key->empty());
    EXPECT_EQ(key->Hex(), kHex);
    EXPECT_EQ(SecretKey::FromBytes(key->bytes())->Hex(), kHex);
    EXPECT_EQ(SecretKey().Hex(), "");
    const std::string hex = kHex;
    // The rejects are 63 and 66 characters, a non-hex last digit, and the empty string; the
    // printed size tells a failing case apart.
    for (const std::string& bad : {hex.substr(1), hex + "00", hex.substr(0, 63) + "g", std::string()})
        EXPECT_FALSE(SecretKey::FromHex(bad)) << bad.size();
    EXPECT_FALSE(SecretKey::FromBytes(std::array<uint8_t, 31>{}));
}

TEST(SecretKey, IsWipedWhenMovedFromOrReset) {
    SecretKey first = *SecretKey::FromHex(kHex);
    SecretKey second(std::move(first));
    // The moved-from object is read on purpose: the move must zero its bytes, not only mark it
    // empty.
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(first.bytes(), kZero);
    EXPECT_EQ(second.Hex(), kHex);

    SecretKey third;
    third = std::move(second);
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(second.bytes(), kZero);

    third.Reset();
    EXPECT_TRUE(third.empty());
    EXPECT_EQ(third.bytes(), kZero);
}

}  // namespace
}  // namespace wallet
