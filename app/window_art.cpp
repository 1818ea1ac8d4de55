/*
 * Shared painting for the secondary windows: a header band with the emblem and two titles, a
 * bevelled section card with its heading and rule, and rows of text inside it. DrawSectionCard
 * returns the y where text should start, which callers pass to DrawCardLines.
 */
#include "app/window_art.h"

#include "app/panel_text.h"
#include "game/renderer.h"

namespace app::art {
namespace {

constexpr game::Rgb kCard{10, 22, 44};
constexpr game::Rgb kBevelLight{96, 196, 220};
constexpr QColor kCardBottom{6, 14, 30};
constexpr QColor kBevelDark{2, 6, 14};
constexpr QColor kInnerLight{160, 228, 240};
constexpr QColor kInnerDark{16, 48, 72};
constexpr int kLineStep = 24;
constexpr int kLineX = 44;

// One-pixel lines along the rectangle's edges: light above and left, dark
// below and right.
void Bevel(QPainter& p, const QRect& r, const QColor& light, const QColor& dark) {
    // QRect's bottom and right are inclusive, so the dark lines lie on the rectangle's last row
    // and column. Because they are drawn after the light lines, they cover them at the bottom-left
    // and top-right corners.
    p.fillRect(r.left(), r.top(), r.width(), 1, light);
    p.fillRect(r.left(), r.top(), 1, r.height(), light);
    p.fillRect(r.left(), r.bottom(), r.width(), 1, dark);
    p.fillRect(r.right(), r.top(), 1, r.height(), dark);
}

}  // namespace

void DrawCommonHeader(QPainter& p, int width, const game::Sprites& sprites, const game::UiFonts& fonts) {
    // The whole viewport is cleared first; the 72-pixel header band is then painted over its top.
    p.fillRect(p.viewport(), kWindowBack);
    p.fillRect(0, 0, width, 72, kHeaderBack);
    // Without an emblem its 56-pixel square stays empty, and the titles keep their positions.
    if (!sprites.emblem.isNull()) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRect(16, 8, 56, 56), sprites.emblem);
        p.restore();
    }
    const QString title = "Wyrmstrike";
    p.setFont(fonts.secondaryHeading);
    p.setPen(kPale);
    p.drawText(QRect(QPoint(84, 16), QPoint(width - 20, 52 - 1)),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, title);
    // The subtitle starts 18 pixels past the title's measured end: 84 + advance + 18 = 102 +
    // advance.
    const int after = 102 + QFontMetrics(fonts.secondaryHeading).horizontalAdvance(title);
    p.setFont(fonts.secondary);
    p.setPen(kMuted);
    p.drawText(QRect(QPoint(after, 26), QPoint(width - 20, 52 - 1)),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, "Orbweave Arcade");
}

int DrawSectionCard(QPainter& p, const QRect& rect, const QString& heading, const game::UiFonts& fonts) {
    p.fillRect(rect, game::ToColour(kCard));
    // The bottom band starts at bottom - 3 and is 4 pixels tall, so it ends exactly on
    // rect.bottom().
    p.fillRect(rect.left(), rect.top(), rect.width(), 3, game::ToColour(BlendColour(kCard, kBevelLight, 50)));
    p.fillRect(rect.left(), rect.bottom() - 3, rect.width(), 4, kCardBottom);
    Bevel(p, rect, game::ToColour(kBevelLight), kBevelDark);
    // A second bevel runs one pixel inside the outer one.
    Bevel(p, rect.adjusted(1, 1, -1, -1), kInnerLight, kInnerDark);

    const QRect headingBox(rect.left() + 18, rect.top() + 14, rect.width() - 36, 26);
    p.setFont(fonts.title);
    p.setPen(kOrange);
    p.drawText(headingBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, heading);
    // headingBox.bottom() is top + 14 + 25, so ruleY = rect.top() + 44. A card at y 100 draws its
    // rule at 144 and returns 156.
    const int ruleY = headingBox.bottom() + 1 + 4;
    p.fillRect(rect.left() + 16, ruleY, rect.width() - 32, 1,
               game::ToColour(BlendColour({32, 168, 196}, {8, 18, 36}, 90)));
    return ruleY + 12;
}

void DrawCardLines(QPainter& p, int y, int right, const QStringList& lines, const game::UiFonts& fonts) {
    p.setFont(fonts.secondary);
    p.setPen(kPale);
    for (const QString& line : lines) {
        // Each line gets a 24-pixel row from x 44 to right; TextDontClip lets a long line run past
        // right instead of being cut.
        p.drawText(QRect(kLineX, y, right - kLineX, kLineStep),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, line);
        y += kLineStep;
    }
}

}  // namespace app::art
