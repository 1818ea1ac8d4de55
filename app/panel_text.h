// The texts of the panel's information lines, amounts in coins, the reply
// lines of wallet actions, and the colour blend of the drawn controls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arcade/payout_rule.h"
#include "game/tables.h"

namespace app {

// Satoshis as coins with eight decimals and a leading "-" when negative:
// 5000 reads 0.00005000.
std::string FormatAmount(int64_t satoshis);

// What the wallet lines show for a wallet.
struct WalletView {
    bool connected = false;
    std::string address;
    std::string paymail;
    std::optional<int64_t> balance;  // the figure the panel may show, when there is one
};

std::string WalletLineText(const WalletView& wallet);
std::string BalanceLineText(const WalletView& wallet);
// The balance line once the balance worker has answered.
std::string BalanceAnswerText(bool ok, int64_t satoshis);
// The pot line for the last lookup (-1: none or failed).
std::string PotLineText(int64_t potSats, const std::string& potError);

// Last week's payout for the Weekly top scores window: "Last week: alice
// 9,000 · bob 5,400 · carol 3,600 sats"; empty text without winners.
std::string LastWeekText(const std::vector<arcade::PayoutWinner>& winners);

// Per channel (a * (255 - t) + b * t) / 255, clamped to 0..255.
game::Rgb BlendColour(game::Rgb a, game::Rgb b, int t);

}  // namespace app
