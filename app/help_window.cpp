/*
 * Builds the Help window as a SecondaryWindow whose paint callback draws the common header and
 * three section cards: the key list, then fixed lines about the run and about the weekly pot. The
 * cards sit at fixed y ranges (88 to 282, 298 to 512, 528 to 756) in a 760 by 868 frame, with the
 * Close button under them at y 772. Lengthening a card's text therefore means checking these
 * positions by hand.
 */
#include "app/help_window.h"

#include <QPainter>

#include "app/main_window.h"
#include "app/secondary_window.h"
#include "app/window_art.h"

namespace app {
namespace {

// The control id handed to AddCloseButton for this window's Close button.
constexpr int kHelpClose = 1201;
constexpr QSize kHelpSize{760, 868};  // with the frame

struct KeyRow {
    const char* keys;
    const char* what;
};

constexpr KeyRow kKeyRows[] = {
    {"Left  /  Right", "move the dragon"},
    {"Space", "breathe fire"},
    {"X  /  L", "fire a laser  (limited)"},
    {"P", "pause"},
};

const QStringList kTheRun = {
    "Connect Satchel, then Play.",
    "Enter is 5,000 sats in one prompt.",
    "2,000 to the house.  3,000 to this week's pot.",
    "Three lives. No continues.",
    "Bases take fire until they crumble.",
    "After the game, Record score writes the result on-chain (1 sat and the network fee, shown before you pay).",
};

const QStringList kThePot = {
    "Every game feeds the pot.",
    "Record score posts a signed row on the Wyrmstrike watch.",
    "Every cabinet reads that, not a local list.",
    "ARC pays the top three each UTC week (50 / 30 / 20).",
    "Fewer than three: 60 / 40, or 100% if only one.",
    "Satchel balance is your wallet.",
    "Current weekly pot is the prize pool, not yours until a payout.",
};

// Each key cap is 150 by 26 with light top and left edges and dark bottom and right edges. Rows
// are 32 apart, so the four rows take 128 pixels from the y that DrawSectionCard returns.
void DrawKeyRows(QPainter& p, const QRect& card, int y, const game::UiFonts& fonts) {
    p.setFont(fonts.secondary);
    for (const KeyRow& row : kKeyRows) {
        const QRect cap(card.left() + 20, y, 150, 26);
        p.fillRect(cap, QColor(14, 36, 58));
        const QColor light(80, 176, 200), dark(2, 8, 16);
        p.fillRect(cap.left(), cap.top(), cap.width(), 1, light);
        p.fillRect(cap.left(), cap.top(), 1, cap.height(), light);
        p.fillRect(cap.left(), cap.bottom(), cap.width(), 1, dark);
        p.fillRect(cap.right(), cap.top(), 1, cap.height(), dark);
        p.setPen(art::kPale);
        p.drawText(cap, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, row.keys);
        // The description starts at 186, which is 16 pixels past the 150-wide cap that begins at
        // 20.
        const QRect what(QPoint(card.left() + 186, y), QPoint(card.right() - 20, y + 26 - 1));
        p.drawText(what, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, row.what);
        y += 32;
    }
}

void PaintHelp(QPainter& p, int width, const game::Sprites& sprites, const game::UiFonts& fonts) {
    art::DrawCommonHeader(p, width, sprites, fonts);
    const int left = 24, right = width - 24;
    // The corner form with right - 1 and 282 - 1 makes the card span x 24 to width - 24 and y 88
    // to 282, both right and bottom edges exclusive.
    const QRect controls(QPoint(left, 88), QPoint(right - 1, 282 - 1));
    DrawKeyRows(p, controls, art::DrawSectionCard(p, controls, "Controls", fonts), fonts);
    const QRect run(QPoint(left, 298), QPoint(right - 1, 512 - 1));
    art::DrawCardLines(p, art::DrawSectionCard(p, run, "The run", fonts), right, kTheRun, fonts);
    const QRect pot(QPoint(left, 528), QPoint(right - 1, 756 - 1));
    art::DrawCardLines(p, art::DrawSectionCard(p, pot, "The weekly pot", fonts), right, kThePot, fonts);
}

}  // namespace

QWidget* MakeHelpWindow(MainWindow& w) {
    const ShellContext& ctx = w.Context();
    auto* help = new SecondaryWindow(w, "OrbweaveWyrmstrikeHelp", "Wyrmstrike - Help",
                                     {SecondaryWindow::ClientFor(w, kHelpSize)},
                                     [sprites = ctx.sprites, fonts = ctx.fonts](QPainter& p) {
                                         // The sprites and fonts captured by value are
                                         // dereferenced at paint time, and the width comes from
                                         // the paint device, so the cards follow the client width.
                                         PaintHelp(p, p.device()->width(), *sprites, *fonts);
                                     });
    help->AddCloseButton(kHelpClose, QRect(584, 772, 120, 36));
    return help;
}

}  // namespace app
