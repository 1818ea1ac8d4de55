// The game's eight text faces at their pixel heights and weights, made once.
// Each names the face it was designed with first and falls back to the DejaVu
// family of the same kind; the condensed sans comes closest to the widths the
// panel and HUD were laid out for.
#pragma once

#include <QFont>

namespace game {

struct UiFonts {
    QFont buttons;           // sans 18, regular: buttons and their drawn text
    QFont labels;            // sans 16, regular: labels, status line, wallet lines
    QFont title;             // serif 28, bold
    QFont hud;               // monospace 22, semibold: heads-up display
    QFont secondary;         // sans 18, regular: text of the secondary windows
    QFont secondaryHeading;  // serif 32, bold
    QFont bigOverlay;        // sans 72, black
    QFont mediumOverlay;     // sans 40, bold
};

// Needs a running QGuiApplication.
UiFonts MakeUiFonts();

}  // namespace game
