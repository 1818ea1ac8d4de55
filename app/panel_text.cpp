/*
 * Turns wallet, balance, pot and payout state into the panel's display strings, and blends colours
 * for the drawn controls. Amounts go through FormatAmount, which splits satoshis into whole coins
 * and eight decimals. Each line function returns a fixed text from text:: for a missing or failed
 * case before it formats anything.
 */
#include "panel_text.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "app/texts.h"

namespace app {

std::string FormatAmount(int64_t satoshis) {
    // The magnitude is taken unsigned so that the most negative amount prints too.
    const uint64_t magnitude = satoshis < 0 ? 0 - static_cast<uint64_t>(satoshis) : static_cast<uint64_t>(satoshis);
    char text[48];
    // For -123456789 the magnitude is 123456789, which splits into 1 and 23456789 and prints
    // -1.23456789.
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%08" PRIu64, satoshis < 0 ? "-" : "", magnitude / 100000000,
                  magnitude % 100000000);
    return text;
}

std::string WalletLineText(const WalletView& wallet) {
    // The paymail wins over the address. A connected wallet with neither shows the plain connected
    // text.
    if (!wallet.connected) return text::kWalletNotConnected;
    if (!wallet.paymail.empty()) return text::kWalletPrefix + wallet.paymail;
    if (!wallet.address.empty()) return text::kWalletPrefix + wallet.address;
    return text::kWalletConnected;
}

std::string BalanceLineText(const WalletView& wallet) {
    if (!wallet.connected) return text::kBalanceNone;
    // A connected wallet with no balance yet shows the pending text.
    if (!wallet.balance) return text::kBalancePending;
    return text::kBalancePrefix + FormatAmount(*wallet.balance) + text::kBsvSuffix;
}

std::string BalanceAnswerText(bool ok, int64_t satoshis) {
    if (!ok) return text::kBalanceMiss;
    return text::kBalancePrefix + FormatAmount(satoshis) + text::kBsvSuffix;
}

std::string PotLineText(int64_t potSats, const std::string& potError) {
    // Zero is a real pot. Only negative values fall through, and the kept error tells the miss
    // text from the none text.
    if (potSats >= 0) return text::kPotPrefix + FormatAmount(potSats) + text::kBsvSuffix;
    if (!potError.empty()) return text::kPotMiss;
    return text::kPotNone;
}

std::string LastWeekText(const std::vector<arcade::PayoutWinner>& winners) {
    if (winners.empty()) return {};
    std::string line = text::kLastWeekPrefix;
    for (size_t i = 0; i < winners.size(); ++i) {
        if (i > 0) line += text::kLastWeekSeparator;
        // Whole satoshis with a comma every three digits.
        std::string digits = std::to_string(winners[i].amount);
        // The loop stops before the sign. For -1234567 (8 characters) commas go in at 5 and then
        // 2, giving -1,234,567. For 123 nothing is inserted.
        for (int at = static_cast<int>(digits.size()) - 3; at > (digits[0] == '-' ? 1 : 0); at -= 3)
            digits.insert(static_cast<size_t>(at), ",");
        line += winners[i].handle + " " + digits;
    }
    return line + text::kLastWeekSuffix;
}

game::Rgb BlendColour(game::Rgb a, game::Rgb b, int t) {
    // t = 0 gives a and t = 255 gives b. For example, 0 and 255 with t = 128 mix to 128. A t
    // outside 0..255 pushes past the ends, and the clamp holds the result in range.
    auto mix = [t](int x, int y) { return static_cast<uint8_t>(std::clamp((x * (255 - t) + y * t) / 255, 0, 255)); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

}  // namespace app
