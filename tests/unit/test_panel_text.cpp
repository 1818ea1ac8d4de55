// The panel's lines: amounts, wallet, balance and pot texts; reply ids.
#include <gtest/gtest.h>

#include <climits>

#include "app/panel_text.h"

namespace {

TEST(PanelText, AmountsReadAsCoinsWithEightDecimals) {
    const struct {
        int64_t sats;
        const char* text;
    } cases[] = {{5000, "0.00005000"},
                 {100000000, "1.00000000"},
                 {0, "0.00000000"},
                 {-1, "-0.00000001"},
                 {-250000000, "-2.50000000"},
                 {123456789012, "1234.56789012"},
                 {LLONG_MIN, "-92233720368.54775808"}};
    // Amounts are sats over 100000000 with eight decimals; a negative sign stays even when the
    // whole part is 0, and LLONG_MIN prints in full without overflowing.
    for (const auto& c : cases) EXPECT_EQ(app::FormatAmount(c.sats), c.text) << c.sats;
}

TEST(PanelText, WalletAndBalanceLines) {
    app::WalletView none;
    EXPECT_EQ(app::WalletLineText(none), "Wallet: not connected");
    EXPECT_EQ(app::BalanceLineText(none), "Satchel balance:  -");

    // The balance is unknown (nullopt), so the balance line shows an ellipsis and the wallet line
    // shows the address.
    app::WalletView bound{true, "1BoatSLRHtKNngkdXEeobR76b53LETtpyT", "", std::nullopt};
    EXPECT_EQ(app::WalletLineText(bound), "Wallet: 1BoatSLRHtKNngkdXEeobR76b53LETtpyT");
    EXPECT_EQ(app::BalanceLineText(bound), "Satchel balance:  \u2026");
    bound.paymail = "wyrm@arcade.orbweave.test";
    bound.balance = 5000;
    // A non-empty paymail is shown in place of the address; with neither, a bound view reads
    // "connected".
    EXPECT_EQ(app::WalletLineText(bound), "Wallet: wyrm@arcade.orbweave.test");
    EXPECT_EQ(app::BalanceLineText(bound), "Satchel balance:  0.00005000 BSV");
    EXPECT_EQ(app::WalletLineText({true, "", "", std::nullopt}), "Wallet: connected");

    // A failed balance answer shows the miss text instead of an amount.
    EXPECT_EQ(app::BalanceAnswerText(false, 0), "Satchel balance:  (WhatsOnChain miss)");
    EXPECT_EQ(app::BalanceAnswerText(true, 100000000), "Satchel balance:  1.00000000 BSV");
}

TEST(PanelText, PotLine) {
    EXPECT_EQ(app::PotLineText(-1, ""), "Current weekly pot:  -");
    // A negative pot shows "-" when there is no error text and the miss text when there is; a pot
    // of 0 or more is shown as an amount even with error text present.
    EXPECT_EQ(app::PotLineText(-1, "address looks wrong."), "Current weekly pot:  (lookup miss)");
    EXPECT_EQ(app::PotLineText(0, "stale"), "Current weekly pot:  0.00000000 BSV");
    EXPECT_EQ(app::PotLineText(3000, ""), "Current weekly pot:  0.00003000 BSV");
}

TEST(PanelText, LastWeeksPayoutLine) {
    auto winner = [](const char* handle, int64_t amount) {
        arcade::PayoutWinner w;
        w.handle = handle;
        w.amount = amount;
        return w;
    };
    // Winners are joined with a middle dot, amounts get thousands separators, and "sats" appears
    // once at the end; an empty list gives an empty line.
    EXPECT_EQ(app::LastWeekText({winner("alice", 9000), winner("bob", 5400), winner("carol", 3600)}),
              "Last week: alice 9,000 \u00b7 bob 5,400 \u00b7 carol 3,600 sats");
    EXPECT_EQ(app::LastWeekText({winner("wyrm", 1234567), winner("ember", 999)}),
              "Last week: wyrm 1,234,567 \u00b7 ember 999 sats");
    EXPECT_EQ(app::LastWeekText({winner("solo", 100000)}), "Last week: solo 100,000 sats");
    EXPECT_EQ(app::LastWeekText({}), "");
}

TEST(PanelText, BlendMixesEachChannel) {
    const game::Rgb a{20, 100, 140}, b{255, 120, 40};
    // Each channel is (a * (255 - w) + b * w) / 255 in integer division; for red with w = 90 that
    // is (3300 + 22950) / 255 = 102, truncated from 102.9.
    const game::Rgb half = app::BlendColour(a, b, 90);
    EXPECT_EQ(half.r, (20 * 165 + 255 * 90) / 255);
    EXPECT_EQ(half.g, (100 * 165 + 120 * 90) / 255);
    EXPECT_EQ(half.b, (140 * 165 + 40 * 90) / 255);
    // Weight 0 gives the first colour and 255 the second.
    EXPECT_EQ(app::BlendColour(a, b, 0).r, 20);
    EXPECT_EQ(app::BlendColour(a, b, 255).r, 255);
}

}  // namespace
