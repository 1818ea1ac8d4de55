// What the smaller windows draw alike: the header band with the emblem and
// the name, the section cards with a heading and lines of text, and the
// colours they share.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QStringList>

#include "game/sprites.h"
#include "game/ui_fonts.h"

namespace app::art {

inline constexpr QColor kWindowBack{4, 10, 22};
inline constexpr QColor kHeaderBack{6, 14, 28};
inline constexpr QColor kPale{220, 236, 248};
inline constexpr QColor kMuted{88, 128, 168};
inline constexpr QColor kOrange{255, 120, 40};
inline constexpr QColor kGold{232, 196, 72};
inline constexpr QColor kCyan{32, 168, 196};

// The window's background, the 72-pixel header band, the emblem and the
// game's name with the arcade's beside it.
void DrawCommonHeader(QPainter& p, int width, const game::Sprites& sprites, const game::UiFonts& fonts);

// A bevelled card over `rect` with `heading` and a rule under it; returns
// the y of the first content line.
int DrawSectionCard(QPainter& p, const QRect& rect, const QString& heading, const game::UiFonts& fonts);

// Content lines of a card from `y`, one every 24 pixels.
void DrawCardLines(QPainter& p, int y, int right, const QStringList& lines, const game::UiFonts& fonts);

}  // namespace app::art
