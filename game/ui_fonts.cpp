/*
 * Builds the game's text faces through one helper that sets a family list and style hint for each
 * kind of face, then applies pixel size and weight. MakeUiFonts fills each UiFonts field with one
 * call.
 */
#include "ui_fonts.h"

#include <QStringList>

namespace game {
namespace {

enum class Face { Sans, Serif, Mono };

// Families are tried in list order. When none is installed, the style hint lets Qt pick a system
// face of the same kind.
QFont Make(Face face, int pixelHeight, int weight) {
    QFont font;
    switch (face) {
        case Face::Sans:
            font.setFamilies({"Segoe UI", "DejaVu Sans Condensed", "DejaVu Sans"});
            font.setStyleHint(QFont::SansSerif);
            break;
        case Face::Serif:
            font.setFamilies({"Georgia", "DejaVu Serif"});
            font.setStyleHint(QFont::Serif);
            break;
        case Face::Mono:
            font.setFamilies({"Consolas", "DejaVu Sans Mono"});
            font.setStyleHint(QFont::Monospace);
            // Marking the face fixed-pitch makes font matching favour fixed-width faces even on
            // fallback.
            font.setFixedPitch(true);
            break;
    }
    // A pixel size rather than a point size, so the text height in pixels does not follow screen
    // DPI.
    font.setPixelSize(pixelHeight);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

}  // namespace

UiFonts MakeUiFonts() {
    UiFonts f;
    f.buttons = Make(Face::Sans, 18, 400);
    f.labels = Make(Face::Sans, 16, 400);
    f.title = Make(Face::Serif, 28, 700);
    f.hud = Make(Face::Mono, 22, 600);
    f.secondary = Make(Face::Sans, 18, 400);
    f.secondaryHeading = Make(Face::Serif, 32, 700);
    f.bigOverlay = Make(Face::Sans, 72, 900);
    f.mediumOverlay = Make(Face::Sans, 40, 700);
    return f;
}

}  // namespace game
